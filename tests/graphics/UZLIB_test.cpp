/*
 * Checks the compressed container: a 13-byte signature, a 32-bit length of the unpacked data, then
 * a zlib stream. Helpers build zlib bodies directly and wrap them in a hand-made header, so tests
 * can compare the program's output byte for byte and feed it inconsistent or damaged containers.
 * The tests cover round trips through bitmap loading, probing a stream without moving it, each
 * compression level, rejection of broken containers with EZLibError, and file decompression that
 * writes only when the source is compressed.
 */
#include "graphics/UZLIB.h"

#include "graphics/UDIB.h"
#include "graphics/USafetyBitmap.h"

#include "BitmapFixtures.h"
#include "tests/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// Sizes the buffer with compressBound, the worst case for any input, and trims it to the length
// compress2 writes back into size.
QByteArray Zlib(const QByteArray& payload)
{
    uLongf size = compressBound(static_cast<uLong>(payload.size()));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(payload.constData()),
              static_cast<uLong>(payload.size()), 9);
    out.resize(static_cast<qsizetype>(size));
    return out;
}

// Builds a container by hand from the signature, the claimed length and the body, so the length
// can be made to disagree with the body.
QByteArray Container(quint32 length, const QByteArray& body)
{
    QByteArray b("ZLIBCompress\x1A", 13);
    BitmapFixtures::U32(b, length);
    return b + body;
}

TEST(UZLIB, CompressedBitmapFileLoadsLikeThePlainFile)
{
    // 298 854 bytes: a 24-bit 400 × 249 bitmap file.
    const QImage image = BitmapFixtures::Pattern(400, 249);
    const QByteArray plain = UDIB::WriteBitmapFile(image);
    ASSERT_EQ(plain.size(), 298854);
    const QByteArray packed = UZLIB::CompressBytes(plain);
    EXPECT_EQ(packed.left(13), QByteArray("ZLIBCompress\x1A", 13));
    // Bytes 13 to 16 hold the unpacked size, read little-endian: here the 298854 bytes of the
    // plain file.
    EXPECT_EQ(qFromLittleEndian<quint32>(packed.constData() + 13), 298854u);
    // The program writes at the best level: the same bytes zlib gives at level 9.
    EXPECT_EQ(packed.mid(17), Zlib(plain));

    // Both forms must load to the same bitmap, so LoadFromBytes has to detect the container and
    // unpack it itself.
    TSafetyBitmap fromPacked, fromPlain;
    fromPacked.LoadFromBytes(packed);
    fromPlain.LoadFromBytes(plain);
    EXPECT_EQ(fromPacked.Image(), image);
    EXPECT_TRUE(fromPacked.Equals(fromPlain));
}

TEST(UZLIB, IsCompressedLeavesOtherStreamsWhereTheyWere)
{
    QByteArray data = "prefix" + UZLIB::CompressBytes("payload") + "tail";
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // The bytes at offset 2 are not a signature, and a failed probe must put the position back
    // where it was.
    buffer.seek(2);
    uint32_t length = 0;
    EXPECT_FALSE(UZLIB::IsCompressed(buffer, length));
    EXPECT_EQ(buffer.pos(), 2);

    buffer.seek(6);
    // The container starts at offset 6; a match consumes the 17-byte header (13 signature bytes
    // and 4 length bytes) and reports 7, the length of "payload".
    ASSERT_TRUE(UZLIB::IsCompressed(buffer, length));
    EXPECT_EQ(length, 7u);
    EXPECT_EQ(buffer.pos(), 6 + 17);
    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    // Decompress reads from just after the header, so it depends on IsCompressed having consumed
    // it first.
    UZLIB::Decompress(buffer, sink, length);
    EXPECT_EQ(out, QByteArray("payload"));
    // The stream is left right after the container.
    EXPECT_EQ(buffer.readAll(), QByteArray("tail"));
}

TEST(UZLIB, LevelsAndStreamCompression)
{
    const QByteArray payload = QByteArray(5000, 'a') + "xyz";
    // Every level, clNone included, must round-trip; compression reads from the current position,
    // so the "skip" prefix before offset 4 is left out.
    for (auto level : {UZLIB::clNone, UZLIB::clFastest, UZLIB::clDefault, UZLIB::clMax}) {
        QByteArray source = "skip" + payload;
        QBuffer in(&source);
        in.open(QIODevice::ReadOnly);
        in.seek(4);
        QByteArray target;
        QBuffer out(&target);
        out.open(QIODevice::WriteOnly);
        UZLIB::Compress(in, out, level);
        EXPECT_EQ(UZLIB::DecompressBytes(target), payload) << level;
    }
}

TEST(UZLIB, DamagedContainersRaise)
{
    const QByteArray body = Zlib("0123456789");
    struct Case {
        const char* name;
        QByteArray data;
    };
    QByteArray flipped = body;
    // Changes one byte inside the compressed data so the stream no longer inflates cleanly.
    flipped[4] = static_cast<char>(flipped[4] ^ 0x55);
    // A megabyte of scattered bytes that compress poorly, giving a large real body under an even
    // larger claimed length.
    QByteArray noise(1 << 20, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    // Each case is a header that disagrees with its body, a body zlib cannot fully inflate, or a
    // header shorter than 13 bytes; all must throw EZLibError rather than return partial data.
    const Case cases[] = {
        {"length beyond the payload", Container(11, body)},
        {"length short of the payload", Container(4, body)},
        {"a megabyte claiming a gigabyte", Container(1000000000, Zlib(noise))},
        {"truncated stream", Container(10, body.left(body.size() - 6))},
        {"garbage", Container(10, QByteArray(20, '\x13'))},
        {"corrupted", Container(10, flipped)},
        {"no body", Container(10, QByteArray())},
        {"claims 4 GB from a few bytes", Container(0xFFFFFFFF, body)},
        {"not a container", QByteArray("ZLIBCompres")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(UZLIB::DecompressBytes(c.data), UZLIB::EZLibError);
    }
    // The same body under its true length of 10 decodes, so the failures above come from the
    // mismatches, not from the body.
    EXPECT_EQ(UZLIB::DecompressBytes(Container(10, body)), QByteArray("0123456789"));
    // A zero length with an empty zlib stream yields an empty array rather than an error.
    EXPECT_EQ(UZLIB::DecompressBytes(Container(0, Zlib(QByteArray()))), QByteArray());
}

TEST(UZLIB, DecompressFileOnlyWritesCompressedSources)
{
    QTemporaryDir dir;
    const QString packed = dir.filePath("a.cbm"), plain = dir.filePath("b.bmp"), target = dir.filePath("out");
    QFile f1(packed), f2(plain);
    ASSERT_TRUE(f1.open(QIODevice::WriteOnly) && f2.open(QIODevice::WriteOnly));
    f1.write(UZLIB::CompressBytes("inner"));
    f2.write("BMplain");
    f1.close();
    f2.close();

    EXPECT_TRUE(UZLIB::IsCompressedFile(packed));
    EXPECT_FALSE(UZLIB::IsCompressedFile(plain));
    // A plain source is not copied: no target file is created at all.
    UZLIB::DecompressFile(plain, target);
    EXPECT_FALSE(QFile::exists(target));
    UZLIB::DecompressFile(packed, target);
    EXPECT_EQ(TestSupport::ReadFile(target), QByteArray("inner"));
}

}  // namespace
