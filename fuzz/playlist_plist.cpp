// The XML property list of a music library: tokenizer, nesting and
// character references, on any bytes.
#include "album/UIPodXmlPlayList.h"
#include "album/UM3UFileInfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TM3UFileInfo list;
    TIPodXmlPlayList(list).Parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (list.Titles.size() != list.Count() || list.Paths.size() != list.Count())
        __builtin_trap();
    return 0;
}
