// External resource files and the icon and bitmap resources inside them.
#include "graphics/UResImage.h"
#include "graphics/USafetyBitmap.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Each type is looked up under the name "#1" and then under "LOGO"; a type with neither entry
    // is skipped.
    for (const char* type : {"RT_BITMAP", "RT_ICON", "CBM"}) {
        QByteArray entry;
        try {
            if (!TResStream::FindEntry(bytes, QString::fromLatin1(type), QStringLiteral("#1"), entry) &&
                !TResStream::FindEntry(bytes, QString::fromLatin1(type), QStringLiteral("LOGO"), entry))
                continue;
            // Icon entries go to the icon reader; bitmap and CBM entries are read as a packed DIB.
            if (QByteArray(type) == "RT_ICON") {
                ReadIconResource(entry);
            } else {
                TSafetyBitmap bitmap;
                bitmap.LoadFromClipboardDIB(entry);
            }
        } catch (const Exception&) {
        }
    }
    // Apart from the lookups, the whole input is also read as an icon resource.
    try {
        ReadIconResource(bytes);
    } catch (const Exception&) {
    }
    return 0;
}
