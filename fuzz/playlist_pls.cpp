// PLS playlists: numbered keys in any order and of any size.
#include "album/UM3UFileInfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TM3UFileInfo list;
    list.ReadEntryFiles = false;
    list.LoadFromBytes("[playlist]\r\n" + QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                       QStringLiteral("/nonexistent/list.pls"));
    for (int n = 1; n <= list.Count(); ++n)
        (void)list.Length(n);
    return 0;
}
