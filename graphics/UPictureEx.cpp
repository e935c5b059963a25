/*
 * Implements the picture classes, the class registry and TPictureEx. A process-wide Registry,
 * guarded by one mutex, maps stored class names to factories and file extensions to class names.
 * Documents store a picture as its class name followed by the graphic's data. ReadData resolves
 * the class by name, then by sniffing the bytes, and as a last resort keeps the bytes unread. PNG
 * and GIF keep their file bytes and decode lazily, caching the pixels. TPictureEx owns one
 * graphic, deep-copies it on copy and reports each change once through its broadcaster.
 */
#include "graphics/UPictureEx.h"

#include "core/AtomicFile.h"
#include "graphics/UMp3Image.h"
#include "graphics/UZLIB.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMutex>
#include <QPainter>

#include <cstring>

QString UGraphic::LoadFailedMessage()
{
    return QStringLiteral("イメージの読み込みに失敗しました");
}

void TGraphic::Draw(QPainter& painter, const QRect& rect) const
{
    QImage image;
    try {
        image = ToImage();
    } catch (const EInvalidGraphic&) {
        return;  // damaged data inside a document draws nothing rather than stopping the paint
    }
    if (image.isNull() || rect.isEmpty())
        return;
    // Save and restore keep the render hint from leaking into the caller's painter; scaling uses
    // nearest pixels rather than filtering.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect, image);
    painter.restore();
}

// ---------------------------------------------------------------- PNG, GIF

void TPNGImage::LoadFromBytes(const QByteArray& bytes)
{
    // reader.size() reads only the header, so the size limit is checked before any pixels are
    // decoded. The old data is replaced only after the check passes, so a refused file leaves the
    // picture as it was.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, FormatName());
    const QSize size = reader.size();
    if (!reader.canRead() || !UGraphic::SizeAcceptable(size.width(), size.height()))
        throw EInvalidGraphic(UGraphic::LoadFailedMessage());
    data_ = bytes;
    size_ = size;
    // Dropping the cache makes the next ToImage decode the new data.
    decoded_ = QImage();
}

QImage TPNGImage::ToImage() const
{
    if (data_.isEmpty())
        return {};
    // Decoding happens once; the mutable cache serves later calls, including const ones.
    if (decoded_.isNull()) {
        QBuffer buffer;
        buffer.setData(data_);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, FormatName());
        decoded_ = reader.read();  // the first frame of an animation
        if (decoded_.isNull())
            throw EInvalidGraphic(UGraphic::LoadFailedMessage());
        // Pictures marked transparent or carrying alpha are brought to ARGB32, so callers see one
        // format for them.
        if (Transparent() || decoded_.hasAlphaChannel())
            decoded_ = decoded_.convertToFormat(QImage::Format_ARGB32);
    }
    return decoded_;
}

void TPNGImage::Assign(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // FormatName picks the encoder, so a TGIFImage encodes GIF. A failed write throws before the
    // old data is touched.
    QImageWriter writer(&buffer, FormatName());
    if (!writer.write(image))
        throw EInvalidGraphic(UGraphic::LoadFailedMessage());
    data_ = bytes;
    size_ = image.size();
    decoded_ = QImage();
}

void TGIFImage::ReadData(const QByteArray& data)
{
    // A file with four bytes in front, such as a length and then "GIF89a", fails the first test
    // and passes the second, so the four bytes are skipped. Data shorter than eight bytes is read
    // as it is.
    if (data.size() >= 8 && !data.startsWith("GIF8") && data.mid(4).startsWith("GIF8"))
        LoadFromBytes(data.mid(4));
    else
        LoadFromBytes(data);
}

// ---------------------------------------------------------------- registry

namespace UPictureFormats {

namespace {

// The first name is the one stored; further names are aliases. Names are matched
// case-insensitively.
struct ClassEntry {
    QStringList names;
    Factory factory;
};

struct Registry {
    QMutex mutex;
    std::vector<ClassEntry> classes;
    std::vector<FileFormat> formats;

    // find returns the first match and RegisterClass inserts at the front, so a later registration
    // under a built-in name wins.
    Registry()
    {
        classes.push_back({{QStringLiteral("TSafetyBitmap"), QStringLiteral("TBitmap")},
                           [] { return std::make_unique<TSafetyBitmap>(); }});
        classes.push_back({{QStringLiteral("TSafetyJPEGImage"), QStringLiteral("TJPEGImage")},
                           [] { return std::make_unique<TSafetyJPEGImage>(); }});
        classes.push_back({{QStringLiteral("TPNGImage"), QStringLiteral("TPNGObject")},
                           [] { return std::make_unique<TPNGImage>(); }});
        classes.push_back({{QStringLiteral("TGIFImage")}, [] { return std::make_unique<TGIFImage>(); }});
        classes.push_back({{QStringLiteral("TMetafile")}, [] { return std::make_unique<TMetafile>(); }});
        // Covers of music files are kept as bitmaps, so documents holding
        // one read without the tag reader; the file extensions come with it.
        classes.push_back({{QStringLiteral("TMusicFileImage")}, [] { return std::make_unique<TMusicFileImage>(); }});
        classes.push_back({{QStringLiteral("TMp3Image")}, [] { return std::make_unique<TMp3Image>(); }});
        classes.push_back({{QStringLiteral("TM4aImage")}, [] { return std::make_unique<TM4aImage>(); }});
        formats.push_back({QStringLiteral("bmp"), QStringLiteral("Bitmaps"), QStringLiteral("TSafetyBitmap")});
        formats.push_back({QStringLiteral("cbm"), QStringLiteral("Compressed Bitmaps"), QStringLiteral("TSafetyBitmap")});
        formats.push_back({QStringLiteral("jpg"), QStringLiteral("JPEG Image"), QStringLiteral("TSafetyJPEGImage")});
        formats.push_back({QStringLiteral("jpeg"), QStringLiteral("JPEG Image"), QStringLiteral("TSafetyJPEGImage")});
        formats.push_back({QStringLiteral("png"), QStringLiteral("Portable Network Graphics"), QStringLiteral("TPNGImage")});
        formats.push_back({QStringLiteral("gif"), QStringLiteral("GIF Image"), QStringLiteral("TGIFImage")});
    }

    // The caller must hold the mutex.
    const ClassEntry* find(const QString& name) const
    {
        for (const ClassEntry& entry : classes)
            if (entry.names.contains(name, Qt::CaseInsensitive))
                return &entry;
        return nullptr;
    }
};

Registry& TheRegistry()
{
    // A function-local static is built on first use, and the language makes that construction
    // thread-safe.
    static Registry registry;
    return registry;
}

QString NormalExtension(const QString& extension)
{
    // For example, ".JPG" becomes "jpg", the form formats are stored in.
    QString ext = extension.toLower();
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    return ext;
}

bool StartsWith(const QByteArray& data, qsizetype at, const char* magic, qsizetype length)
{
    // The length test comes first, so short data is never read past its end.
    return data.size() >= at + length && std::memcmp(data.constData() + at, magic, static_cast<size_t>(length)) == 0;
}

// The class a file's bytes belong to, or null.
std::unique_ptr<TGraphic> Sniff(const QByteArray& file)
{
    // Bitmap and compressed bitmap are tested first, matching TMusicFileImage's own test.
    if (StartsWith(file, 0, "BM", 2) || UZLIB::IsCompressed(file))
        return std::make_unique<TSafetyBitmap>();
    if (StartsWith(file, 0, "\xFF\xD8", 2))
        return std::make_unique<TSafetyJPEGImage>();
    if (StartsWith(file, 0, "\x89PNG\r\n\x1A\n", 8))
        return std::make_unique<TPNGImage>();
    if (StartsWith(file, 0, "GIF8", 4))
        return std::make_unique<TGIFImage>();
    // Metafiles are recognised by either of two signatures, one of them 40 bytes in.
    if (StartsWith(file, 40, " EMF", 4) || StartsWith(file, 0, "\xD7\xCD\xC6\x9A", 4))
        return std::make_unique<TMetafile>();
    return nullptr;
}

}  // namespace

void RegisterClass(const QStringList& classNames, Factory factory)
{
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.mutex);
    // Inserted at the front so it is searched before the built-in entries.
    r.classes.insert(r.classes.begin(), ClassEntry{classNames, std::move(factory)});
}

void RegisterFileFormat(const QString& extension, const QString& description, const QString& className)
{
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.mutex);
    const QString ext = NormalExtension(extension);
    // Keeps one entry per extension: registering an extension again replaces it.
    std::erase_if(r.formats, [&](const FileFormat& f) { return f.extension == ext; });
    r.formats.push_back({ext, description, className});
}

void UnregisterFileFormat(const QString& extension)
{
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.mutex);
    const QString ext = NormalExtension(extension);
    std::erase_if(r.formats, [&](const FileFormat& f) { return f.extension == ext; });
}

std::unique_ptr<TGraphic> CreateByClassName(const QString& className)
{
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.mutex);
    const ClassEntry* entry = r.find(className);
    return entry ? entry->factory() : nullptr;
}

std::unique_ptr<TGraphic> CreateByExtension(const QString& extension)
{
    QString className;
    {
        Registry& r = TheRegistry();
        QMutexLocker lock(&r.mutex);
        const QString ext = NormalExtension(extension);
        for (const FileFormat& f : r.formats)
            if (f.extension == ext)
                className = f.className;
    }
    return className.isEmpty() ? nullptr : CreateByClassName(className);
}

std::unique_ptr<TGraphic> CreateByContent(const QByteArray& data)
{
    if (auto graphic = Sniff(data)) {
        // An EInvalidGraphic from damaged data propagates to the caller.
        graphic->LoadFromBytes(data);
        return graphic;
    }
    // Stored data of several classes starts with its own length.
    const QByteArray rest = data.mid(4);
    if (auto graphic = Sniff(rest)) {
        graphic->LoadFromBytes(rest);
        return graphic;
    }
    return nullptr;
}

std::vector<FileFormat> FileFormats()
{
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.mutex);
    // Returns a copy, so callers iterate without holding the lock.
    return r.formats;
}

}  // namespace UPictureFormats

// ---------------------------------------------------------------- TPictureEx

VELMORA_PROPERTIES(TPictureEx, TPersistent)
{
    d.String("ImageID", &TPictureEx::ImageID, &TPictureEx::SetImageID);
    d.String("StorageID", &TPictureEx::StorageID, &TPictureEx::SetStorageID);
    // Data is written only when HasData is true, which keeps resource pictures out of the stream.
    d.Binary(
        "Data", [](const TPictureEx& p) { return p.HasData(); },
        [](TPictureEx& p, const QByteArray& payload) { p.ReadData(payload); },
        [](const TPictureEx& p, QByteArray& out) { out = p.WriteData(); });
}

// The graphic is deep-copied through Clone. notify_ and inChange_ take their defaults, so the copy
// has its own broadcaster, bound to itself.
TPictureEx::TPictureEx(const TPictureEx& other)
    : TPersistent(other), imageID_(other.imageID_), storageID_(other.storageID_),
      graphic_(other.graphic_ ? other.graphic_->Clone() : nullptr), fromResource_(other.fromResource_)
{
}

// Goes through Assign, so an assignment announces a change.
TPictureEx& TPictureEx::operator=(const TPictureEx& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

TPictureEx::~TPictureEx() = default;

void TPictureEx::SetImageID(const QString& id)
{
    if (id == imageID_)
        return;
    imageID_ = id;
    Changed();
}

void TPictureEx::SetStorageID(const QString& id)
{
    if (id == storageID_)
        return;
    storageID_ = id;
    Changed();
}

void TPictureEx::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
    graphic_ = std::move(graphic);
    // A replaced graphic counts as document data again; a resource loader must set the flag after
    // calling this.
    fromResource_ = false;
    Changed();
}

TSafetyBitmap& TPictureEx::AsBitmap()
{
    if (auto* bitmap = dynamic_cast<TSafetyBitmap*>(graphic_.get()))
        return *bitmap;
    // ToImage runs before graphic_ is replaced, so if a damaged graphic throws, the old graphic
    // stays.
    auto bitmap = std::make_unique<TSafetyBitmap>();
    if (HasGraphic())
        bitmap->SetImage(graphic_->ToImage());
    graphic_ = std::move(bitmap);
    return static_cast<TSafetyBitmap&>(*graphic_);
}

TSafetyJPEGImage& TPictureEx::AsJPEG()
{
    if (auto* jpeg = dynamic_cast<TSafetyJPEGImage*>(graphic_.get()))
        return *jpeg;
    auto jpeg = std::make_unique<TSafetyJPEGImage>();
    if (HasGraphic())
        jpeg->Compress(graphic_->ToImage());
    graphic_ = std::move(jpeg);
    return static_cast<TSafetyJPEGImage&>(*graphic_);
}

void TPictureEx::Assign(const TPictureEx& other)
{
    if (this == &other)
        return;
    imageID_ = other.imageID_;
    storageID_ = other.storageID_;
    graphic_ = other.graphic_ ? other.graphic_->Clone() : nullptr;
    fromResource_ = other.fromResource_;
    Changed();
}

bool TPictureEx::AssignFromClipboard(const QMimeData& data)
{
    // If data offered under a bitmap format fails to parse, the next format is tried, then any
    // image.
    for (const QString& format : {QStringLiteral("image/bmp"), QStringLiteral("image/x-bmp")}) {
        if (!data.hasFormat(format))
            continue;
        const QByteArray bytes = data.data(format);
        auto bitmap = std::make_unique<TSafetyBitmap>();
        try {
            if (bytes.startsWith("BM"))
                bitmap->LoadFromBytes(bytes);
            else
                bitmap->LoadFromClipboardDIB(bytes);
        } catch (const EInvalidGraphic&) {
            continue;
        }
        SetGraphic(std::move(bitmap));
        return true;
    }
    if (data.hasImage()) {
        const QImage image = qvariant_cast<QImage>(data.imageData());
        // The same size limit as file loading, applied before the picture is kept.
        if (!image.isNull() && UGraphic::SizeAcceptable(image.width(), image.height())) {
            SetGraphic(std::make_unique<TSafetyBitmap>(image));
            return true;
        }
    }
    return false;
}

void TPictureEx::LoadFromFile(const QString& path)
{
    // The extension alone picks the class, so content that does not match it fails in
    // LoadFromBytes. The current graphic is replaced only after a successful load.
    auto graphic = UPictureFormats::CreateByExtension(QFileInfo(path).suffix());
    if (!graphic)
        throw EInvalidGraphic(UGraphic::LoadFailedMessage());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EInvalidGraphic(UGraphic::LoadFailedMessage());
    graphic->LoadFromBytes(file.readAll());
    SetGraphic(std::move(graphic));
}

void TPictureEx::SaveToFile(const QString& path) const
{
    if (!graphic_)
        throw Exception(QStringLiteral("%1: no picture to save").arg(path));
    AtomicFile::WriteAll(path, graphic_->SaveToBytes());
}

QByteArray TPictureEx::WriteData() const
{
    if (!HasGraphic())
        return {};
    // Capped at 63 so the length fits in the leading byte and matches ReadData's limit. For
    // example, TPNGImage is written as 9, "TPNGImage", then the PNG's data.
    QByteArray name = graphic_->ClassName().toLatin1().left(63);
    QByteArray out;
    out.append(static_cast<char>(name.size()));
    out.append(name);
    out.append(graphic_->WriteData());
    return out;
}

void TPictureEx::ReadData(const QByteArray& data)
{
    std::unique_ptr<TGraphic> graphic;
    // A plain bitmap file starts with 'B', which is 66 as a length byte and exceeds 63, so it
    // never collides with the stored layout.
    if (data.startsWith("BM")) {
        graphic = std::make_unique<TSafetyBitmap>();
        graphic->LoadFromBytes(data);
    } else {
        const int length = data.isEmpty() ? 0 : static_cast<uchar>(data[0]);
        if (length == 0 || length > 63 || data.size() < 1 + length)
            throw EInvalidGraphic(UGraphic::LoadFailedMessage());
        const QString className = QString::fromLatin1(data.constData() + 1, length);
        const QByteArray rest = data.mid(1 + length);
        graphic = UPictureFormats::CreateByClassName(className);
        // A known class reads its own stored layout; an unknown name falls back to sniffing the
        // bytes.
        if (graphic)
            graphic->ReadData(rest);
        else
            graphic = UPictureFormats::CreateByContent(rest);
        if (!graphic)
            graphic = std::make_unique<TUnknownGraphic>(className, rest);
    }
    // Reached only when the whole read succeeded; any exception leaves the current graphic in
    // place.
    SetGraphic(std::move(graphic));
}

void TPictureEx::Changed()
{
    // A change a listener makes while being notified returns here instead of notifying again.
    if (inChange_)
        return;
    inChange_ = true;
    // The destructor clears the flag even if a listener throws, so later changes are still
    // announced.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{inChange_};
    notify_.Changed();
}
