#pragma once

#include <QByteArray>
#include <QImage>
#include <QtEndian>
#include <initializer_list>

// Small bitmap files put together byte by byte, so that each test shows the
// header layout it exercises.
namespace BitmapFixtures {

inline void U16(QByteArray& b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
inline void U32(QByteArray& b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
inline void Bytes(QByteArray& b, std::initializer_list<int> bytes)
{
    for (int v : bytes)
        b.append(static_cast<char>(v));
}

// The 14-byte file header with the given pixel offset (0 = left for the reader to work out).
inline QByteArray FileHeader(quint32 offset = 0)
{
    QByteArray b("BM");
    U32(b, 0);
    U32(b, 0);
    U32(b, offset);
    return b;
}

// An information header of `size` bytes (40, 52, 56, 108, 124): masks go to
// offset 40 of larger headers.
inline QByteArray InfoHeader(quint32 size, qint32 width, qint32 height, quint16 bpp, quint32 compression = 0,
                             quint32 imageSize = 0, quint32 colours = 0, std::initializer_list<quint32> masks = {})
{
    QByteArray b;
    U32(b, size);
    U32(b, static_cast<quint32>(width));
    U32(b, static_cast<quint32>(height));
    U16(b, 1);
    U16(b, bpp);
    U32(b, compression);
    U32(b, imageSize);
    U32(b, 2835);
    U32(b, 2835);
    U32(b, colours);
    U32(b, 0);
    for (quint32 m : masks)
        U32(b, m);
    b.append(QByteArray(static_cast<qsizetype>(size) - b.size(), '\0'));
    return b;
}

// Pixel rows padded to 4 bytes.
inline QByteArray Row(std::initializer_list<int> bytes)
{
    QByteArray b;
    Bytes(b, bytes);
    while (b.size() % 4)
        b.append('\0');
    return b;
}

// A small 24-bit test picture with distinct pixels.
inline QImage Pattern(int w, int h, QImage::Format format = QImage::Format_BGR888)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (x * 5 + y * 71) & 255, (x * y * 13 + 7) & 255));
    return image.convertToFormat(format);
}

}  // namespace BitmapFixtures
