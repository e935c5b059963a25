// Music files from the user's folders, read by the tag reader from memory as
// cover pictures are: any bytes give a result, never a crash.
#include "album/UMP3FileInfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TMP3FileInfo info;
    if (info.ReadStream(bytes)) {
        for (int i = 0; i < info.PictureCount(); ++i)
            if (info.PictureData(i).isEmpty())
                __builtin_trap();
    }
    return 0;
}
