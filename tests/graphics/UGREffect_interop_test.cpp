// Independent peers for the pixel effects: Python's colorsys for the
// mono-tone colours, vips for the box blur.
#include "graphics/UGREffect.h"

#include "tests/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

// For each reference colour, Python takes its hue and saturation and prints hls_to_rgb at
// lightness i/255 for i = 0..255. int() truncates each channel, and the effect's table must match
// all 256 entries exactly.
TEST(GREffectPeer, MonoToneTableIsColorsysTruncated)
{
    VELMORA_REQUIRE_PEER(QFile::exists(QStringLiteral("/usr/bin/python3")), "python3");
    const TColor references[] = {0x3366CC, clRed, 0x00FF00, 0x808080, 0x102030, 0xF0E0D0, 0x7F00FF, 0x000000};
    for (TColor reference : references) {
        SCOPED_TRACE(reference);
        // TColor keeps red in the low byte, then green, then blue.
        const int r = reference & 0xFF, g = (reference >> 8) & 0xFF, b = (reference >> 16) & 0xFF;
        const QString script = QStringLiteral(
                                   "import colorsys\n"
                                   "h, l, s = colorsys.rgb_to_hls(%1 / 255, %2 / 255, %3 / 255)\n"
                                   "for i in range(256):\n"
                                   "    print(*(int(c * 255) for c in colorsys.hls_to_rgb(h, i / 255, s)))\n")
                                   .arg(r)
                                   .arg(g)
                                   .arg(b);
        QByteArray out, err;
        // The script's exit status must be 0; on failure its stderr is printed.
        ASSERT_EQ(TestSupport::Run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script}, &out, &err), 0) << err.toStdString();
        // trimmed() drops the final newline, so the split gives exactly one line per level.
        const QList<QByteArray> lines = out.trimmed().split('\n');
        ASSERT_EQ(lines.size(), 256);
        const auto table = TGREffectMonoTone::Table(reference);
        for (int i = 0; i < 256; ++i) {
            const QList<QByteArray> rgb = lines[i].split(' ');
            EXPECT_EQ(table[size_t(i)], qRgb(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt())) << i;
        }
    }
}

TEST(GREffectPeer, BoxBlurIsWithinALevelOfVipsConv)
{
    VELMORA_REQUIRE_PEER(HaveProgram(QStringLiteral("vips")), "vips (libvips-tools)");
    QTemporaryDir dir;
    QImage source(61, 47, QImage::Format_BGR888);
    uint32_t seed = 7;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            // A linear congruential sequence makes the picture the same on every run. seed >> 8
            // keeps 24 bits as the pixel colour.
            seed = seed * 1664525 + 1013904223;
            source.setPixel(x, y, seed >> 8);
        }
    const QString in = dir.filePath(QStringLiteral("in.png")), out = dir.filePath(QStringLiteral("out.png")),
                  mask = dir.filePath(QStringLiteral("box.mat"));
    ASSERT_TRUE(source.save(in));
    QFile matrix(mask);
    ASSERT_TRUE(matrix.open(QIODevice::WriteOnly));
    // A 3×3 kernel of ones with scale 9 and offset 0, so each output is the mean of the nine
    // neighbours.
    matrix.write("3 3 9 0\n1 1 1\n1 1 1\n1 1 1\n");
    matrix.close();
    QByteArray err;
    // --precision integer has vips work in integer arithmetic, like the effect under test.
    ASSERT_EQ(TestSupport::Run(QStringLiteral("vips"), {QStringLiteral("conv"), in, out, mask, QStringLiteral("--precision"),
                                           QStringLiteral("integer")},
                  nullptr, &err),
              0)
        << err.toStdString();
    const QImage theirs = QImage(out).convertToFormat(QImage::Format_BGR888);
    TGREffectBlur blur(1);
    blur.Source = source;
    blur.Execute();
    ASSERT_EQ(theirs.size(), blur.Target.size());
    int worst = 0;
    // Every colour byte of each 24-bit row (width × 3) is compared. The largest difference found
    // may be at most one level.
    for (int y = 0; y < theirs.height(); ++y)
        for (int x = 0; x < theirs.width() * 3; ++x)
            worst = std::max(worst, std::abs(theirs.constScanLine(y)[x] - blur.Target.constScanLine(y)[x]));
    EXPECT_LE(worst, 1);
}

}  // namespace
