#pragma once

#include "canvas/UChangeNotify.h"
#include "core/Persistent.h"
#include "graphics/UGraphic.h"
#include "graphics/UJPEG.h"
#include "graphics/USafetyBitmap.h"

#include <QByteArray>
#include <QMimeData>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// A PNG picture: the file as read, decoded on demand.
class TPNGImage : public TGraphic {
public:
    QString ClassName() const override { return QStringLiteral("TPNGImage"); }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TPNGImage>(*this); }
    bool Empty() const override { return data_.isEmpty(); }
    int Width() const override { return size_.width(); }
    int Height() const override { return size_.height(); }
    void LoadFromBytes(const QByteArray& bytes) override;
    QByteArray SaveToBytes() const override { return data_; }
    QImage ToImage() const override;
    // Encodes pixels as PNG.
    void Assign(const QImage& image);

protected:
    virtual const char* FormatName() const { return "png"; }
    QByteArray data_;
    QSize size_;
    mutable QImage decoded_;
};

// A GIF picture; only the first frame is shown.
class TGIFImage : public TPNGImage {
public:
    QString ClassName() const override { return QStringLiteral("TGIFImage"); }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TGIFImage>(*this); }
    // Older writers put a 32-bit length in front of the file; both are read.
    void ReadData(const QByteArray& data) override;

protected:
    const char* FormatName() const override { return "gif"; }
};

// A graphic of a class this build does not know, whose bytes do not show
// what it is either: kept as stored (class name and data), so that a
// document holding one is saved again unchanged.
class TUnknownGraphic : public TGraphic {
public:
    TUnknownGraphic(QString className, QByteArray data) : className_(std::move(className)), data_(std::move(data)) {}
    QString ClassName() const override { return className_; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TUnknownGraphic>(*this); }
    bool Empty() const override { return false; }
    int Width() const override { return 0; }
    int Height() const override { return 0; }
    void LoadFromBytes(const QByteArray& bytes) override { data_ = bytes; }
    QByteArray SaveToBytes() const override { return data_; }
    void ReadData(const QByteArray& data) override { data_ = data; }
    QByteArray WriteData() const override { return data_; }
    QImage ToImage() const override { return {}; }

private:
    QString className_;
    QByteArray data_;
};

// Windows metafile data kept as it was stored, so that a document holding one
// is saved again unchanged; this platform has no reader to draw it.
class TMetafile : public TGraphic {
public:
    QString ClassName() const override { return QStringLiteral("TMetafile"); }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TMetafile>(*this); }
    bool Empty() const override { return data_.isEmpty(); }
    int Width() const override { return 0; }
    int Height() const override { return 0; }
    void LoadFromBytes(const QByteArray& bytes) override { data_ = bytes; }
    QByteArray SaveToBytes() const override { return data_; }
    void ReadData(const QByteArray& data) override { data_ = data; }
    QByteArray WriteData() const override { return data_; }
    QImage ToImage() const override { return {}; }

private:
    QByteArray data_;
};

// The registry of picture classes: by the class name stored in documents and
// by the file extension of picture files.
namespace UPictureFormats {

using Factory = std::function<std::unique_ptr<TGraphic>()>;

struct FileFormat {
    QString extension;    // without the dot, lower case
    QString description;  // "Bitmaps", "JPEG Image", ...
    QString className;
};

// Registers a class under its stored name (and further names it is read under).
void RegisterClass(const QStringList& classNames, Factory factory);
// Registers a file extension for a registered class.
void RegisterFileFormat(const QString& extension, const QString& description, const QString& className);
void UnregisterFileFormat(const QString& extension);

// A new graphic of the named class; null when the name is unknown.
std::unique_ptr<TGraphic> CreateByClassName(const QString& className);
// A new graphic for a file extension (with or without the dot); null when unknown.
std::unique_ptr<TGraphic> CreateByExtension(const QString& extension);
// The graphic class the bytes look like: bitmap, compressed bitmap, JPEG,
// PNG, GIF or metafile, optionally behind a 32-bit length; null when unknown.
std::unique_ptr<TGraphic> CreateByContent(const QByteArray& data);
std::vector<FileFormat> FileFormats();

}  // namespace UPictureFormats

// A picture holder: one graphic of any registered class, the identifiers
// carried along with it, and change notification. Stored as the published
// ImageID and StorageID and the binary defined property "Data".
class TPictureEx : public TPersistent {
    VELMORA_PERSISTENT(TPictureEx)
public:
    TPictureEx() = default;
    TPictureEx(const TPictureEx& other);
    TPictureEx& operator=(const TPictureEx& other);
    ~TPictureEx() override;

    // The file the picture came from, and an identifier carried with it.
    QString ImageID() const { return imageID_; }
    void SetImageID(const QString& id);
    QString StorageID() const { return storageID_; }
    void SetStorageID(const QString& id);

    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    bool HasGraphic() const { return graphic_ && !graphic_->Empty(); }
    void Clear() { SetGraphic(nullptr); }
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

    // Turns the graphic into a bitmap (or a JPEG) unless it is one already,
    // without announcing a change; an empty picture gets an empty one.
    TSafetyBitmap& AsBitmap();
    TSafetyJPEGImage& AsJPEG();

    // Copies the other picture: identifiers first, then the graphic.
    void Assign(const TPictureEx& other);

    // Takes a picture from clipboard data: a device-independent bitmap or a
    // bitmap file ("image/bmp"), else any image the clipboard offers; false
    // when it holds none.
    bool AssignFromClipboard(const QMimeData& data);

    // Loads a picture file through the registry, chosen by its extension;
    // raises EInvalidGraphic when the extension is unknown or the data bad.
    void LoadFromFile(const QString& path);
    void SaveToFile(const QString& path) const;

    // The stored layout of the picture's data: the class name as a short
    // string, then the graphic's data. ReadData also takes a plain bitmap
    // file, and recognises a graphic whose class name it does not know by
    // its bytes (keeping unrecognised bytes as they are). Raises
    // EInvalidGraphic for a broken layout or damaged data of a known class.
    QByteArray WriteData() const;
    void ReadData(const QByteArray& data);
    // Whether WriteData has anything to write: a graphic that was not loaded
    // from a resource (a resource picture is stored as its reference only).
    bool HasData() const { return HasGraphic() && !fromResource_; }

    bool FromResource() const { return fromResource_; }
    void SetFromResource(bool value) { fromResource_ = value; }

    // Announces a change through the broadcaster; a change a listener makes
    // while being told is not announced again.
    void Changed();
    // The broadcaster that tells listeners about changes (GUID_Modified with
    // this picture as sender).
    TChangeNotify& Notify() { return notify_; }

private:
    QString imageID_;
    QString storageID_;
    std::unique_ptr<TGraphic> graphic_;
    bool fromResource_ = false;
    bool inChange_ = false;
    TChangeNotify notify_{this};
};
