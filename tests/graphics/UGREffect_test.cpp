/*
 * Unit tests for the UGREffect pixel effects on small hand-made images: brightness/contrast and
 * mono-tone lookup tables, the box blur's edge repetition and rounding, unsharp masking, colour
 * replacement, leaving unsupported formats alone, and progress reporting through
 * TPhasedProgressBase. Grey builds 24-bit grey images from nested value lists, and Values reads
 * the red channel back. Apply takes the effect by value, sets Source and SourceRect, calls Execute
 * and returns Target.
 */
#include "graphics/UGREffect.h"

#include "BitmapFixtures.h"
#include "graphics/UPhasedProgress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A one-channel picture as 24-bit grey pixels.
QImage Grey(std::initializer_list<std::initializer_list<int>> rows)
{
    // The width is taken from the first row.
    const int h = int(rows.size()), w = int(rows.begin()->size());
    QImage image(w, h, QImage::Format_BGR888);
    int y = 0;
    for (const auto& row : rows) {
        int x = 0;
        for (int v : row)
            image.setPixel(x++, y, qRgb(v, v, v));
        ++y;
    }
    return image;
}

std::vector<std::vector<int>> Values(const QImage& image)
{
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < image.height(); ++y) {
        rows.emplace_back();
        for (int x = 0; x < image.width(); ++x)
            rows.back().push_back(qRed(image.pixel(x, y)));
    }
    return rows;
}

template <class Effect>
QImage Apply(Effect effect, const QImage& source, QRect rect = {})
{
    effect.Source = source;
    // The default null rectangle processes the whole source, as the full-image blur cases show.
    effect.SourceRect = rect;
    effect.Execute();
    return effect.Target;
}

TEST(GREffect, BrightnessAndContrastLevels)
{
    struct Case {
        const char* name;
        int brightness, contrast;
        std::vector<std::pair<int, int>> levels;  // input, output
    };
    // Brightness 20 adds 51 levels, 20 % of 255: 100 becomes 151 and 220 stops at 255. The
    // contrast-50 levels fit a middle of 127.5: 100 gives 127.5 + 2 × (100 − 127.5) = 72.5, which
    // becomes 73.
    const Case cases[] = {
        {"nothing changes nothing", 0, 0, {{0, 0}, {1, 1}, {127, 127}, {128, 128}, {254, 254}, {255, 255}}},
        {"full contrast is a step at the middle", 0, 100, {{0, 0}, {127, 0}, {128, 255}, {255, 255}}},
        {"no contrast is middle grey", 0, -100, {{0, 128}, {255, 128}}},
        {"half contrast doubles the distance from the middle", 0, 50, {{64, 1}, {100, 73}, {192, 255}}},
        {"brightness adds", 20, 0, {{0, 51}, {100, 151}, {220, 255}}},
        {"darkness below -100 stops at black", -500, 0, {{255, 0}}},
        {"contrast beyond 100 is 100", 0, 400, {{127, 0}, {128, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto table = TGREffectBrightnessContrast::Table(c.brightness, c.contrast);
        for (auto [in, out] : c.levels)
            EXPECT_EQ(table[size_t(in)], out) << in;
    }
}

TEST(GREffect, BoxBlurCases)
{
    struct Case {
        const char* name;
        QImage source;
        int repeat;
        std::vector<std::vector<int>> expected;
    };
    // Two passes: the first gives 0,30,30,30,0, and the second averages again, so position 0 is
    // (0+0+30)/3 = 10 and position 1 is (0+30+30)/3 = 20.
    const Case cases[] = {
        {"a single pixel blurs to itself", Grey({{77}}), 3, {{77}}},
        // A column one pixel wide still blurs down its length.
        {"a one-pixel-wide column blurs along it", Grey({{0}, {90}, {0}}), 1, {{30}, {30}, {30}}},
        // Edge pixels count twice: (2 × 0 + 90) / 3 rounded.
        {"a row repeats its edges", Grey({{0, 90, 0, 0}}), 1, {{30, 30, 30, 0}}},
        // (2 × sum + 9) div 18: the corner counts four times (52 / 9 = 5.8 → 6),
        // its neighbours twice (26 / 9 = 2.9 → 3), the centre once (1.4 → 1).
        {"rounding to the nearest level", Grey({{13, 0, 0}, {0, 0, 0}, {0, 0, 0}}), 1,
         {{6, 3, 0}, {3, 1, 0}, {0, 0, 0}}},
        {"two passes spread further", Grey({{0, 0, 90, 0, 0}}), 2, {{10, 20, 30, 20, 10}}},
        {"no pass copies", Grey({{1, 2}, {3, 4}}), 0, {{1, 2}, {3, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Values(Apply(TGREffectBlur(c.repeat), c.source)), c.expected);
    }
}

TEST(GREffect, BlurOfARectangleMakesATargetOfItsSize)
{
    const QImage source = BitmapFixtures::Pattern(20, 10, QImage::Format_RGB32);
    const QImage part = Apply(TGREffectBlur(2), source, QRect(3, 2, 9, 5));
    const QImage whole = Apply(TGREffectBlur(2), source.copy(3, 2, 9, 5));
    EXPECT_EQ(part.size(), QSize(9, 5));
    EXPECT_EQ(part.format(), QImage::Format_RGB32);
    // Blurring the rectangle equals blurring a copy of it, so pixels outside the rectangle never
    // contribute; its edges are repeated instead.
    EXPECT_EQ(part, whole);
    // Padding bytes of 32-bit pixels stay what they were.
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            EXPECT_EQ(qAlpha(part.pixel(x, y)), 255);
}

TEST(GREffect, UnsharpMaskSharpensAndNegativeBlurCountsAreItsStrength)
{
    const QImage edge = Grey({{50, 50, 150, 150}});
    // Blurred: 50, 83, 117, 150; then 2 × source − blurred.
    EXPECT_EQ(Values(Apply(TGREffectUnsharpMask(1.0), edge)), (std::vector<std::vector<int>>{{50, 17, 183, 150}}));
    const QImage hard = Grey({{0, 0, 255, 255}});
    // On a hard edge the results clamp: 2×0 minus a positive blur stops at 0.
    EXPECT_EQ(Values(Apply(TGREffectUnsharpMask(2.0), hard)), (std::vector<std::vector<int>>{{0, 0, 255, 255}}));
    // Strength 0 blurs nothing, so nothing changes.
    EXPECT_EQ(Apply(TGREffectUnsharpMask(0.2), edge), edge);
}

TEST(GREffect, ColourChangeComparesTheColourBytesOnly)
{
    for (QImage::Format format : {QImage::Format_BGR888, QImage::Format_RGB32}) {
        QImage source(3, 1, format);
        source.setPixel(0, 0, qRgb(10, 20, 30));
        source.setPixel(1, 0, qRgb(10, 20, 31));
        source.setPixel(2, 0, qRgb(10, 20, 30));
        // From RGB(10, 20, 30) to RGB(1, 2, 3): stored colours are $00BBGGRR.
        const QImage out = Apply(TGREffectColorChange(0x1E140A, 0x030201), source);
        EXPECT_EQ(out.pixel(0, 0), qRgb(1, 2, 3)) << format;
        EXPECT_EQ(out.pixel(1, 0), qRgb(10, 20, 31)) << format;
        EXPECT_EQ(out.pixel(2, 0), qRgb(1, 2, 3)) << format;
        // A colour that does not occur changes nothing.
        EXPECT_EQ(Apply(TGREffectColorChange(0x123456, 0), source), source) << format;
    }
}

TEST(GREffect, MonoToneTintsByLuminance)
{
    // Grey keeps greys: each luminance becomes that grey level.
    const auto grey = TGREffectMonoTone::Table(0x808080);
    for (int i : {0, 1, 100, 254, 255})
        EXPECT_EQ(grey[size_t(i)], qRgb(i, i, i)) << i;
    // A pure red tint: black, full red at the middle, white at the top.
    const auto red = TGREffectMonoTone::Table(clRed);
    EXPECT_EQ(red[0], qRgb(0, 0, 0));
    EXPECT_EQ(red[255], qRgb(255, 255, 255));
    EXPECT_EQ(qRed(red[128]), 255);
    EXPECT_LE(qGreen(red[128]), 1);

    QImage source(2, 1, QImage::Format_BGR888);
    source.setPixel(0, 0, qRgb(255, 255, 255));
    // White has luminance 255, so it maps to the table's last entry.
    source.setPixel(1, 0, qRgb(0, 0, 255));  // luminance (29 × 255) >> 8 = 28
    const QImage out = Apply(TGREffectMonoTone(clRed), source);
    EXPECT_EQ(out.pixel(0, 0), red[255]);
    EXPECT_EQ(out.pixel(1, 0), red[28]);
}

TEST(GREffect, OtherPixelFormatsAreLeftAlone)
{
    const QImage grey8 = BitmapFixtures::Pattern(4, 4, QImage::Format_Grayscale8);
    TGREffectBlur blur(1);
    blur.Source = grey8;
    blur.Execute();
    EXPECT_TRUE(blur.Target.isNull());
}

TEST(GREffect, ProgressAdvancesEvery64Rows)
{
    TPhasedProgressBase progress;
    std::vector<int> seen;
    progress.OnProgress = [&](int p) { seen.push_back(p); };
    TGREffectBrightnessContrast effect(10, 0);
    effect.Source = QImage(8, 200, QImage::Format_BGR888);
    effect.Source.fill(Qt::gray);
    effect.Progress = &progress;
    // Execute steps the progress object while it processes the rows.
    effect.Execute();
    // 200 rows: a phase of 4 steps, stepped at rows 64, 128 and 192.
    EXPECT_EQ(seen, (std::vector<int>{2500, 5000, 7500, 10000}));
    EXPECT_EQ(progress.Depth(), 0);
}

TEST(PhasedProgress, NestedPhasesFillTheirParentsShare)
{
    TPhasedProgressBase progress;
    progress.BeginPhase(0, 4);
    progress.Step();
    EXPECT_EQ(progress.Position(), 2500);
    // The nested 2-step phase fills the parent's current step of 2500, so one nested step adds
    // 1250: 2500 + 1250 = 3750.
    progress.BeginPhase(0, 2);
    progress.Step();
    EXPECT_EQ(progress.Position(), 3750);
    progress.EndPhase();  // completes the parent's step
    EXPECT_EQ(progress.Position(), 5000);
    progress.EndPhase();
    EXPECT_EQ(progress.Position(), 10000);
}

}  // namespace
