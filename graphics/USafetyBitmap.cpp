/*
 * Holds one bitmap normalised to a few pixel formats, reads and writes it as plain, compressed or
 * length-prefixed data, and renders it with transparency. Changing the pixels, the transparent
 * colour or the transparency flag marks the mask dirty, and ToImage rebuilds its cached ARGB copy
 * only then. Mask returns an attached mask or derives one from the transparent colour. SetImage
 * discards any attached mask, so a mask must be attached after the pixels are set.
 */
#include "graphics/USafetyBitmap.h"

#include "graphics/UDIB.h"
#include "graphics/UZLIB.h"

#include <QPainter>
#include <QtEndian>

TSafetyBitmap::TSafetyBitmap(QImage image)
{
    SetImage(std::move(image));
}

void TSafetyBitmap::LoadFromBytes(const QByteArray& bytes)
{
    QByteArray file;
    try {
        // A decompression failure is reported as the same invalid-bitmap error that ReadData
        // raises for input under four bytes.
        file = UZLIB::PayloadOf(bytes);
    } catch (const UZLIB::EZLibError&) {
        throw EInvalidGraphic(UDIB::InvalidBitmapMessage());
    }
    SetImage(UDIB::ReadBitmapFile(file));
}

QByteArray TSafetyBitmap::SaveToBytes() const
{
    if (image_.isNull())
        return {};
    return UDIB::WriteBitmapFile(image_);
}

void TSafetyBitmap::ReadData(const QByteArray& data)
{
    if (data.size() < 4)
        throw EInvalidGraphic(UDIB::InvalidBitmapMessage());
    // The length in front is that of the data behind it; the data itself says
    // how long it is, and a damaged length must not cut a sound bitmap short.
    LoadFromBytes(data.mid(4));
}

QByteArray TSafetyBitmap::WriteData() const
{
    const QByteArray packed = image_.isNull() ? QByteArray() : UZLIB::CompressBytes(SaveToBytes());
    // Four little-endian bytes give the length of the compressed payload only, and the payload
    // follows. An empty bitmap writes a length of 0 and nothing after it.
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(static_cast<quint32>(packed.size()), out.data());
    return out + packed;
}

void TSafetyBitmap::LoadFromClipboardDIB(const QByteArray& dib)
{
    SetImage(UDIB::ReadPackedDIB(dib));
}

void TSafetyBitmap::SetImage(QImage image)
{
    // MonoLSB becomes MSB-first Mono and premultiplied colour becomes straight ARGB32. Any other
    // unlisted format becomes ARGB32 when it has alpha and BGR888 otherwise. A null image stays
    // Format_Invalid.
    switch (image.format()) {
    case QImage::Format_Invalid:
    case QImage::Format_Mono:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_BGR888:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        break;
    case QImage::Format_MonoLSB:
        image = image.convertToFormat(QImage::Format_Mono);
        break;
    case QImage::Format_ARGB32_Premultiplied:
        image = image.convertToFormat(QImage::Format_ARGB32);
        break;
    default:
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_BGR888);
        break;
    }
    // An attached mask described the old pixels, so it is dropped along with the cached rendering.
    image_ = std::move(image);
    attachedMask_ = QImage();
    maskDirty_ = true;
    masked_ = QImage();
}

void TSafetyBitmap::AttachMask(const QImage& mask)
{
    // A mask of another size, or one that is not Format_Mono, is refused and clears any earlier
    // mask, so Mask falls back to the transparent colour.
    attachedMask_ = mask.size() == image_.size() && mask.format() == QImage::Format_Mono ? mask : QImage();
    maskDirty_ = true;
}

void TSafetyBitmap::SetSize(int width, int height, TPixelFormat format)
{
    QImage image;
    switch (format) {
    // Each format starts white: index 1 of the black-and-white table, grey level 255, or
    // Qt::white.
    case pf1bit:
        image = QImage(width, height, QImage::Format_Mono);
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        image.fill(1);
        break;
    case pf8bit:
        image = QImage(width, height, QImage::Format_Grayscale8);
        image.fill(255);
        break;
    case pf24bit:
        image = QImage(width, height, QImage::Format_BGR888);
        image.fill(Qt::white);
        break;
    case pf32bit:
        image = QImage(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        break;
    }
    SetImage(std::move(image));
}

TSafetyBitmap::TPixelFormat TSafetyBitmap::PixelFormat() const
{
    switch (UDIB::BitsPerPixel(image_)) {
    case 1: return pf1bit;
    case 8: return pf8bit;
    case 32: return pf32bit;
    default: return pf24bit;
    }
}

void TSafetyBitmap::SetTransparentColor(QRgb colour)
{
    // Setting the same colour again keeps the cached rendering.
    if (colour == transparentColor_)
        return;
    transparentColor_ = colour;
    maskDirty_ = true;
}

void TSafetyBitmap::SetTransparent(bool value)
{
    TGraphic::SetTransparent(value);
    maskDirty_ = true;
}

// A derived mask is built afresh on every call, and its 1 bits mark transparent pixels; a null
// bitmap gives a null mask.
QImage TSafetyBitmap::Mask() const
{
    if (!attachedMask_.isNull())
        return attachedMask_;
    QImage mask(image_.size(), QImage::Format_Mono);
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mask.fill(0);
    if (image_.isNull())
        return mask;
    const QRgb key = transparentColor_ & 0xFFFFFF;
    const int w = image_.width();
    if (image_.format() == QImage::Format_Indexed8 || image_.format() == QImage::Format_Mono) {
        // Map the colour to its nearest palette entry; only an exact match marks pixels.
        const QList<QRgb> table = image_.colorTable();
        int best = -1;
        int bestDistance = INT_MAX;
        for (int k = 0; k < table.size(); ++k) {
            const int dr = qRed(table[k]) - qRed(key), dg = qGreen(table[k]) - qGreen(key),
                      db = qBlue(table[k]) - qBlue(key);
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = k;
            }
        }
        // Only a palette entry at distance 0 counts, so an approximate match marks nothing. With
        // several exact entries, the first wins and pixels of the others stay opaque.
        if (best < 0 || bestDistance != 0)
            return mask;
        for (int y = 0; y < image_.height(); ++y)
            for (int x = 0; x < w; ++x)
                if (image_.pixelIndex(x, y) == best)
                    mask.setPixel(x, y, 1);
        return mask;
    }
    // 24- and 32-bit rows are compared byte by byte (blue, green, red).
    const int bpp = image_.depth() / 8;
    // Grayscale8 and any other format fall back to comparing pixel() values.
    const bool direct = image_.format() == QImage::Format_BGR888 || image_.format() == QImage::Format_RGB32 ||
                        image_.format() == QImage::Format_ARGB32;
    const uchar b = static_cast<uchar>(qBlue(key)), g = static_cast<uchar>(qGreen(key)), r = static_cast<uchar>(qRed(key));
    for (int y = 0; y < image_.height(); ++y) {
        const uchar* row = image_.constScanLine(y);
        uchar* m = mask.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const bool hit = direct ? (row[x * bpp] == b && row[x * bpp + 1] == g && row[x * bpp + 2] == r)
                                    : (image_.pixel(x, y) & 0xFFFFFF) == key;
            if (hit)
                m[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
        }
    }
    return mask;
}

QImage TSafetyBitmap::ToImage() const
{
    if (!Transparent() || image_.isNull())
        return image_;
    if (maskDirty_ || masked_.isNull()) {
        const QImage mask = Mask();
        masked_ = image_.convertToFormat(QImage::Format_ARGB32);
        // Masked pixels become 0 (transparent black) and all others are forced opaque, so alpha
        // stored in an ARGB32 bitmap is not kept in this rendering.
        for (int y = 0; y < masked_.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(masked_.scanLine(y));
            const uchar* m = mask.constScanLine(y);
            for (int x = 0; x < masked_.width(); ++x)
                if (m[x >> 3] & (0x80 >> (x & 7)))
                    row[x] = 0;
                else
                    row[x] |= 0xFF000000;
        }
        maskDirty_ = false;
    }
    return masked_;
}

bool TSafetyBitmap::Equals(const TSafetyBitmap& other) const
{
    // Compares the images only; the transparent colour, the transparency flag and any attached
    // mask are ignored.
    return image_ == other.image_;
}
