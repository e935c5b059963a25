/*
 * Tests ResampleBitmap and ResampleRect in nearest, linear and cubic modes: exact copies at equal
 * size, exact one-row results for enlargement, area-averaging reduction and edge modes, clamped
 * cubic overshoot, very tall reductions, the mean kept in two dimensions, unusable input ignored,
 * resampling in place and the destination adopting the source's format. Grey builds 8-bit grey
 * images row by row and Row reads back one scan line's bytes.
 */
#include "graphics/UResample.h"

#include "BitmapFixtures.h"

#include <gtest/gtest.h>

using namespace UResample;

namespace {

QImage Grey(std::initializer_list<std::initializer_list<int>> rows)
{
    const int h = static_cast<int>(rows.size());
    // Width comes from the first row; rows are expected to be equally long.
    const int w = static_cast<int>(rows.begin()->size());
    QImage image(w, h, QImage::Format_Grayscale8);
    int y = 0;
    for (const auto& row : rows) {
        int x = 0;
        for (int v : row)
            image.scanLine(y)[x++] = static_cast<uchar>(v);
        ++y;
    }
    return image;
}

std::vector<int> Row(const QImage& image, int y = 0)
{
    std::vector<int> v;
    // Reads width × depth / 8 bytes, one value per channel byte, leaving out the line's padding.
    for (int x = 0; x < image.width() * image.depth() / 8; ++x)
        v.push_back(image.constScanLine(y)[x]);
    return v;
}

TEST(UResample, SameSizeReproducesTheSource)
{
    for (auto format : {QImage::Format_Grayscale8, QImage::Format_BGR888, QImage::Format_RGB32}) {
        const QImage source = BitmapFixtures::Pattern(9, 7, format);
        // Every format and mode must give back the source exactly when sizes match.
        for (int mode : {rmNearest, rmLinear, rmCubic}) {
            QImage dest(9, 7, format);
            ResampleBitmap(dest, source, mode);
            EXPECT_EQ(dest, source) << format << " mode " << mode;
        }
    }
}

TEST(UResample, OneRowCases)
{
    struct Case {
        const char* name;
        QImage source;
        int width, mode, edge;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"nearest halves take columns 2k+1", Grey({{0, 1, 2, 3, 4, 5}}), 3, rmNearest, emClamp, {1, 3, 5}},
        {"linear enlargement, clamped", Grey({{0, 255}}), 4, rmLinear, emClamp, {0, 0, 128, 255}},
        {"linear enlargement, wrapped", Grey({{0, 255}}), 4, rmLinear, emWrap, {128, 0, 128, 255}},
        {"area average halves", Grey({{0, 255, 255, 255}}), 2, rmLinear, emClamp, {128, 255}},
        {"white stays white at 20:1", Grey({{255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                             255, 255, 255}}),
         1, rmLinear, emClamp, {255}},
        {"area average of a flat row", Grey({{77, 77, 77, 77, 77, 77, 77}}), 3, rmCubic, emClamp, {77, 77, 77}},
        // Catmull-Rom overshoots at a sharp edge; the output is clamped, not wrapped.
        {"cubic edge is clamped", Grey({{0, 0, 255, 255}}), 12, rmCubic, emClamp,
         {0, 0, 0, 0, 0, 30, 127, 224, 255, 255, 255, 255}},
    };
    // Nearest halving lands each output centre on source position 2k + 1 and takes that column.
    // Clamped linear enlargement repeats 0 before the edge, while wrapping blends the last pixel,
    // 255, with the first into 128. Halving 0, 255 averages 127.5, rounded to 128.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage dest(c.width, 1, QImage::Format_Grayscale8);
        ResampleRect(dest, c.source, c.source.rect(), c.edge, c.mode);
        EXPECT_EQ(Row(dest), c.expected);
    }
}

TEST(UResample, CubicOvershootIsClampedBothWays)
{
    const QImage source = Grey({{0, 0, 255, 255}});
    QImage dest(40, 1, QImage::Format_Grayscale8);
    ResampleBitmap(dest, source, rmCubic);
    const std::vector<int> row = Row(dest);
    // A wrapped overshoot would show as a drop, such as 255 followed by a small value.
    for (size_t i = 1; i < row.size(); ++i)
        EXPECT_GE(row[i], row[i - 1]) << "an overshoot wrapped around at " << i;
}

TEST(UResample, EdgeModeOneReadsBeyondTheRectangle)
{
    const QImage source = Grey({{10, 10, 10, 10}, {10, 200, 200, 10}, {10, 10, 10, 10}});
    const QRect inner(1, 1, 2, 1);
    QImage clamped(4, 2, QImage::Format_Grayscale8), bitmap(4, 2, QImage::Format_Grayscale8);
    ResampleRect(clamped, source, inner, emClamp, rmLinear);
    ResampleRect(bitmap, source, inner, emBitmap, rmLinear);
    // emClamp reads only the 2 × 1 rectangle, so every output is 200.
    EXPECT_EQ(Row(clamped), (std::vector<int>{200, 200, 200, 200}));
    // Row -1 and column -1 come from the bitmap (10), so the darker
    // neighbours blend into the first row and column.
    EXPECT_EQ(Row(bitmap, 0), (std::vector<int>{58, 105, 105, 105}));
    // The corner mixes a quarter of 200 with three quarters of 10, 57.5, rounded to 58; the edge
    // cells are half and half, 105.
    EXPECT_EQ(Row(bitmap, 1), (std::vector<int>{105, 200, 200, 200}));
}

TEST(UResample, TallReductionNeeds64Bits)
{
    // 40 000 rows summed at weight 256 exceed 32 bits; and the reciprocal of
    // so strong a reduction needs more than 16 fractional bits.
    QImage source(2, 40000, QImage::Format_Grayscale8);
    source.fill(255);
    // One output row and three must both bring 40 000 white rows back to exactly 255.
    for (int h : {1, 3}) {
        QImage dest(2, h, QImage::Format_Grayscale8);
        ResampleBitmap(dest, source, rmLinear);
        for (int y = 0; y < h; ++y)
            EXPECT_EQ(Row(dest, y), (std::vector<int>{255, 255})) << h;
    }
}

TEST(UResample, TwoDimensionalEnlargementAndReduction)
{
    const QImage source = BitmapFixtures::Pattern(40, 30, QImage::Format_BGR888);
    QImage up(97, 71, QImage::Format_BGR888), down(13, 7, QImage::Format_BGR888);
    ResampleBitmap(up, source, rmCubic);
    ResampleBitmap(down, source, rmLinear);
    EXPECT_EQ(up.format(), QImage::Format_BGR888);
    // Reduction averages: the mean of the picture is kept within rounding.
    auto mean = [](const QImage& image) {
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() * 3; ++x)
                sum += image.constScanLine(y)[x];
        return sum / (image.width() * image.height() * 3);
    };
    // The mean over every byte must stay within 3 levels of the source's.
    EXPECT_NEAR(mean(down), mean(source), 3.0);
    EXPECT_NEAR(mean(up), mean(source), 3.0);
}

TEST(UResample, LeavesTheDestinationAloneForUnusableInput)
{
    QImage mono(8, 8, QImage::Format_Mono);
    mono.fill(1);
    const QImage grey = Grey({{1, 2}, {3, 4}});
    struct Case {
        const char* name;
        QImage source;
        QRect rect;
    };
    const Case cases[] = {
        {"rectangle reaching outside", grey, QRect(1, 0, 2, 2)},
        {"1-bit source", mono, mono.rect()},
        {"empty source", QImage(), QRect(0, 0, 1, 1)},
        {"empty rectangle", grey, QRect(0, 0, 0, 2)},
    };
    // dest is filled with a marker colour and must come back unchanged for a rectangle reaching
    // column 2 of a 2-wide image, a 1-bit source, an empty source and a zero-width rectangle.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage dest(3, 3, QImage::Format_RGB32);
        dest.fill(0xFF123456);
        const QImage before = dest;
        ResampleRect(dest, c.source, c.rect, emClamp, rmLinear);
        EXPECT_EQ(dest, before);
    }
}

TEST(UResample, SourceMayBeTheDestination)
{
    // Enlarging a quarter of a bitmap onto itself: rows written early must not
    // be read back as source rows.
    const QImage original = Grey({{10, 20, 30, 40}, {50, 60, 70, 80}, {90, 100, 110, 120}, {130, 140, 150, 160}});
    for (int mode : {rmNearest, rmLinear, rmCubic}) {
        QImage expected(4, 4, QImage::Format_Grayscale8);
        // The expected result reads the untouched original into a separate image; the in-place
        // call must match it in every mode.
        ResampleRect(expected, original, QRect(0, 0, 2, 2), emClamp, mode);
        QImage image = original.copy();
        ResampleRect(image, image, QRect(0, 0, 2, 2), emClamp, mode);
        EXPECT_EQ(image, expected) << mode;
    }
}

TEST(UResample, DestinationTakesTheSourceFormat)
{
    QImage source(4, 4, QImage::Format_Indexed8);
    source.setColorTable({qRgb(1, 1, 1), qRgb(2, 2, 2)});
    source.fill(1);
    QImage dest(2, 2, QImage::Format_RGB32);
    // The RGB32 destination becomes Indexed8 with the source's colour table, and nearest sampling
    // keeps index 1.
    ResampleBitmap(dest, source, rmNearest);
    EXPECT_EQ(dest.format(), QImage::Format_Indexed8);
    EXPECT_EQ(dest.colorTable(), source.colorTable());
    EXPECT_EQ(dest.pixelIndex(1, 1), 1);
}

}  // namespace
