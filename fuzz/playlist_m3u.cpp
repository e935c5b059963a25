// M3U playlists. Entries are named from their text only: the target never
// reads the files a list names.
#include "album/UM3UFileInfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TM3UFileInfo list;
    list.ReadEntryFiles = false;
    list.LoadFromBytes("#EXTM3U\r\n" + QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                       QStringLiteral("/nonexistent/list.m3u8"));
    for (int n = 1; n <= list.Count(); ++n)
        (void)list.Length(n);
    return 0;
}
