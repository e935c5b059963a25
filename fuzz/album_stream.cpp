// Album streams come from the user's album database: any bytes must either
// give an album or fail with a message.
#include "album/UAlbumInfo.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const auto album = ReadAlbumStream(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        QStringList lines;
        AlbumToLines(*album, lines);
        (void)WriteAlbumStream(*album);
    } catch (const Exception&) {
    }
    return 0;
}
