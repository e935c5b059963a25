#pragma once

// Music files built byte by byte: silent MPEG audio frames, a Xing header
// and ID3v2 tags with the frames a test needs. Small enough to show what
// each test is about, and independent of any encoder.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cstdint>

namespace MusicFixtures {

// MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, joint stereo, no padding: 417
// bytes a frame, 1152 samples.
inline QByteArray MpegFrames(int count)
{
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x44);
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += frame;
    return out;
}

// A first frame that carries a Xing header announcing the frame count (and
// the byte count, which readers want alongside).
inline QByteArray XingFrame(uint32_t frames)
{
    QByteArray frame = MpegFrames(1);
    const int at = 4 + 32;  // after the header and the stereo side information
    frame.replace(at, 4, "Xing");
    qToBigEndian<uint32_t>(3, frame.data() + at + 4);
    qToBigEndian<uint32_t>(frames, frame.data() + at + 8);
    qToBigEndian<uint32_t>(frames * 417, frame.data() + at + 12);
    return frame;
}

inline QByteArray Synchsafe(uint32_t n)
{
    QByteArray b(4, '\0');
    for (int i = 3; i >= 0; --i) {
        b[i] = char(n & 0x7F);
        n >>= 7;
    }
    return b;
}

// One ID3v2.3 frame.
inline QByteArray Id3Frame(const char* id, const QByteArray& payload)
{
    QByteArray f(id, 4);
    QByteArray size(4, '\0');
    qToBigEndian<uint32_t>(uint32_t(payload.size()), size.data());
    return f + size + QByteArray(2, '\0') + payload;
}

// A text frame in encoding 0 (8-bit) holding the bytes as they are.
inline QByteArray TextFrame(const char* id, const QByteArray& bytes)
{
    return Id3Frame(id, QByteArray(1, '\0') + bytes);
}

inline QByteArray PictureFrame(const QByteArray& mime, const QByteArray& picture)
{
    return Id3Frame("APIC", QByteArray(1, '\0') + mime + QByteArray(1, '\0') + char(3) + QByteArray(1, '\0') + picture);
}

inline QByteArray Id3Tag(const QList<QByteArray>& frames, int major = 3)
{
    QByteArray body;
    for (const QByteArray& f : frames)
        body += f;
    body += QByteArray(16, '\0');  // padding
    return QByteArray("ID3") + char(major) + char(0) + char(0) + Synchsafe(uint32_t(body.size())) + body;
}

// An ID3v1 tag: 30-byte fields of title, artist and album.
inline QByteArray Id3v1(const QByteArray& title, const QByteArray& artist, const QByteArray& album)
{
    auto field = [](const QByteArray& b, int n) { return b.left(n) + QByteArray(n - qMin(n, int(b.size())), '\0'); };
    return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + QByteArray(4 + 30 + 1, '\0');
}

inline QImage Pattern(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / qMax(1, w - 1), y * 255 / qMax(1, h - 1), (x + y) % 2 ? 200 : 40));
    return image;
}

inline QByteArray Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

}  // namespace MusicFixtures
