/*
 * Hand-built BMP byte streams, made with the BitmapFixtures helpers, check UDIB::ReadBitmapFile on
 * core, information, V4 and V5 headers, on palette, RLE and bit-field depths, and on top-down
 * rows, sampling three pixels per file. Each damaged input in a table must raise EInvalidGraphic
 * with one fixed message. Images written by UDIB::WriteBitmapFile must read back with the same
 * format and pixels, and their pixel offset must sit just after the header and the colour table.
 * ReadCases builds fresh data on each call, and CoreHeaderBecomesTwoColourTable relies on its
 * first entry being the core case.
 */
#include "graphics/UDIB.h"

#include "BitmapFixtures.h"

#include <gtest/gtest.h>

using namespace BitmapFixtures;

namespace {

// One readable file and its expected size. Only three pixels are sampled, so each case places its
// distinctive colours there.
struct ReadCase {
    const char* name;
    QByteArray file;
    int width, height;
    // Expected colours of pixel (0,0), (1,0) and (0, height-1).
    QRgb topLeft, topSecond, bottomLeft;
};

// Joins the parts in their given order; an empty list gives an empty array.
QByteArray Concat(std::initializer_list<QByteArray> parts)
{
    QByteArray b;
    for (const QByteArray& p : parts)
        b += p;
    return b;
}

std::vector<ReadCase> ReadCases()
{
    std::vector<ReadCase> cases;
    {
        // Core header: 16-bit sizes, 3-byte colours; offset field 0.
        QByteArray core;
        // Core header fields: size 12, width 2, height 2, planes 1, bit count 1.
        U32(core, 12);
        U16(core, 2);
        U16(core, 2);
        U16(core, 1);
        U16(core, 1);
        QByteArray table;
        // Table entries are blue-green-red triples, so {0,0,255} is red (index 0) and {255,0,0} is
        // blue (index 1).
        Bytes(table, {0, 0, 255, 255, 0, 0});  // red, blue
        // Rows are stored bottom first. Bottom 0x40: pixel 0 has bit 0, so it is red. Top 0x80:
        // pixel 0 is blue and pixel 1 is red.
        cases.push_back({"core 1-bit", Concat({FileHeader(0), core, table, Row({0x40}), Row({0x80})}), 2, 2,
                         qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(255, 0, 0)});
    }
    {
        QByteArray table;
        for (int k = 0; k < 16; ++k)
            Bytes(table, {k * 16, k * 16, k * 16, 0});
        // 0x1F,0x30 holds the nibbles 1, F, 3, so the three pixels are grey 16, 240 and 48.
        cases.push_back({"4-bit", Concat({FileHeader(), InfoHeader(40, 3, 1, 4), table, Row({0x1F, 0x30})}), 3, 1,
                         qRgb(16, 16, 16), qRgb(240, 240, 240), qRgb(16, 16, 16)});
    }
    {
        // Two used colours only; index 5 is beyond the table and reads black.
        QByteArray table;
        Bytes(table, {10, 20, 30, 0, 40, 50, 60, 0});
        // Bottom row is all index 0, giving RGB(30,20,10). Top row is index 1, giving
        // RGB(60,50,40), then index 5.
        cases.push_back({"8-bit short table", Concat({FileHeader(), InfoHeader(40, 3, 2, 8, 0, 0, 2), table,
                                                      Row({0, 0, 0}), Row({1, 5, 0})}),
                         3, 2, qRgb(60, 50, 40), qRgb(0, 0, 0), qRgb(30, 20, 10)});
    }
    {
        QByteArray table;
        // The third entry, blue 0, green 255, red 0, is green, so the literal run's first pixel
        // (index 2) is green.
        Bytes(table, {0, 0, 0, 0, 255, 255, 255, 0, 0, 255, 0, 0});
        // Bottom row: 3 × index 1, end of line; top row: literal 2,0,1 (padded), end of bitmap.
        QByteArray rle;
        Bytes(rle, {3, 1, 0, 0, 0, 3, 2, 0, 1, 0, 0, 1});
        cases.push_back({"RLE8", Concat({FileHeader(), InfoHeader(40, 3, 2, 8, 1, quint32(rle.size()), 3), table, rle}),
                         3, 2, qRgb(0, 255, 0), qRgb(0, 0, 0), qRgb(255, 255, 255)});
    }
    {
        QByteArray table;
        Bytes(table, {0, 0, 0, 0, 255, 255, 255, 0});
        QByteArray rle;
        // 4 pixels alternating 0x10's nibbles, then end of line and end of bitmap. The top row is
        // never written and is expected black.
        Bytes(rle, {4, 0x10, 0, 0, 0, 1});  // bottom row 1,0,1,0
        cases.push_back({"RLE4", Concat({FileHeader(), InfoHeader(40, 4, 2, 4, 2, quint32(rle.size()), 2), table, rle}),
                         4, 2, qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(255, 255, 255)});
    }
    {
        // 16-bit 5-5-5: 0x7C00 pure red, 0x001F pure blue.
        QByteArray row;
        // 0x7C00 sets bits 10–14, the red field of 5-5-5; 0x001F sets the blue field.
        U16(row, 0x7C00);
        U16(row, 0x001F);
        cases.push_back({"16-bit 555", Concat({FileHeader(), InfoHeader(40, 2, 1, 16), row}), 2, 1, qRgb(255, 0, 0),
                         qRgb(0, 0, 255), qRgb(255, 0, 0)});
    }
    {
        // 16-bit 5-6-5 with the masks after a 40-byte header.
        QByteArray masks;
        U32(masks, 0xF800);
        U32(masks, 0x07E0);
        U32(masks, 0x001F);
        QByteArray row;
        U16(row, 0x07E0);
        U16(row, 0xF800);
        // Compression 3 with a 40-byte header: the three 32-bit masks follow the header and come
        // before the pixels.
        cases.push_back({"16-bit 565", Concat({FileHeader(), InfoHeader(40, 2, 1, 16, 3), masks, row}), 2, 1,
                         qRgb(0, 255, 0), qRgb(255, 0, 0), qRgb(0, 255, 0)});
    }
    {
        // Version 4 header: the masks are inside it, the pixels follow directly.
        QByteArray row;
        U16(row, 0x07E0);
        U16(row, 0x001F);
        // With a file offset of 0, the expected pixels show the reader finding them right after
        // the 108-byte header.
        cases.push_back({"V4 bit fields", Concat({FileHeader(0), InfoHeader(108, 2, 1, 16, 3, 4, 0, {0xF800, 0x07E0, 0x001F, 0}), row}),
                         2, 1, qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)});
    }
    {
        // Version 5 header, 32 bits with non-standard masks (R and B swapped),
        // and a gap before the pixels that the offset field points past.
        const quint32 offset = 14 + 124 + 8;
        QByteArray row;
        U32(row, 0x000000FF);  // red
        U32(row, 0x00FF0000);  // blue
        cases.push_back({"V5 swapped masks with gap",
                         Concat({FileHeader(offset), InfoHeader(124, 2, 1, 32, 3, 8, 0, {0xFF, 0xFF00, 0xFF0000, 0}),
                                 QByteArray(8, '\x77'), row}),
                         2, 1, qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 0, 0)});
    }
    {
        // 24-bit top-down.
        cases.push_back({"24-bit top-down", Concat({FileHeader(), InfoHeader(40, 1, -2, 24), Row({1, 2, 3}), Row({4, 5, 6})}),
                         1, 2, qRgb(3, 2, 1), qRgb(3, 2, 1), qRgb(6, 5, 4)});
    }
    return cases;
}

TEST(UDIB, ReadsEveryHeaderVersionAndDepth)
{
    for (const ReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.name);
        const QImage image = UDIB::ReadBitmapFile(c.file);
        ASSERT_EQ(image.size(), QSize(c.width, c.height));
        // Alpha is masked off because the image read back may or may not carry an alpha channel.
        EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, c.topLeft & 0xFFFFFF);
        // One-pixel-wide cases have no second pixel to sample.
        if (c.width > 1) {
            EXPECT_EQ(image.pixel(1, 0) & 0xFFFFFF, c.topSecond & 0xFFFFFF);
        }
        EXPECT_EQ(image.pixel(0, c.height - 1) & 0xFFFFFF, c.bottomLeft & 0xFFFFFF);
    }
}

TEST(UDIB, CoreHeaderBecomesTwoColourTable)
{
    const QByteArray file = ReadCases().front().file;
    const QImage image = UDIB::ReadBitmapFile(file);
    EXPECT_EQ(image.format(), QImage::Format_Mono);
    // The core table's two triples become Qt colour table entries in file order: red, then blue.
    EXPECT_EQ(image.colorTable(), (QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 255)}));
}

TEST(UDIB, RefusesDamagedFiles)
{
    // 2×2 at 24 bits: each row holds 6 colour bytes. chop(1) removes the last byte, leaving the
    // pixels one byte short.
    const QByteArray good = Concat({FileHeader(), InfoHeader(40, 2, 2, 24), Row({1, 2, 3, 4, 5, 6}), Row({1, 2, 3, 4, 5, 6})});
    struct Case {
        const char* name;
        QByteArray file;
    };
    QByteArray truncated = good;
    truncated.chop(1);
    // 0x40000000 table entries of 4 bytes each would be 2^32 bytes, which does not fit in 32 bits.
    QByteArray hugeColours = Concat({FileHeader(), InfoHeader(40, 1, 1, 8, 0, 0, 0x40000000), Row({0})});
    const Case cases[] = {
        {"not BM", QByteArray("XM") + good.mid(2)},
        {"empty", QByteArray()},
        {"only file header", FileHeader()},
        {"truncated pixels", truncated},
        {"header size 20", Concat({FileHeader(), InfoHeader(40, 2, 2, 24).left(20)})},
        {"header larger than file", Concat({FileHeader(), InfoHeader(40, 1, 1, 24).replace(0, 1, "\xF0")})},
        {"bit count 7", Concat({FileHeader(), InfoHeader(40, 1, 1, 7), Row({0})})},
        {"zero width", Concat({FileHeader(), InfoHeader(40, 0, 1, 24), Row({0})})},
        {"huge size", Concat({FileHeader(), InfoHeader(40, 60000, 60000, 8, 1, 2), Row({0, 1})})},
        {"huge colour count", hugeColours},
        {"JPEG compression", Concat({FileHeader(), InfoHeader(40, 1, 1, 24, 4), Row({0})})},
        {"RLE8 with 24 bits", Concat({FileHeader(), InfoHeader(40, 1, 1, 24, 1), Row({0})})},
        {"RLE literal past the end", Concat({FileHeader(), InfoHeader(40, 4, 1, 8, 1, 0, 2), QByteArray(8, '\0'), QByteArray("\0\x09\x01", 3)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file that is accepted is a failure. An exception other than EInvalidGraphic propagates
        // and fails the test as well.
        try {
            UDIB::ReadBitmapFile(c.file);
            ADD_FAILURE() << "accepted";
        } catch (const EInvalidGraphic& e) {
            // The message is compared exactly, character for character.
            EXPECT_EQ(e.message(), QStringLiteral("ビットマップイメージが不正です"));
        }
    }
}

TEST(UDIB, WritesWhatItReads)
{
    QImage mono(9, 3, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    mono.setPixel(8, 2, 1);
    QImage indexed(5, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9)});
    indexed.fill(2);
    indexed.setPixel(4, 1, 0);
    // Transparency survives the round trip (the fuzzer found it lost).
    QImage translucent(2, 3, QImage::Format_ARGB32);
    translucent.fill(qRgba(10, 20, 30, 255));
    translucent.setPixel(0, 0, qRgba(0, 0, 0, 0xE3));
    translucent.setPixel(1, 2, qRgba(200, 100, 50, 0));
    const QImage images[] = {mono, indexed, Pattern(7, 5), Pattern(3, 4, QImage::Format_RGB32), translucent};
    for (const QImage& image : images) {
        SCOPED_TRACE(image.format());
        const QByteArray file = UDIB::WriteBitmapFile(image);
        // An image with alpha gets the 108-byte header, others the 40-byte one. For the 9×3 mono
        // image: 14 + 40 + 4×2 = 62. For the translucent image, which has no table: 14 + 108 =
        // 122.
        const quint32 header = image.hasAlphaChannel() ? 108u : 40u;
        EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 10),
                  14u + header + 4u * static_cast<quint32>(image.colorCount()));
        const QImage back = UDIB::ReadBitmapFile(file);
        EXPECT_EQ(back.format(), image.format());
        EXPECT_EQ(back, image);
    }
}

}  // namespace
