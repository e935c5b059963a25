// Papers come from users' catalogues and documents: any bytes must either
// give a sane paper or fail with a message.
#include "core/Exception.h"
#include "paper/UPapers.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegisterPaperClasses();
    try {
        const auto paper = TPapers::ReadPaper(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        for (int i = 0; i < paper->GetFaceCount(); ++i) {
            TFaceInfo info;
            FillFaceInfo(*paper, i, info);
            (void)info.HoleRect();
            (void)paper->GetFaceRect(i);
        }
    } catch (const Exception&) {
    }
    return 0;
}
