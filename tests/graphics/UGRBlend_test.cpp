/*
 * TGRBlendAlphaMapRatio is driven through Blend, which sets the destination pointer, the
 * rectangles, the source, the 8-bit coverage map and the ratio, then runs Execute and returns the
 * changed image. The cases check the per-channel arithmetic, ratio clamping, clipping of the
 * rectangle against all three bitmaps, and that unusable inputs leave the destination as it was.
 */
#include "graphics/UGRBlend.h"

#include <gtest/gtest.h>

namespace {

QImage Filled(QSize size, QImage::Format format, QRgb colour)
{
    QImage image(size, format);
    image.fill(QColor::fromRgb(colour));
    return image;
}

// An 8-bit greyscale map whose every byte is the given coverage.
QImage Coverage(QSize size, int value)
{
    QImage map(size, QImage::Format_Grayscale8);
    map.fill(uint(value));
    return map;
}

// dest is taken by value, so Dest points at a local copy and the caller's image stays unchanged. A
// null destRect means the whole destination. The source and alpha rectangles share its size,
// starting at their given origins.
QImage Blend(QImage dest, const QImage& source, const QImage& alpha, int ratio, QRect destRect = {},
             QPoint sourceAt = {}, QPoint alphaAt = {})
{
    TGRBlendAlphaMapRatio blender;
    blender.Dest = &dest;
    blender.DestRect = destRect.isNull() ? dest.rect() : destRect;
    blender.Source = source;
    blender.SourceRect = QRect(sourceAt, blender.DestRect.size());
    blender.AlphaMap = alpha;
    blender.AlphaRect = QRect(alphaAt, blender.DestRect.size());
    blender.Ratio = ratio;
    blender.Execute();
    return dest;
}

TEST(GRBlend, RatiosAndCoverage)
{
    const QSize size(4, 3);
    struct Case {
        const char* name;
        QImage::Format format;
        int coverage, ratio;
        QRgb expected;
    };
    // Destination RGB(200, 100, 0), source RGB(0, 100, 255).
    const Case cases[] = {
        {"ratio 0 leaves the destination", QImage::Format_BGR888, 255, 0, qRgb(200, 100, 0)},
        {"ratio 100 with full coverage replaces it", QImage::Format_BGR888, 255, 100, qRgb(0, 100, 255)},
        {"no coverage leaves it", QImage::Format_RGB32, 0, 100, qRgb(200, 100, 0)},
        // α = 128: 200 + 128 × (−200) / 255 = 200 − 100.39 → 100 (toward zero);
        // 0 + 128 × 255 / 255 = 128.
        {"half, truncated toward zero", QImage::Format_BGR888, 128, 100, qRgb(100, 100, 128)},
        // Coverage 255 at 50 % is α 128 (127.5 rounded).
        {"half by ratio", QImage::Format_RGB32, 255, 50, qRgb(100, 100, 128)},
        {"ratios beyond 100 are 100", QImage::Format_RGB32, 255, 250, qRgb(0, 100, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every pixel has the same inputs, so sampling the interior pixel (2,1) stands for all of
        // them. Green is 100 in both images and stays 100 in every case.
        const QImage out = Blend(Filled(size, c.format, qRgb(200, 100, 0)), Filled(size, c.format, qRgb(0, 100, 255)),
                                 Coverage(size, c.coverage), c.ratio);
        EXPECT_EQ(out.pixel(2, 1), c.expected);
    }
}

TEST(GRBlend, RectanglesAreClippedAgainstAllThreeBitmaps)
{
    const QImage dest = Filled(QSize(6, 6), QImage::Format_BGR888, qRgb(0, 0, 0));
    const QImage source = Filled(QSize(3, 3), QImage::Format_BGR888, qRgb(255, 255, 255));
    // The rectangle hangs off the destination's top-left and is larger than
    // the source: only the overlap of all three is blended.
    const QImage out = Blend(dest, source, Coverage(QSize(4, 4), 255), 100, QRect(-1, -1, 4, 4), QPoint(0, 0),
                             QPoint(0, 0));
    int blended = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            blended += out.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_EQ(blended, 4);  // source pixels (1..2, 1..2) on destination (0..1, 0..1)
    EXPECT_EQ(out.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(out.pixel(2, 2), qRgb(0, 0, 0));
}

TEST(GRBlend, MismatchedFormatsOrAnAlphaRectangleOutsideItsMapBlendNothing)
{
    const QImage dest = Filled(QSize(4, 4), QImage::Format_BGR888, qRgb(0, 0, 0));
    const QImage white24 = Filled(QSize(4, 4), QImage::Format_BGR888, qRgb(255, 255, 255));
    const QImage white32 = Filled(QSize(4, 4), QImage::Format_RGB32, qRgb(255, 255, 255));
    // The 24-bit destination and the 32-bit source differ in format, so nothing is blended.
    EXPECT_EQ(Blend(dest, white32, Coverage(QSize(4, 4), 255), 100), dest);
    // The alpha rectangle at (1,0), 4 wide, reaches past the 4-wide map. Unlike the destination
    // case above, the whole blend is skipped rather than clipped.
    EXPECT_EQ(Blend(dest, white24, Coverage(QSize(4, 4), 255), 100, {}, {}, QPoint(1, 0)), dest);
    EXPECT_EQ(Blend(dest, white24, white24, 100), dest);  // the alpha map must be 8-bit
}

}  // namespace
