// The tab-separated export of music players: a header line naming the
// columns, then one line per track.
#include "album/UM3UFileInfo.h"
#include "core/CodePage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TM3UFileInfo list;
    list.ReadEntryFiles = false;
    list.LoadFromBytes(CodePage::fromUnicode(QStringLiteral("名前")) +
                           QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                       QStringLiteral("/nonexistent/list.txt"));
    for (int n = 1; n <= list.Count(); ++n)
        (void)list.Length(n);
    return 0;
}
