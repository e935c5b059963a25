// CSV files come from anywhere: the reader, the record writer, the table and
// the album import's line splitter take any bytes.
#include "album/UCSVData.h"
#include "album/UCsvUtil.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

namespace {

// A comma at the end of a line adds no field, so trailing empty fields do
// not come back; everything else does.
QStringList withoutTrailingEmpty(QStringList fields)
{
    while (!fields.isEmpty() && fields.back().isEmpty())
        fields.removeLast();
    return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        TCSVData table(true);
        table.LoadFromStream(buffer);
        for (int i = 0; i < table.Count(); ++i) {
            const QStringList fields = table.Records(i).Fields();
            // What the writer writes, the reader reads back.
            if (withoutTrailingEmpty(CSV::ReadLine(CSV::WriteLine(fields))) != withoutTrailingEmpty(fields))
                __builtin_trap();
            (void)AlbumCSV::SplitImportLine(table.Lines()[i]);
        }
        table.Sort(1);
        (void)table.Find(0, QStringLiteral("x"));
    } catch (const Exception&) {
    }
    return 0;
}
