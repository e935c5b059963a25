// Product records come from the product database file: any bytes must either
// give a record or fail with a message.
#include "core/ComponentStream.h"
#include "paper/UProductInfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegisterProductClasses();
    try {
        TProductInfo info;
        ReadComponentRes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &info);
        info.CompleteItems();
        (void)info.Value(0);
        (void)WriteComponentRes(QStringLiteral("ProductInfo"), info);
    } catch (const Exception&) {
    }
    return 0;
}
