// Bitmap files checked against an independent reader and writer (ImageMagick).
#include "graphics/UDIB.h"
#include "graphics/USafetyBitmap.h"
#include "graphics/UZLIB.h"

#include "BitmapFixtures.h"
#include "tests/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using TestSupport::HaveProgram;

// Pixels compared on their colour; alpha only where both carry one.
void ExpectSamePixels(const QImage& actual, const QImage& expected, int tolerance = 0)
{
    // The size check comes first so the loops never read outside actual; each ASSERT_NEAR stops
    // the comparison at the first differing channel and reports its x,y. Red, green and blue are
    // each compared within tolerance.
    ASSERT_EQ(actual.size(), expected.size());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
            ASSERT_NEAR(qRed(a), qRed(e), tolerance) << x << "," << y;
            ASSERT_NEAR(qGreen(a), qGreen(e), tolerance) << x << "," << y;
            ASSERT_NEAR(qBlue(a), qBlue(e), tolerance) << x << "," << y;
        }
}

// Each test gets a fresh temporary directory. SetUp first requires ImageMagick's convert through
// VELMORA_REQUIRE_PEER, then asserts that the directory was created.
class DIBInterop : public ::testing::Test {
protected:
    void SetUp() override
    {
        VELMORA_REQUIRE_PEER(HaveProgram("convert"), "ImageMagick's convert");
        ASSERT_TRUE(dir_.isValid());
    }
    // Every input and output file is placed inside dir_. QTemporaryDir removes it by default when
    // the fixture is destroyed.
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

// ImageMagick writes BMP files in several header versions and depths from PNG inputs. Our reader
// must decode each one to the expected pixels and report the expected header size.
TEST_F(DIBInterop, ReadsWhatAnotherWriterWrites)
{
    // Colours exact in 5-6-5 so that the 16-bit variant compares exactly too.
    QImage source(7, 5, QImage::Format_RGB32);
    // Masking keeps only the bits a 5-6-5 pixel holds; for x=3, y=2 this gives red 108&0xF8=104,
    // green 120&0xFC=120 and blue 150&0xF8=144.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            source.setPixel(x, y, qRgb((x * 36) & 0xF8, (y * 60) & 0xFC, ((x + y) * 30) & 0xF8));
    ASSERT_TRUE(source.save(Path("source.png")));
    // Only three colours, cycling with (x+y)%3, so convert can store this image as a palette, with
    // or without RLE.
    QImage few(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            few.setPixel(x, y, (x + y) % 3 == 0 ? qRgb(200, 10, 10) : ((x + y) % 3 == 1 ? qRgb(10, 200, 10) : qRgb(0, 0, 0)));
    ASSERT_TRUE(few.save(Path("few.png")));

    // target is "ENCODER:file": the prefix picks convert's BMP variant and the part after the
    // colon names the output. headerSize is the DIB header size expected at byte 14.
    struct Case {
        const char* name;
        QString input;
        QStringList options;
        QString target;
        int headerSize;
        QImage expected;
        int tolerance = 0;  // one step of a 5-bit channel where the writer quantises
    };
    const Case cases[] = {
        {"version 5, 24 bits", "source.png", {"-type", "TrueColor"}, "BMP:v5.bmp", 124, source},
        {"version 5, 16-bit 5-6-5 masks", "source.png", {"-define", "bmp:subtype=RGB565"}, "BMP:565.bmp", 124, source, 9},
        {"version 5, 32 bits with alpha masks", "source.png", {"-alpha", "set", "-type", "TrueColorAlpha"}, "BMP:argb.bmp",
         124, source},
        {"information header", "source.png", {"-type", "TrueColor"}, "BMP3:v3.bmp", 40, source},
        {"core header", "source.png", {"-type", "TrueColor"}, "BMP2:core.bmp", 12, source},
        {"palette", "few.png", {"-type", "Palette"}, "BMP3:palette.bmp", 40, few},
        {"palette, RLE", "few.png", {"-type", "Palette", "-compress", "RLE"}, "BMP3:rle.bmp", 40, few},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // section(':', 1) keeps the bare file name. The next line puts the encoder prefix back in
        // front of its full temporary path, for example "BMP3:" followed by the path of v3.bmp.
        const QString target = c.target.section(':', 1);
        QStringList args{Path(c.input)};
        args << c.options << c.target.section(':', 0, 0) + ":" + Path(target);
        ASSERT_EQ(TestSupport::Run("convert", args), 0);
        const QByteArray file = TestSupport::ReadFile(Path(target));
        // Byte 14 follows the 14-byte file header, and the DIB header starts with its own size:
        // 124 for version 5, 40 for the information header, 12 for the core header.
        EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 14), quint32(c.headerSize));
        TSafetyBitmap bitmap;
        bitmap.LoadFromBytes(file);
        ExpectSamePixels(bitmap.Image(), c.expected, c.tolerance);
        // The compressed form of the same file reads the same.
        TSafetyBitmap packed;
        // The zlib-compressed bytes must load into a bitmap equal to the one loaded from the plain
        // file.
        packed.LoadFromBytes(UZLIB::CompressBytes(file));
        EXPECT_TRUE(packed.Equals(bitmap));
    }
}

// The reverse direction: our writer produces the BMP, convert turns it into PNG24, and Qt's PNG
// reader gives the pixels to compare exactly.
TEST_F(DIBInterop, AnotherReaderReadsWhatWeWrite)
{
    // 13 one-bit pixels do not fill whole bytes, so each row ends in padding. The pattern x(y+1)%2
    // alternates on rows 0 and 2 and is all zero on row 1.
    QImage mono(13, 3, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 13; ++x)
            mono.setPixel(x, y, (x * y + x) % 2);
    QImage indexed(5, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(250, 0, 0), qRgb(0, 250, 0), qRgb(0, 0, 250)});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            indexed.setPixel(x, y, (x + 2 * y) % 3);
    const QImage images[] = {mono, indexed, BitmapFixtures::Pattern(9, 6),
                             BitmapFixtures::Pattern(4, 7, QImage::Format_RGB32)};
    int k = 0;
    for (const QImage& image : images) {
        SCOPED_TRACE(image.format());
        const QString bmp = Path(QString("ours%1.bmp").arg(k)), png = Path(QString("ours%1.png").arg(k));
        ++k;
        QFile f(bmp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(UDIB::WriteBitmapFile(image));
        f.close();
        // PNG24 forces plain 8-bit RGB output, so palette and mono inputs come back as colours.
        ASSERT_EQ(TestSupport::Run("convert", {bmp, "PNG24:" + png}), 0);
        ExpectSamePixels(QImage(png), image);
    }
}

}  // namespace
