// Bitmap files as they come from disk, the clipboard and documents.
#include "graphics/UDIB.h"
#include "graphics/USafetyBitmap.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        TSafetyBitmap bitmap;
        bitmap.LoadFromBytes(bytes);
        // What was read must write and read back (checked on pictures small
        // enough to keep the fuzzer fast).
        if (qint64(bitmap.Width()) * bitmap.Height() > (1 << 22))
            return 0;
        const QByteArray again = bitmap.SaveToBytes();
        TSafetyBitmap back;
        back.LoadFromBytes(again);
        if (!back.Equals(bitmap))
            __builtin_trap();
    } catch (const Exception&) {
    }
    try {
        UDIB::ReadPackedDIB(bytes);
    } catch (const Exception&) {
    }
    return 0;
}
