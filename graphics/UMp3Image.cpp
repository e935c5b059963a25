/*
 * Loads the cover art carried by music files as a bitmap picture. One process-wide slot, guarded
 * by a mutex, holds the installed cover reader: Register fills it and adds the music extensions to
 * the picture registry, and Unregister removes both. TMusicFileImage::LoadFromBytes takes bitmap
 * data directly. Otherwise it asks the reader for the embedded picture, decodes it as JPEG or PNG
 * and keeps the pixels as a BGR888 bitmap.
 */
#include "graphics/UMp3Image.h"

#include "graphics/UJPEG.h"
#include "graphics/UPictureEx.h"
#include "graphics/UZLIB.h"

#include <QMutex>

namespace {

struct Reader {
    QMutex mutex;
    UMusicFileImage::TCoverReader read;
};

Reader& TheReader()
{
    static Reader reader;
    return reader;
}

// Copies the reader under the lock and calls the copy after unlocking, so a slow tag reader never
// holds the mutex and an Unregister during the call cannot pull the function away from under it.
// With no reader installed the result is empty.
QByteArray readCover(const QByteArray& bytes)
{
    UMusicFileImage::TCoverReader read;
    {
        Reader& r = TheReader();
        QMutexLocker lock(&r.mutex);
        read = r.read;
    }
    return read ? read(bytes) : QByteArray();
}

}  // namespace

void TMusicFileImage::LoadFromBytes(const QByteArray& bytes)
{
    // Cleared first, so every early return below leaves an empty picture.
    SetImage(QImage());
    try {
        // Data this class stored itself is a bitmap, plain or compressed, and reads back without
        // any tag reader.
        if (bytes.startsWith("BM") || UZLIB::IsCompressed(bytes)) {
            TSafetyBitmap::LoadFromBytes(bytes);
            return;
        }
        const QByteArray cover = readCover(bytes);
        if (cover.isEmpty())
            return;
        std::unique_ptr<TGraphic> picture;
        // Bytes starting with the JPEG start marker go to the JPEG class; anything else is tried
        // as PNG.
        if (cover.startsWith("\xFF\xD8"))
            picture = std::make_unique<TSafetyJPEGImage>();
        else
            picture = std::make_unique<TPNGImage>();
        // Both check the picture's size before they decode it.
        picture->LoadFromBytes(cover);
        const QImage image = picture->ToImage();
        if (image.isNull())
            return;
        SetImage(image.convertToFormat(QImage::Format_BGR888));
    } catch (const std::exception&) {
        SetImage(QImage());
    }
}

namespace UMusicFileImage {

void Register(TCoverReader reader)
{
    {
        Reader& r = TheReader();
        QMutexLocker lock(&r.mutex);
        r.read = std::move(reader);
    }
    UPictureFormats::RegisterFileFormat(QStringLiteral("mp3"), QStringLiteral("mp3 ArtWork Image File"),
                                        QStringLiteral("TMp3Image"));
    UPictureFormats::RegisterFileFormat(QStringLiteral("m4a"), QStringLiteral("m4a ArtWork Image File"),
                                        QStringLiteral("TM4aImage"));
    UPictureFormats::RegisterFileFormat(QStringLiteral("m4p"), QStringLiteral("m4p ArtWork Image File"),
                                        QStringLiteral("TM4aImage"));
}

void Unregister()
{
    for (const char* ext : {"mp3", "m4a", "m4p"})
        UPictureFormats::UnregisterFileFormat(QString::fromLatin1(ext));
    Reader& r = TheReader();
    QMutexLocker lock(&r.mutex);
    // From here on, music files load as empty pictures, while stored bitmaps still read.
    r.read = nullptr;
}

}  // namespace UMusicFileImage
