/*
 * Decodes bitmap files and clipboard DIBs into QImage and encodes QImage back into bitmap files.
 * Reading runs ReadPackedDIB → ReadBitmapFile → Decode. The Reader bounds-checks every
 * little-endian field and throws through Invalid on any read past the end. Decode turns the
 * information header into a Header, sizes and checks the colour table and pixel area, then
 * converts rows into a QImage format chosen by depth, using DecodeRle for run-length data and
 * Channel for bit-field masks. Writing picks the stored depth with BitsPerPixel, converts the
 * image to match, then fills a zeroed buffer with headers, palette and bottom-up rows.
 */
#include "graphics/UDIB.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace UDIB {

namespace {

// The file header takes 14 bytes and holds the pixel data offset at byte 10; the information
// header starts right after it.
constexpr int kFileHeader = 14;

// Every rejection goes through here, so all failures raise the same EInvalidGraphic message.
[[noreturn]] void Invalid()
{
    throw EInvalidGraphic(InvalidBitmapMessage());
}

// Offsets are absolute from the start of the buffer, so the same checks cover the file header, the
// information header and the colour table.
struct Reader {
    const uchar* data;
    qint64 size;

    // at + 4 > size refuses a field that straddles the end as well as one wholly past it; a
    // negative offset is refused too.
    uint32_t u32(qint64 at) const
    {
        if (at < 0 || at + 4 > size)
            Invalid();
        return qFromLittleEndian<quint32>(data + at);
    }
    // Reinterprets the bits, so a stored 0xFFFFFFFF reads as −1; this is how a negative (top-down)
    // height arrives.
    int32_t i32(qint64 at) const { return static_cast<int32_t>(u32(at)); }
    uint16_t u16(qint64 at) const
    {
        if (at < 0 || at + 2 > size)
            Invalid();
        return qFromLittleEndian<quint16>(data + at);
    }
};

// One colour channel described by a bit-field mask, scaled to 0..255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // shift is the position of the lowest set bit and bits the span up to the highest set bit: for
    // 0x03E0, shift = 5 and bits = 5.
    explicit Channel(uint32_t m = 0) : mask(m)
    {
        if (m == 0)
            return;
        shift = std::countr_zero(m);
        bits = 32 - std::countl_zero(m >> shift);
    }
    // Wider fields keep their top 8 bits. Narrower ones are scaled with rounding so their maximum
    // becomes 255: with 5 bits, 31 gives (7905 + 15) / 31 = 255 and 16 gives (4080 + 15) / 31 =
    // 132. An empty mask always yields 0.
    uchar get(uint32_t pixel) const
    {
        if (mask == 0)
            return 0;
        const uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8)
            return static_cast<uchar>(v >> (bits - 8));
        const uint32_t max = (1u << bits) - 1;
        return static_cast<uchar>((v * 255 + max / 2) / max);
    }
};

// The information header's fields, gathered the same way for the 12-byte core form and the 40-byte
// and longer forms; core also means 3-byte colour table entries.
struct Header {
    qint64 headerSize = 0;
    int64_t width = 0;
    int64_t height = 0;  // negative: rows stored top-down
    int bpp = 0;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    uint32_t colours = 0;
    bool core = false;
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    // Resolution in pixels per metre; only positive values reach the image.
    int xppm = 0;
    int yppm = 0;
};

// Decodes RLE8 (bpp 8) or RLE4 (bpp 4) into an 8-bit indexed image that the caller has cleared to
// index 0, so pixels the stream skips stay 0. Each byte pair is either a count and a value to
// repeat, or a zero and an escape code.
void DecodeRle(const uchar* src, qint64 size, int bpp, int width, int height, QImage& image)
{
    // Rows are counted from the bottom, as the encoder stored them.
    int x = 0;
    int y = 0;
    qint64 i = 0;
    // Writes outside the picture are dropped while x still advances, so overshooting runs or
    // deltas never touch memory beyond the scan lines.
    auto put = [&](int index) {
        if (x < width && y < height)
            image.scanLine(height - 1 - y)[x] = static_cast<uchar>(index);
        ++x;
    };
    // Stops when fewer than two bytes remain or every row is done, so a stream without an
    // end-of-bitmap marker is still accepted.
    while (i + 1 < size && y < height) {
        const int count = src[i];
        const int value = src[i + 1];
        i += 2;
        // An encoded run. In 4-bit data the value byte holds two indices used alternately, high
        // nibble first: count 5 with 0x12 writes 1, 2, 1, 2, 1. Pixels past the row's end are
        // dropped.
        if (count > 0) {
            for (int k = 0; k < count && x < width; ++k)
                put(bpp == 8 ? value : ((k & 1) ? (value & 0x0F) : (value >> 4)));
            continue;
        }
        switch (value) {
        case 0:  // end of line
            x = 0;
            ++y;
            break;
        case 1:  // end of bitmap
            return;
        case 2:  // delta
            // The delta moves right by the next byte and up the picture by the one after; a delta
            // cut off by the end of the data ends decoding without an error.
            if (i + 1 >= size)
                return;
            x += src[i];
            y += src[i + 1];
            i += 2;
            break;
        default: {  // a literal run of `value` pixels, padded to 16 bits
            const int n = value;
            // 4-bit literal pixels pack two to a byte, so 5 pixels take 3 bytes.
            const qint64 bytes = bpp == 8 ? n : (n + 1) / 2;
            if (i + bytes > size)
                Invalid();
            for (int k = 0; k < n; ++k) {
                const uchar b = src[i + (bpp == 8 ? k : k / 2)];
                put(bpp == 8 ? b : ((k & 1) ? (b & 0x0F) : (b >> 4)));
            }
            // Rounds the consumed bytes up to even, so 3 bytes advance i by 4 and the stream stays
            // on 16-bit boundaries.
            i += (bytes + 1) & ~qint64(1);
            break;
        }
        }
    }
}

// Parses the information header at infoAt. fileOffset is the pixel offset stated in the file
// header, and it is used only when it lies past the colour table with the pixels fitting there.
QImage Decode(const Reader& r, qint64 infoAt, qint64 fileOffset)
{
    Header h;
    h.headerSize = r.u32(infoAt);
    // The 12-byte core header holds 16-bit unsigned width and height at other offsets, so it
    // cannot express top-down rows.
    if (h.headerSize == 12) {
        h.core = true;
        h.width = r.u16(infoAt + 4);
        h.height = r.u16(infoAt + 6);
        // Planes times bit count, capped at 64 so a huge product cannot overflow int; results
        // other than the accepted depths are refused below.
        h.bpp = static_cast<int>(std::min<int64_t>(int64_t(r.u16(infoAt + 8)) * r.u16(infoAt + 10), 64));
    } else if (h.headerSize >= 40 && h.headerSize <= r.size - infoAt) {
        h.width = r.i32(infoAt + 4);
        h.height = r.i32(infoAt + 8);
        h.bpp = static_cast<int>(std::min<int64_t>(int64_t(r.u16(infoAt + 12)) * r.u16(infoAt + 14), 64));
        h.compression = r.u32(infoAt + 16);
        h.imageSize = r.u32(infoAt + 20);
        h.xppm = r.i32(infoAt + 24);
        h.yppm = r.i32(infoAt + 28);
        h.colours = r.u32(infoAt + 32);
        // Headers of 52 bytes or more hold the red, green and blue masks from offset 40; those of
        // 56 or more add the alpha mask.
        if (h.headerSize >= 52)
            for (int k = 0; k < 3; ++k)
                h.masks[k] = r.u32(infoAt + 40 + 4 * k);
        if (h.headerSize >= 56)
            h.masks[3] = r.u32(infoAt + 52);
    } else {
        Invalid();
    }
    const int bpp = h.bpp;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        Invalid();
    // A height of −100 means 100 rows stored top-down.
    const bool topDown = h.height < 0;
    const int64_t width = h.width;
    const int64_t height = topDown ? -h.height : h.height;
    if (!UGraphic::SizeAcceptable(width, height))
        Invalid();
    // Compression 0 is none, 1 RLE8, 2 RLE4, 3 bit fields and 6 bit fields with alpha; every other
    // value is refused.
    const uint32_t comp = h.compression;
    const bool rle = comp == 1 || comp == 2;
    const bool bitfields = comp == 3 || comp == 6;
    if (comp > 3 && comp != 6)
        Invalid();
    // Each compression is tied to one depth, and run-length data must be bottom-up.
    if ((comp == 1 && bpp != 8) || (comp == 2 && bpp != 4) || (bitfields && bpp != 16 && bpp != 32) ||
        (rle && topDown))
        Invalid();

    // Colour count and the size of the table in front of the pixels.
    const uint32_t natural = bpp <= 8 ? (1u << bpp) : 0;
    // The core header carries no colour count, and 0 means the full natural table. A larger stated
    // count is still skipped as a whole before the pixels.
    const qint64 colours = (h.core || h.colours == 0) ? natural : h.colours;
    const qint64 entry = h.core ? 3 : 4;
    // Compared by division before multiplying, so a huge count cannot overflow table.
    if (colours > r.size / entry)
        Invalid();
    qint64 table = colours * entry;
    const qint64 tableAt = infoAt + h.headerSize;
    if (bitfields && h.headerSize < 52) {
        // The masks follow a 40-byte header; larger headers hold them inside.
        const int count = comp == 6 ? 4 : 3;
        for (int k = 0; k < count; ++k)
            h.masks[k] = r.u32(tableAt + 4 * k);
        // The mask block replaces the colour table size computed above, so by default the pixels
        // start right after the masks.
        table = 4 * count;
    }
    if (tableAt + table > r.size)
        Invalid();

    // Rows are padded to 4 bytes: 10 pixels at 24 bits take 30 bytes and are stored in 32.
    const qint64 stride = ((width * bpp + 31) / 32) * 4;
    // Run-length data has no fixed size, so only its start must lie inside the file.
    const qint64 needed = rle ? 0 : stride * height;
    qint64 pixelsAt = tableAt + table;
    // Where the file states a later start that fits, the pixels are there
    // (writers may leave a gap or an embedded profile in between).
    if (fileOffset > pixelsAt && fileOffset + std::max<qint64>(needed, 1) <= r.size)
        pixelsAt = fileOffset;
    if (pixelsAt + needed > r.size)
        Invalid();
    const uchar* bits = r.data + pixelsAt;

    QList<QRgb> palette;
    if (bpp <= 8) {
        // Only the first natural entries become the palette. Each entry is read blue, green, red,
        // at 3 bytes apart for core headers and 4 for the rest.
        const qint64 used = std::min<qint64>(colours, natural);
        for (qint64 k = 0; k < used; ++k) {
            const uchar* c = r.data + tableAt + k * entry;
            palette.append(qRgb(c[2], c[1], c[0]));
        }
        // Pixels may name entries the table lacks; they draw black.
        while (palette.size() < static_cast<qsizetype>(natural))
            palette.append(qRgb(0, 0, 0));
    }

    const int w = static_cast<int>(width);
    const int hgt = static_cast<int>(height);
    // Maps an output row to its stored row; a bottom-up file stores the picture's last row first.
    auto srcRow = [&](int y) { return bits + stride * (topDown ? y : (hgt - 1 - y)); };
    QImage image;
    // Run-length pictures, 4-bit ones included, decode to 8-bit indices on a picture cleared to
    // index 0, which is the colour of pixels left unwritten by deltas or an early end.
    if (rle) {
        image = QImage(w, hgt, QImage::Format_Indexed8);
        if (image.isNull())
            Invalid();
        image.fill(0);
        image.setColorTable(palette);
        const qint64 available = r.size - pixelsAt;
        // A stated image size limits the stream to that many bytes; 0 means the rest of the file.
        const qint64 size = h.imageSize != 0 ? std::min<qint64>(h.imageSize, available) : available;
        DecodeRle(bits, size, bpp, w, hgt, image);
    } else if (bpp == 1) {
        image = QImage(w, hgt, QImage::Format_Mono);
        if (image.isNull())
            Invalid();
        image.setColorTable(palette);
        // Format_Mono stores the most significant bit first, as the file does, so rows copy
        // straight. Only the bytes holding pixels are copied, not the padding.
        const qint64 rowBytes = (width + 7) / 8;
        for (int y = 0; y < hgt; ++y)
            std::memcpy(image.scanLine(y), srcRow(y), static_cast<size_t>(rowBytes));
    } else if (bpp == 4 || bpp == 8) {
        image = QImage(w, hgt, QImage::Format_Indexed8);
        if (image.isNull())
            Invalid();
        image.setColorTable(palette);
        for (int y = 0; y < hgt; ++y) {
            const uchar* s = srcRow(y);
            uchar* d = image.scanLine(y);
            if (bpp == 8)
                std::memcpy(d, s, static_cast<size_t>(w));
            else
                for (int x = 0; x < w; ++x)
                    d[x] = (x & 1) ? (s[x / 2] & 0x0F) : (s[x / 2] >> 4);
        }
    } else if (bpp == 24) {
        // 24-bit rows are already blue, green, red, the byte order Format_BGR888 keeps in memory.
        image = QImage(w, hgt, QImage::Format_BGR888);
        if (image.isNull())
            Invalid();
        for (int y = 0; y < hgt; ++y)
            std::memcpy(image.scanLine(y), srcRow(y), static_cast<size_t>(w) * 3);
    } else if (bpp == 16) {
        image = QImage(w, hgt, QImage::Format_BGR888);
        if (image.isNull())
            Invalid();
        // Without bit fields, 16-bit pixels are 5-5-5 with the top bit unused.
        const Channel red(bitfields ? h.masks[0] : 0x7C00), green(bitfields ? h.masks[1] : 0x03E0),
            blue(bitfields ? h.masks[2] : 0x001F);
        for (int y = 0; y < hgt; ++y) {
            const uchar* s = srcRow(y);
            uchar* d = image.scanLine(y);
            for (int x = 0; x < w; ++x) {
                const uint32_t p = qFromLittleEndian<quint16>(s + 2 * x);
                d[3 * x] = blue.get(p);
                d[3 * x + 1] = green.get(p);
                d[3 * x + 2] = red.get(p);
            }
        }
    } else {  // 32 bits
        // Alpha is used only when the header supplies a nonzero alpha mask; otherwise every pixel
        // is written opaque.
        const bool alpha = h.masks[3] != 0;
        image = QImage(w, hgt, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (image.isNull())
            Invalid();
        // The standard masks match 0xAARRGGBB read little-endian, which is the memory layout of
        // Format_RGB32 and Format_ARGB32, so those rows copy directly. Any other masks go through
        // Channel pixel by pixel.
        const bool plain = !bitfields || (h.masks[0] == 0x00FF0000 && h.masks[1] == 0x0000FF00 &&
                                          h.masks[2] == 0x000000FF && (!alpha || h.masks[3] == 0xFF000000));
        const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alphaCh(h.masks[3]);
        for (int y = 0; y < hgt; ++y) {
            const uchar* s = srcRow(y);
            uchar* d = image.scanLine(y);
            if (plain) {
                std::memcpy(d, s, static_cast<size_t>(w) * 4);
                if (!alpha) {  // the unused byte is opaque in an image without alpha
                    for (int x = 0; x < w; ++x)
                        d[4 * x + 3] = 0xFF;
                }
                continue;
            }
            for (int x = 0; x < w; ++x) {
                const uint32_t p = qFromLittleEndian<quint32>(s + 4 * x);
                d[4 * x] = blue.get(p);
                d[4 * x + 1] = green.get(p);
                d[4 * x + 2] = red.get(p);
                d[4 * x + 3] = alpha ? alphaCh.get(p) : 0xFF;
            }
        }
    }
    if (h.xppm > 0)
        image.setDotsPerMeterX(h.xppm);
    if (h.yppm > 0)
        image.setDotsPerMeterY(h.yppm);
    return image;
}

// Both write into a buffer already sized to hold the field.
void PutU16(QByteArray& out, qint64 at, uint16_t v) { qToLittleEndian<quint16>(v, out.data() + at); }
void PutU32(QByteArray& out, qint64 at, uint32_t v) { qToLittleEndian<quint32>(v, out.data() + at); }

}  // namespace

QString InvalidBitmapMessage()
{
    return QStringLiteral("ビットマップイメージが不正です");
}

// The signature is checked first. Reading the pixel offset at byte 10 through the Reader also
// refuses a file shorter than its header.
QImage ReadBitmapFile(const QByteArray& file)
{
    if (file.size() < 2 || file[0] != 'B' || file[1] != 'M')
        Invalid();
    const Reader r{reinterpret_cast<const uchar*>(file.constData()), file.size()};
    return Decode(r, kFileHeader, r.u32(10));
}

// The added file header states a pixel offset of 0, so Decode ignores it and finds the pixels
// right after the colour table or masks.
QImage ReadPackedDIB(const QByteArray& dib)
{
    QByteArray file(kFileHeader, '\0');
    file[0] = 'B';
    file[1] = 'M';
    file += dib;
    return ReadBitmapFile(file);
}

// Formats without a stored counterpart fall to 24 bits and are converted when written.
int BitsPerPixel(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        return 8;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return 32;
    default:
        return 24;
    }
}

QByteArray WriteBitmapFile(const QImage& source)
{
    const int bpp = BitsPerPixel(source);
    QImage image = source;
    QList<QRgb> palette;
    if (bpp == 1) {
        // 1-bit pictures are written in Format_Mono bit order. A table with fewer than two entries
        // is padded, black first, then white.
        image = source.convertToFormat(QImage::Format_Mono);
        palette = image.colorTable();
        while (palette.size() < 2)
            palette.append(palette.isEmpty() ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    } else if (bpp == 8) {
        // Grayscale8 and Alpha8 rows are copied byte for byte, so a grey ramp from 0 to 255 lets
        // each byte show as its own level.
        if (source.format() == QImage::Format_Indexed8) {
            palette = source.colorTable();
        } else {
            for (int k = 0; k < 256; ++k)
                palette.append(qRgb(k, k, k));
        }
    } else if (bpp == 32) {
        // Premultiplied data is converted so the file holds straight alpha.
        if (source.format() == QImage::Format_ARGB32_Premultiplied)
            image = source.convertToFormat(QImage::Format_ARGB32);
    } else if (source.format() != QImage::Format_BGR888) {
        image = source.convertToFormat(QImage::Format_BGR888);
    }
    // A picture with transparency needs a header that can say which byte is
    // alpha: the 108-byte one with bit-field masks. Everything else keeps the
    // 40-byte header.
    const bool withAlpha = bpp == 32 && image.hasAlphaChannel();
    const qint64 headerSize = withAlpha ? 108 : 40;
    const int w = image.width();
    const int h = image.height();
    const qint64 stride = ((qint64(w) * bpp + 31) / 32) * 4;
    const qint64 table = qint64(palette.size()) * 4;
    // The pixels follow the headers and palette directly; this offset is stored at byte 10.
    const qint64 offset = kFileHeader + headerSize + table;
    const qint64 total = offset + stride * h;
    QByteArray out(total, '\0');
    out[0] = 'B';
    out[1] = 'M';
    PutU32(out, 2, static_cast<uint32_t>(total));
    PutU32(out, 10, static_cast<uint32_t>(offset));
    PutU32(out, 14, static_cast<uint32_t>(headerSize));
    PutU32(out, 18, static_cast<uint32_t>(w));
    PutU32(out, 22, static_cast<uint32_t>(h));
    // One plane. The compression field at 30 stays 0 unless alpha needs bit fields.
    PutU16(out, 26, 1);
    PutU16(out, 28, static_cast<uint16_t>(bpp));
    PutU32(out, 34, static_cast<uint32_t>(stride * h));
    PutU32(out, 38, static_cast<uint32_t>(std::max(0, image.dotsPerMeterX())));
    PutU32(out, 42, static_cast<uint32_t>(std::max(0, image.dotsPerMeterY())));
    // The colour count equals the table written: 0 for 24- and 32-bit pictures.
    PutU32(out, 46, static_cast<uint32_t>(palette.size()));
    if (withAlpha) {
        // In the 108-byte header the four masks follow the first 40 bytes, then the colour-space
        // tag; every later field stays zero.
        PutU32(out, 30, 3);  // bit fields
        PutU32(out, 54, 0x00FF0000);
        PutU32(out, 58, 0x0000FF00);
        PutU32(out, 62, 0x000000FF);
        PutU32(out, 66, 0xFF000000);
        PutU32(out, 70, 0x73524742);  // 'sRGB'
    }
    // Entries are blue, green, red, with the fourth byte left at 0.
    for (qsizetype k = 0; k < palette.size(); ++k) {
        char* c = out.data() + kFileHeader + headerSize + 4 * k;
        c[0] = static_cast<char>(qBlue(palette[k]));
        c[1] = static_cast<char>(qGreen(palette[k]));
        c[2] = static_cast<char>(qRed(palette[k]));
    }
    // Only each row's pixel bytes are copied, so the padding up to stride stays zero. Row y lands
    // at h − 1 − y to give the bottom-up order.
    const qint64 rowBytes = (qint64(w) * bpp + 7) / 8;
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + offset + stride * (h - 1 - y), image.constScanLine(y), static_cast<size_t>(rowBytes));
    return out;
}

}  // namespace UDIB
