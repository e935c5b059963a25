#include "graphics/UTextureMap.h"

#include "BitmapFixtures.h"
#include "graphics/UBitmapTransform.h"
#include "graphics/UPictureEx.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A picture whose every pixel is different.
QImage Numbered(int w, int h, QImage::Format format = QImage::Format_BGR888)
{
    QImage image(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 20 + 1, y * 20 + 1, 7));
    return image;
}

TEST(TextureMap, NoTurnReproducesThePicture)
{
    for (QImage::Format format : {QImage::Format_BGR888, QImage::Format_RGB32, QImage::Format_RGB16}) {
        const QImage source = Numbered(10, 10, format);
        QImage dest;
        RotatePicture(source, dest, 0, qRgb(255, 0, 255), QSize(10, 10));
        EXPECT_EQ(dest.format(), format);
        EXPECT_EQ(dest, source) << format;
    }
    const QImage grey = BitmapFixtures::Pattern(10, 10, QImage::Format_Grayscale8);
    QImage dest;
    RotatePicture(grey, dest, 0, qRgb(255, 255, 255), QSize(10, 10));
    EXPECT_EQ(dest, grey);
}

// Quarter turns by texture mapping land every pixel where the bitmap
// transforms put it; the mapping adds no background inside.
TEST(TextureMap, QuarterTurnsAgreeWithTheBitmapTransform)
{
    const QImage source = Numbered(7, 4);
    TPictureEx picture;
    picture.SetGraphic(std::make_unique<TSafetyBitmap>(source));
    const QRgb background = qRgb(255, 0, 255);
    const int rotations[] = {0, 1, 2, 3};
    for (int quarter : rotations) {
        SCOPED_TRACE(quarter);
        QImage turned;
        RotatePicture(source, turned, 90 * quarter, background, source.size());
        TSafetyBitmap expected;
        // The mapper turns clockwise; the transform's rotation 1 is clockwise too.
        TransformPicture(expected, picture, quarter, 0);
        ASSERT_EQ(turned.size(), expected.Image().size());
        for (int y = 0; y < turned.height(); ++y)
            for (int x = 0; x < turned.width(); ++x) {
                EXPECT_NE(turned.pixel(x, y), background) << x << "," << y;
                EXPECT_EQ(turned.pixel(x, y), expected.Image().pixel(x, y)) << x << "," << y;
            }
    }
}

TEST(TextureMap, AQuadrilateralIsPaintedInsideItsBoundingBox)
{
    const QImage source = Numbered(8, 8);
    QImage dest;
    TRect placement;
    const QRgb bg = qRgb(0, 0, 0);
    MapRectToQuad(dest, source, source.rect(), QPoint(14, 10), QPoint(30, 12), QPoint(28, 30), QPoint(10, 26), bg,
                  &placement);
    EXPECT_EQ(placement, TRect(10, 10, 30, 30));
    EXPECT_EQ(dest.size(), QSize(20, 20));
    // The corners of the box lie outside the quadrilateral; its middle shows
    // the picture's middle.
    EXPECT_EQ(dest.pixel(0, 0), bg);
    EXPECT_EQ(dest.pixel(19, 19), bg);
    EXPECT_NE(dest.pixel(10, 10), bg);
    EXPECT_EQ(dest.save(TestSupport::OutputDir("texture-map") + "/quad.png"), true);
}

TEST(TextureMap, DegenerateAndUnsupportedSources)
{
    const QImage source = Numbered(8, 8);
    const QRgb bg = qRgb(9, 9, 9);
    QImage dest;
    // Four points on a line enclose nothing: only the background shows.
    MapRectToQuad(dest, source, source.rect(), QPoint(0, 0), QPoint(10, 10), QPoint(20, 20), QPoint(30, 30), bg);
    ASSERT_EQ(dest.size(), QSize(30, 30));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(dest.pixel(x, y), bg) << x << "," << y;

    // A 1-bit source, or an empty one, leaves the destination as it was.
    QImage mono(8, 8, QImage::Format_Mono);
    mono.fill(1);
    const QImage before = Numbered(3, 3);
    for (const QImage& unusable : {mono, QImage()}) {
        dest = before;
        MapRectToQuad(dest, unusable, QRect(0, 0, 8, 8), QPoint(0, 0), QPoint(8, 0), QPoint(8, 8), QPoint(0, 8), bg);
        EXPECT_EQ(dest, before);
    }
}

// Two quadrilaterals sharing an edge that passes through pixel centres
// (from (3, 0) to (9, 6): x = y + 3.5 on row y, a centre on every row)
// paint every pixel of the union exactly once.
TEST(TextureMap, QuadsSharingAnEdgePaintEachPixelOnce)
{
    std::vector<int> hits(12 * 6, 0);
    const TSpanProc count = [&](int y, int first, const double*, const double*, int last) {
        for (int x = first; x <= last; ++x)
            ++hits[size_t(y * 12 + x)];
    };
    auto quad = [&](std::initializer_list<QPointF> points) {
        std::vector<TScanVertex> v;
        for (QPointF p : points)
            v.push_back(TScanVertex{p.x(), p.y(), {0, 0, 0}});
        ScanConvexPolygon(v.data(), int(v.size()) - 1, 0, count, QRect(0, 0, 12, 6));
    };
    quad({{0, 0}, {3, 0}, {9, 6}, {0, 6}});    // left of the edge
    quad({{3, 0}, {12, 0}, {12, 6}, {9, 6}});  // right of it
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(hits[size_t(y * 12 + x)], 1) << x << "," << y;
}

// Mapping part of a picture reads that part only: coordinates that the
// interpolation leaves a hair outside the rectangle, above or below as well
// as left or right, read its edge pixels, never the rows and columns beside it.
TEST(TextureMap, OnlyTheSourceRectangleIsRead)
{
    QImage source(12, 12, QImage::Format_RGB32);
    source.fill(Qt::red);
    const QRect inner(3, 4, 5, 3);
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            source.setPixel(x, y, qRgb(0, 40 * (x - 2), 40 * (y - 3)));
    uint32_t seed = 99;
    auto next = [&](int range) {
        seed = seed * 1664525 + 1013904223;
        return int(seed >> 8) % range;
    };
    for (int n = 0; n < 300; ++n) {
        // Quadrilaterals of every shape and turn around a centre.
        const QPoint c(40, 40);
        const QPoint tl = c + QPoint(-5 - next(30), -5 - next(30)), tr = c + QPoint(5 + next(30), -5 - next(30)),
                     br = c + QPoint(5 + next(30), 5 + next(30)), bl = c + QPoint(-5 - next(30), 5 + next(30));
        QImage dest;
        MapRectToQuad(dest, source, inner, tl, tr, br, bl, qRgb(255, 255, 255));
        for (int y = 0; y < dest.height(); ++y)
            for (int x = 0; x < dest.width(); ++x)
                ASSERT_NE(dest.pixel(x, y), qRgb(255, 0, 0)) << n << ": " << x << "," << y;
    }
}

TEST(TextureMap, ScanConversionInterpolatesAttributesAtPixelCentres)
{
    // A rectangle 4 wide, 2 high, attribute 0 = x, attribute 1 = y.
    const TScanVertex v[4] = {{0, 0, {0, 0, 0}}, {4, 0, {4, 0, 0}}, {4, 2, {4, 2, 0}}, {0, 2, {0, 2, 0}}};
    std::vector<std::vector<double>> spans;
    ScanConvexPolygon(v, 3, svAttr0 | svAttr1,
                      [&](int y, int first, const double* steps, const double* values, int last) {
                          spans.push_back({double(y), double(first), double(last), values[0], values[1], steps[0]});
                      },
                      QRect(0, 0, 100, 100));
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0], (std::vector<double>{0, 0, 3, 0.5, 0.5, 1}));
    EXPECT_EQ(spans[1], (std::vector<double>{1, 0, 3, 0.5, 1.5, 1}));
    // Fewer than three vertices and vertices out of reach are nothing.
    spans.clear();
    ScanConvexPolygon(v, 1, 0, [&](int, int, const double*, const double*, int) { spans.push_back({}); },
                      QRect(0, 0, 100, 100));
    const TScanVertex far[3] = {{0, 1e300, {}}, {1e300, 1e300, {}}, {0, std::numeric_limits<double>::infinity(), {}}};
    ScanConvexPolygon(far, 2, 0, [&](int, int, const double*, const double*, int) { spans.push_back({}); },
                      QRect(0, 0, 100, 100));
    EXPECT_TRUE(spans.empty());
}

TEST(TextureMap, MaskedPicturesKeepTheirTransparencyWhenTurned)
{
    QImage image(10, 10, QImage::Format_BGR888);
    image.fill(Qt::red);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixel(x, y, qRgb(0, 255, 0));  // the transparent colour, top half
    TSafetyBitmap source(image);
    source.SetTransparentColor(qRgb(0, 255, 0));
    source.SetTransparent(true);
    TSafetyBitmap turned;
    RotateMaskedPicture(source, turned, 90, QSize(10, 10));
    ASSERT_TRUE(turned.Transparent());
    const QImage shown = turned.ToImage();
    // Turned clockwise, the top half is now the right half.
    EXPECT_EQ(qAlpha(shown.pixel(8, 5)), 0);
    EXPECT_EQ(shown.pixel(1, 5), qRgb(255, 0, 0));
    // Turned by 30 degrees, the corners the turn leaves are transparent too.
    RotateMaskedPicture(source, turned, 30, QSize(10, 10));
    EXPECT_EQ(qAlpha(turned.ToImage().pixel(0, 0)), 0);
}

}  // namespace
