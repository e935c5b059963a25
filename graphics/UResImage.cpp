/*
 * Finds a named resource and turns it into a picture. TResStream takes the bytes either from an
 * entry of a resource file below the resource folder, found by FindEntry, or from the file
 * Resources/<type>/<name> in that folder. ContainedPath keeps both kinds of path inside the
 * folder. ReadIconResource decodes icon bitmaps, including their alpha or AND mask.
 * TResourceImageLoader keeps the file, type and name, and loads by type into the picture it was
 * given, reloading on changes once Loaded has been called.
 */
#include "graphics/UResImage.h"

#include "core/Format.h"
#include "graphics/UDIB.h"
#include "graphics/UPictureEx.h"
#include "graphics/UZLIB.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QtEndian>

namespace {

QString NotFound(const QString& name)
{
    return Format(QStringLiteral("%s リソースが見つかりません"), {name});
}

// gFolder is shared by every loader and guarded by gFolderMutex; while it is empty, ResourceFolder
// falls back to the default folder.
QMutex gFolderMutex;
QString gFolder;

// A type or name: an ordinal, or a string compared without regard to case.
struct ResId {
    bool ordinal = false;
    quint16 number = 0;
    QString text;

    // Known type names map to their ordinals whatever their case; any other type is parsed as a
    // name, so "#10" also gives ordinal 10.
    static ResId ForType(const QString& type)
    {
        static const struct {
            const char* name;
            quint16 number;
        } kKnown[] = {{"RT_CURSOR", 1}, {"RT_BITMAP", 2}, {"RT_ICON", 3}, {"RT_MENU", 4},
                      {"RT_DIALOG", 5}, {"RT_STRING", 6}, {"RT_RCDATA", 10}};
        for (const auto& k : kKnown)
            if (type.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
                return {true, k.number, {}};
        return ForName(type);
    }
    static ResId ForName(const QString& name)
    {
        // Only '#' plus a decimal number up to 65535 becomes an ordinal; "#70000" or "#x" stays a
        // text name, '#' included.
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint n = name.mid(1).toUInt(&ok);
            if (ok && n <= 0xFFFF)
                return {true, static_cast<quint16>(n), {}};
        }
        return {false, 0, name};
    }
};

// Reads a type or name field at `at`; false when it runs past `end`.
bool ReadId(const uchar* d, qint64& at, qint64 end, ResId& id)
{
    // In the file, 0xFFFF marks an ordinal held in the next 16 bits; otherwise a zero-terminated
    // string of little-endian 16-bit units follows. Each read is checked against end so it stays
    // inside the entry header.
    if (at + 2 > end)
        return false;
    if (qFromLittleEndian<quint16>(d + at) == 0xFFFF) {
        if (at + 4 > end)
            return false;
        id = {true, qFromLittleEndian<quint16>(d + at + 2), {}};
        at += 4;
        return true;
    }
    QString text;
    while (true) {
        if (at + 2 > end)
            return false;
        const quint16 c = qFromLittleEndian<quint16>(d + at);
        at += 2;
        if (c == 0)
            break;
        text.append(QChar(c));
    }
    id = {false, 0, text};
    return true;
}

bool Matches(const ResId& a, const ResId& b)
{
    // An ordinal never matches a text name, so a text entry named "5" does not answer a request
    // for "#5".
    if (a.ordinal != b.ordinal)
        return false;
    return a.ordinal ? a.number == b.number : a.text.compare(b.text, Qt::CaseInsensitive) == 0;
}

// The path of a resource file below the resource folder, or empty when the
// name would lead anywhere else.
QString ContainedPath(const QString& folder, const QString& resFile)
{
    QString relative = resFile;
    // Backslashes become slashes; absolute paths and any colon, such as a drive letter, are
    // refused.
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.contains(QLatin1Char(':')))
        return {};
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    // cleanPath resolves "..", so "a/../../x" ends outside base and fails the prefix test.
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + relative);
    if (!path.startsWith(base + QLatin1Char('/')))
        return {};
    // A symbolic link inside the folder must not lead out of it either.
    const QString canonicalBase = QFileInfo(base).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, and then only the textual test
    // above applies.
    if (!canonical.isEmpty() && !canonicalBase.isEmpty() && !canonical.startsWith(canonicalBase + QLatin1Char('/')))
        return {};
    return path;
}

}  // namespace

QImage ReadIconResource(const QByteArray& data)
{
    if (data.startsWith("\x89PNG")) {
        const QImage image = QImage::fromData(data, "png");
        if (image.isNull())
            throw EInvalidGraphic(UGraphic::LoadFailedMessage());
        return image.convertToFormat(QImage::Format_ARGB32);
    }
    if (data.size() < 40)
        throw EInvalidGraphic(UDIB::InvalidBitmapMessage());
    const auto* d = reinterpret_cast<const uchar*>(data.constData());
    const quint32 headerSize = qFromLittleEndian<quint32>(d);
    const qint32 width = qFromLittleEndian<qint32>(d + 4);
    const qint32 doubled = qFromLittleEndian<qint32>(d + 8);
    const int bpp = qFromLittleEndian<quint16>(d + 14);
    if (headerSize < 40 || headerSize > quint32(data.size()) || doubled <= 0 || width <= 0)
        throw EInvalidGraphic(UDIB::InvalidBitmapMessage());
    // The stored height counts the colour bits and the mask, so it is halved in a copy before
    // ReadPackedDIB decodes only the colour part: a 32 × 32 icon stores 64.
    const int height = doubled / 2;
    QByteArray colour = data;
    qToLittleEndian<qint32>(height, colour.data() + 8);
    const QImage bits = UDIB::ReadPackedDIB(colour);
    QImage icon = bits.convertToFormat(QImage::Format_ARGB32);

    // Where the colour bits and the AND mask lie: after the header and the
    // colour table (32-bit bits may carry one too) or, for bit fields after
    // a 40-byte header, the masks in its place.
    const quint32 compression = qFromLittleEndian<quint32>(d + 16);
    const quint32 used = qFromLittleEndian<quint32>(d + 32);
    // With bpp <= 8 and no count given, the table is full: 4 bits gives 16 entries, 64 bytes.
    // Above 8 bits, only a stated count adds a table.
    const qint64 colours = bpp <= 8 ? (used != 0 ? used : (1u << bpp)) : used;
    const qint64 masks = headerSize < 52 ? (compression == 3 ? 12 : compression == 6 ? 16 : 0) : 0;
    const qint64 xorAt = headerSize + (masks > 0 ? masks : colours * 4);
    // Rows are padded to 32 bits: width 20 at 24 bpp gives (480 + 31) / 32 × 4 = 60 bytes, and its
    // mask rows (20 + 31) / 32 × 4 = 4 bytes.
    const qint64 xorStride = ((qint64(width) * bpp + 31) / 32) * 4;
    const qint64 andStride = ((qint64(width) + 31) / 32) * 4;
    const qint64 andAt = xorAt + xorStride * height;

    // The fourth bytes of plain 32-bit colour bits are the alpha when any is
    // set. They are read from the stored bits: the decoded picture has no
    // alpha channel and reports every pixel opaque.
    bool ownAlpha = false;
    if (bpp == 32 && compression == 0 && andAt <= data.size()) {
        // Rows are stored bottom-up, so picture row y reads stored row height - 1 - y; byte 3 of
        // each pixel is its alpha.
        auto alphaAt = [&](int x, int y) { return d[xorAt + xorStride * (height - 1 - y) + 4 * x + 3]; };
        // This pass only looks for any nonzero alpha; when every alpha is zero the AND mask is
        // used instead.
        for (int y = 0; y < height && !ownAlpha; ++y)
            for (int x = 0; x < width && !ownAlpha; ++x)
                ownAlpha = alphaAt(x, y) != 0;
        for (int y = 0; ownAlpha && y < height; ++y) {
            QRgb* out = reinterpret_cast<QRgb*>(icon.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = (out[x] & 0xFFFFFF) | (QRgb(alphaAt(x, y)) << 24);
        }
    } else if (bits.hasAlphaChannel()) {
        // Bit fields with an alpha mask: the decoder has applied it.
        ownAlpha = true;
    }
    // The mask is applied only when it lies wholly inside the data. Bits run from the most
    // significant, so x = 0 tests 0x80, and a set bit makes the pixel fully transparent black.
    if (!ownAlpha && andAt + andStride * height <= data.size()) {
        for (int y = 0; y < height; ++y) {
            const uchar* mask = d + andAt + andStride * (height - 1 - y);
            for (int x = 0; x < width; ++x)
                if (mask[x >> 3] & (0x80 >> (x & 7)))
                    icon.setPixel(x, y, 0);
        }
    }
    return icon;
}

bool TResStream::FindEntry(const QByteArray& file, const QString& resType, const QString& resName, QByteArray& data)
{
    const ResId type = ResId::ForType(resType);
    const ResId name = ResId::ForName(resName);
    const auto* d = reinterpret_cast<const uchar*>(file.constData());
    const qint64 size = file.size();
    qint64 at = 0;
    // Each entry holds its data size, its header size, the type and the name; the header is padded
    // to 4 bytes before the data, and the data is padded to 4 before the next entry. A 30-byte
    // header puts the data 32 bytes in, and 5 data bytes move on 8.
    while (at + 8 <= size) {
        const qint64 dataSize = qFromLittleEndian<quint32>(d + at);
        const qint64 headerSize = qFromLittleEndian<quint32>(d + at + 4);
        // A header shorter than its two size fields, or running past the file, counts as damage
        // and raises rather than returning false.
        if (headerSize < 8 || headerSize > size - at)
            throw EResNotFound(NotFound(resName));
        const qint64 headerEnd = at + headerSize;
        qint64 p = at + 8;
        ResId entryType, entryName;
        if (!ReadId(d, p, headerEnd, entryType) || !ReadId(d, p, headerEnd, entryName))
            throw EResNotFound(NotFound(resName));
        const qint64 dataAt = at + ((headerSize + 3) & ~qint64(3));
        if (dataSize > size - dataAt)
            throw EResNotFound(NotFound(resName));
        if (Matches(type, entryType) && Matches(name, entryName)) {
            data = file.mid(dataAt, dataSize);
            return true;
        }
        // The first matching entry is returned, so later entries of the same type and name are
        // never reached.
        at = dataAt + ((dataSize + 3) & ~qint64(3));
    }
    return false;
}

TResStream::TResStream(const QString& resFile, const QString& resType, const QString& resName)
{
    const QString folder = TResourceImageLoader::ResourceFolder();
    if (!resFile.isEmpty()) {
        const QString path = ContainedPath(folder, resFile);
        QFile file(path);
        // A file outside the folder, or one that does not exist, falls through to the program's
        // own resources; an existing file without the entry raises.
        if (!path.isEmpty() && file.exists()) {
            if (!file.open(QIODevice::ReadOnly) || !FindEntry(file.readAll(), resType, resName, data_))
                throw EResNotFound(NotFound(resName));
            return;
        }
    }
    // The program's own resources: one file per resource in the data folder,
    // "Resources/<type>/<name>".
    const QString own = ContainedPath(folder, QStringLiteral("Resources/") + resType + QLatin1Char('/') + resName);
    QFile file(own);
    // Type and name become path parts here, so ContainedPath screens them too; an empty result
    // raises like a missing file.
    if (own.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw EResNotFound(NotFound(resName));
    data_ = file.readAll();
}

QString TResourceImageLoader::ResourceFolder()
{
    QMutexLocker lock(&gFolderMutex);
    if (!gFolder.isEmpty())
        return gFolder;
    // The default is the data folder relative to the executable's parent folder, worked out again
    // on each call.
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../") +
                QStringLiteral(VELMORA_DATA_INSTALL_DIR))
        .absolutePath();
}

void TResourceImageLoader::SetResourceFolder(const QString& folder)
{
    QMutexLocker lock(&gFolderMutex);
    gFolder = folder;
}

void TResourceImageLoader::SetResFile(const QString& value)
{
    if (value == resFile_)
        return;
    resFile_ = value;
    Changed();
}

void TResourceImageLoader::SetResType(const QString& value)
{
    if (value == resType_)
        return;
    resType_ = value;
    Changed();
}

void TResourceImageLoader::SetResName(const QString& value)
{
    if (value == resName_)
        return;
    resName_ = value;
    Changed();
}

void TResourceImageLoader::Changed()
{
    // Each name change clears the picture's from-resource flag, even when no reload follows.
    picture_.SetFromResource(false);
    // Before Loaded, changes only record the names, so an owner being read does not load once for
    // each name.
    if (ready_ && autoLoad_)
        Load();
}

void TResourceImageLoader::Loaded()
{
    // Load runs before ready_ is set, so if it throws, ready_ stays false and later changes do not
    // reload.
    if (autoLoad_)
        Load();
    ready_ = true;
}

void TResourceImageLoader::AssignTo(TResourceImageLoader& other) const
{
    other.resFile_ = resFile_;
    other.resType_ = resType_;
    other.resName_ = resName_;
    // The target reloads only if it is ready and loads automatically.
    other.Changed();
}

void TResourceImageLoader::Load()
{
    // With either name empty the picture is left as it is.
    if (resType_.isEmpty() || resName_.isEmpty())
        return;
    const TResStream stream(resFile_, resType_, resName_);
    const QByteArray& data = stream.Data();
    // Types compare without regard to case; "CBM" is handled like RT_BITMAP.
    const QString type = resType_.toUpper();
    std::unique_ptr<TGraphic> graphic;
    if (type == QLatin1String("RT_BITMAP") || type == QLatin1String("CBM")) {
        auto bitmap = std::make_unique<TSafetyBitmap>();
        // Data that UZLIB reports as compressed goes through LoadFromBytes; anything else is read
        // as a packed clipboard bitmap.
        if (UZLIB::IsCompressed(data))
            bitmap->LoadFromBytes(data);
        else
            bitmap->LoadFromClipboardDIB(data);
        graphic = std::move(bitmap);
    } else if (type == QLatin1String("RT_ICON")) {
        graphic = std::make_unique<TSafetyBitmap>(ReadIconResource(data));
    } else if (type == QLatin1String("JPEG")) {
        graphic = std::make_unique<TSafetyJPEGImage>();
        graphic->LoadFromBytes(data);
    } else if (type == QLatin1String("METAFILE")) {
        graphic = std::make_unique<TMetafile>();
        graphic->LoadFromBytes(data);
    } else {
        // Other types are recognised from their content; when nothing recognises it, loading fails
        // with the load-failed error.
        graphic = UPictureFormats::CreateByContent(data);
        if (!graphic)
            throw EInvalidGraphic(UGraphic::LoadFailedMessage());
    }
    picture_.SetGraphic(std::move(graphic));
    picture_.SetFromResource(true);
}
