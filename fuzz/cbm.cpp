// The compressed container and compressed bitmaps inside it.
#include "graphics/USafetyBitmap.h"
#include "graphics/UZLIB.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The container's signature is prepended half of the time, so that the
    // fuzzer spends its effort on lengths and zlib data.
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (size > 0 && (data[0] & 1))
        bytes = QByteArray(UZLIB::Signature, sizeof UZLIB::Signature) + bytes.mid(1);
    try {
        UZLIB::DecompressBytes(bytes);
    } catch (const Exception&) {
    }
    try {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        uint32_t length = 0;
        if (UZLIB::IsCompressed(in, length)) {
            QByteArray out;
            QBuffer sink(&out);
            sink.open(QIODevice::WriteOnly);
            // Bounded by what deflate can expand the rest to.
            if (length <= static_cast<uint64_t>(size) * 1032 + 64)
                UZLIB::Decompress(in, sink, length);
        }
    } catch (const Exception&) {
    }
    try {
        TSafetyBitmap bitmap;
        bitmap.LoadFromBytes(bytes);
    } catch (const Exception&) {
    }
    return 0;
}
