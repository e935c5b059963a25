/*
 * Renders the bundled sample document with the render verb. It checks the output's pixel size
 * against the disc face's true size at each scale or resolution and that the empty faces stay
 * white. It also checks that --outline marks the rim, that PDF output gets a true-size page, and
 * which mistakes exit 2 and which failures exit 1.
 */
#include "tests/TestSupport.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString kSample = TestSupport::BinaryDir() + "/data/sample.vmd";

QString cli()
{
    return TestSupport::BinaryDir() + "/velmora-cli";
}

// The sample's disc face is 117 mm across.
int pixels(double dpi, int scale)
{
    // Scale is a percentage, and 1170 tenths of a millimetre are divided by 25400 tenths per inch.
    // At 96 dpi and scale 100 that gives 11232000 / 25400 = 442.2, rounded up to 443 pixels; at
    // 300 dpi it gives 1382.
    return int(std::ceil(1170 * dpi * scale / 25400.0));
}

// Pixels that are not white: the face's content.
int markedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != qRgb(255, 255, 255);
    return count;
}

}  // namespace

TEST(VerbRender, TheSampleAtEachScaleAndResolution)
{
    ASSERT_TRUE(QFile::exists(kSample));
    const QString dir = TestSupport::OutputDir("render");
    struct Case {
        QStringList options;
        const char* file;
        int size;
    };
    // Each output's format follows its file extension; --sheet and --face pick the face, counting
    // from 0.
    const std::vector<Case> cases{
        {{"--scale", "100"}, "s100.png", pixels(96, 100)},
        {{"--scale", "187"}, "s187.bmp", pixels(96, 187)},
        {{"--scale", "375"}, "s375.jpg", pixels(96, 375)},
        {{"--dpi", "300", "--sheet", "0", "--face", "1"}, "d300.png", pixels(300, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString out = dir + "/" + c.file;
        QFile::remove(out);
        QByteArray stdoutBytes, err;
        ASSERT_EQ(TestSupport::Run(cli(), QStringList{"render", kSample} + c.options + QStringList{"-o", out},
                                   &stdoutBytes, &err),
                  0)
            << err.toStdString();
        const QImage image(out);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(c.size, c.size));
        // The sample's faces carry no objects yet: everything is paper white
        // (a JPEG may wander by a step or two).
        if (QString::fromLatin1(c.file).endsWith(".jpg"))
            EXPECT_GE(qGray(image.pixel(c.size / 2, c.size / 8)), 250);
        else
            EXPECT_EQ(markedPixels(image), 0);
    }

    // With the cut line as a guide the disc's shape shows: marks on its rim,
    // paper inside the ring.
    const QString proof = dir + "/proof.png";
    // The ring needs more marked pixels than twice the diameter, paper white at the centre column
    // an eighth of the way down, and ink on the top edge. At scale 100 those points are (221, 55)
    // and (221, 0).
    ASSERT_EQ(TestSupport::Run(cli(), {"render", kSample, "--scale", "100", "--outline", "-o", proof}), 0);
    const QImage outlined(proof);
    ASSERT_FALSE(outlined.isNull());
    EXPECT_GT(markedPixels(outlined), 2 * pixels(96, 100));
    EXPECT_EQ(outlined.pixel(pixels(96, 100) / 2, pixels(96, 100) / 8), qRgb(255, 255, 255));
    EXPECT_NE(outlined.pixel(pixels(96, 100) / 2, 0), qRgb(255, 255, 255));

    // The second sheet holds the case inserts: 120 mm wide at 96 dpi.
    const QString insert = dir + "/insert.png";
    ASSERT_EQ(TestSupport::Run(cli(), {"render", kSample, "--sheet", "1", "--face", "0", "--scale", "100", "-o", insert}), 0);
    EXPECT_FALSE(QImage(insert).isNull());
}

TEST(VerbRender, APdfPageOfTheFacesTrueSize)
{
    const QString out = TestSupport::OutputDir("render") + "/face.pdf";
    QByteArray err;
    ASSERT_EQ(TestSupport::Run(cli(), {"render", kSample, "--dpi", "150", "-o", out}, nullptr, &err), 0) << err.toStdString();
    EXPECT_TRUE(TestSupport::ReadFile(out).startsWith("%PDF-"));
    // The page-size check runs only where that tool is installed; the PDF signature check always
    // runs.
    if (TestSupport::HaveProgram("pdfinfo")) {
        QByteArray info;
        ASSERT_EQ(TestSupport::Run("pdfinfo", {out}, &info), 0);
        // 117 mm is 331.65 points; page boxes come in whole points.
        EXPECT_TRUE(info.contains("Page size:       332 x 332 pts")) << info.toStdString();
    }
}

TEST(VerbRender, MistakesAndFailures)
{
    const QString out = TestSupport::OutputDir("render") + "/x.png";
    struct Case {
        QStringList args;
        int exitCode;
        const char* message;
    };
    // Option misuse, including a scale other than 100, 187 or 375 or a negative index, exits 2. An
    // unsupported extension, an absent sheet or face, and a missing document exit 1.
    const std::vector<Case> cases{
        {{"render", kSample, "-o", out}, 2, "either --dpi or --scale"},
        {{"render", kSample, "--dpi", "96", "--scale", "100", "-o", out}, 2, "either --dpi or --scale"},
        {{"render", kSample, "--scale", "150", "-o", out}, 2, "100, 187 or 375"},
        {{"render", kSample, "--dpi", "abc", "-o", out}, 2, "not a number"},
        {{"render", kSample, "--scale", "100"}, 2, "no output file"},
        {{"render", "--scale", "100", "-o", out}, 2, "no document"},
        {{"render", kSample, "--scale", "100", "-o", out + ".tiff"}, 1, "png, jpg, bmp, pdf"},
        {{"render", kSample, "--face", "7", "--scale", "100", "-o", out}, 1, "ラベル8がありません"},
        {{"render", kSample, "--sheet", "5", "--scale", "100", "-o", out}, 1, "シート5はありません"},
        {{"render", kSample, "--face", "-5", "--scale", "100", "-o", out}, 2, "--face must be 0 or more"},
        {{"render", kSample, "--sheet", "-1", "--scale", "100", "-o", out}, 2, "--sheet must be 0 or more"},
        {{"render", "/no/such.vmd", "--scale", "100", "-o", out}, 1, "のファイルが見つかりません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QByteArray err;
        EXPECT_EQ(TestSupport::Run(cli(), c.args, nullptr, &err), c.exitCode);
        EXPECT_TRUE(QString::fromUtf8(err).contains(QString::fromUtf8(c.message))) << err.toStdString();
    }
}
