// ASX playlists, line by line with their own tokenizer.
#include "album/UM3UFileInfo.h"

#include <cstddef>
#include <cstdint>

// The fixed header line makes every input read as the body of an ASX list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TM3UFileInfo list;
    list.ReadEntryFiles = false;
    list.LoadFromBytes("<ASX version=\"3.0\">\r\n" + QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                       QStringLiteral("/nonexistent/list.asx"));
    // Entries are numbered from 1 through Count(), inclusive.
    for (int n = 1; n <= list.Count(); ++n)
        (void)list.Length(n);
    return 0;
}
