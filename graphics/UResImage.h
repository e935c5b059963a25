#pragma once

#include "core/Exception.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class TPictureEx;

// Raised with "%s リソースが見つかりません" when a named resource does not exist.
VELMORA_DECLARE_EXCEPTION(EResNotFound, Exception);

// A read-only view of one resource: an entry of an external 32-bit resource
// file, or one of the resources shipped in the program's data folder.
class TResStream {
public:
    // resFile: a resource file path (empty for the program's own resources).
    TResStream(const QString& resFile, const QString& resType, const QString& resName);

    const QByteArray& Data() const { return data_; }

    // Finds an entry in the bytes of a resource file; false when none matches.
    // Raises EResNotFound for a damaged file.
    static bool FindEntry(const QByteArray& file, const QString& resType, const QString& resName, QByteArray& data);

private:
    QByteArray data_;
};

// An icon resource: a PNG, or a device-independent bitmap of twice the
// icon's height holding the colour bits and then a 1-bit mask (1 where the
// icon is transparent); 32-bit icons may carry their own alpha instead.
// Raises EInvalidGraphic for damaged data.
QImage ReadIconResource(const QByteArray& data);

// Loads a picture from a named resource, so that documents store only the
// resource's names and not the image data.
class TResourceImageLoader {
public:
    explicit TResourceImageLoader(TPictureEx& picture) : picture_(picture) {}

    bool AutoLoad() const { return autoLoad_; }
    void SetAutoLoad(bool value) { autoLoad_ = value; }
    QString ResFile() const { return resFile_; }
    void SetResFile(const QString& value);
    QString ResType() const { return resType_; }
    void SetResType(const QString& value);
    QString ResName() const { return resName_; }
    void SetResName(const QString& value);

    // Called by the owner once it has been read: loads (when AutoLoad) and
    // from then on reloads on every change of a name.
    void Loaded();
    // Loads the picture now; does nothing unless type and name are both set.
    void Load();
    void AssignTo(TResourceImageLoader& other) const;

    // The folder resource files are taken from; a ResFile can never reach
    // outside it. Defaults to the program's data folder.
    static QString ResourceFolder();
    static void SetResourceFolder(const QString& folder);

private:
    void Changed();

    TPictureEx& picture_;
    bool autoLoad_ = true;
    bool ready_ = false;
    QString resFile_;
    QString resType_;
    QString resName_;
};
