/*
 * Checks the geometry helpers: TRotator turns points clockwise about a centre, rounding halves
 * away from zero and saturating 32-bit results, and RotatedBounds gives the box of a turned
 * rectangle. TStroke holds point lists tagged with platform point types; the tests check its
 * layouts for rectangles, ellipses and rounded rectangles. Further tests compare a filled
 * ellipse's area with pi·a·b, check that Subdivide splits only long straight segments, and that
 * flattening a Bézier ends exactly on its end point.
 */
#include "objects/URotator.h"
#include "objects/UStroke.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Rotator, PointsTurnClockwiseAndRoundHalfAway)
{
    struct Case { int angle; QPoint in, out; };
    const Case cases[] = {
        {0, {10, 0}, {10, 0}},
        {90, {10, 0}, {0, 10}},      // clockwise on screen: right turns to down
        {180, {10, 3}, {-10, -3}},
        {270, {10, 0}, {0, -10}},
        {-90, {10, 0}, {0, -10}},
        {45, {10, 0}, {7, 7}},       // 7.07
        {359, {1000, 0}, {1000, -17}},  // -17.45 rounds away from zero
        {30, {3, 0}, {3, 2}},        // (2.598, 1.5): 1.5 rounds up
        {30, {-3, 0}, {-3, -2}},     // (-2.598, -1.5): -1.5 rounds down
    };
    for (const auto& c : cases)
        EXPECT_EQ(TRotator(c.angle, QPoint(0, 0)).Rotated(c.in), c.out) << c.angle;
    // Turning (200, 50) by 90 about (100, 50) turns the offset (100, 0) into (0, 100), giving
    // (100, 150).
    EXPECT_EQ(TRotator(90, QPoint(100, 50)).Rotated(QPoint(200, 50)), QPoint(100, 150));

    // Points and centres from files may lie anywhere in 32 bits: the
    // arithmetic is wide and the result saturates.
    const int32_t lo = INT32_MIN, hi = INT32_MAX;
    // (lo, lo) turned 180 about (hi, hi) lands near 3 · 2^31, far above INT32_MAX, so both
    // coordinates clamp to hi.
    EXPECT_EQ(TRotator(180, QPoint(hi, hi)).Rotated(QPoint(lo, lo)), QPoint(hi, hi));
    // The x offset hi - lo, about 2^32, turns into y and saturates to hi, while x stays at the
    // centre's lo.
    EXPECT_EQ(TRotator(90, QPoint(lo, 0)).Rotated(QPoint(hi, 0)), QPoint(lo, hi));
    // Negating INT32_MIN needs 2^31, one past INT32_MAX, so the wide result saturates to hi.
    EXPECT_EQ(TRotator(180, QPoint(0, 0)).Rotated(QPoint(lo, 0)), QPoint(hi, 0));
}

TEST(Rotator, BoundsOfTurnedRectangles)
{
    // 200 x 100 centred at (100, 50).
    const TRect r(0, 0, 200, 100);
    EXPECT_EQ(RotatedBounds(r, 0), r);
    EXPECT_EQ(RotatedBounds(r, 360), r);
    // At 90 and 270 degrees the 200 × 100 box becomes 100 × 200 about the centre (100, 50).
    EXPECT_EQ(RotatedBounds(r, 90), TRect(50, -50, 150, 150));
    EXPECT_EQ(RotatedBounds(r, 180), r);
    EXPECT_EQ(RotatedBounds(r, 270), TRect(50, -50, 150, 150));

    // Odd sizes at any angle: the box of the turned corners, give or take the
    // pixel the region rules decide on each edge.
    for (int angle : {1, 45, 89, 135, 359}) {
        // The odd width 101 and height 37 put the centre off the integer grid, so the edges may
        // differ by a pixel.
        const TRect odd(13, 7, 13 + 101, 7 + 37);
        const TRect b = RotatedBounds(odd, angle);
        const TRotator rot(angle, odd.Center());
        int minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
        for (QPoint p : {QPoint(odd.Left, odd.Top), QPoint(odd.Right, odd.Top), QPoint(odd.Right, odd.Bottom),
                         QPoint(odd.Left, odd.Bottom)}) {
            const QPoint q = rot.Rotated(p);
            minX = std::min(minX, q.x()), maxX = std::max(maxX, q.x());
            minY = std::min(minY, q.y()), maxY = std::max(maxY, q.y());
        }
        EXPECT_NEAR(b.Left, minX, 1) << angle;
        EXPECT_NEAR(b.Top, minY, 1) << angle;
        EXPECT_NEAR(b.Right, maxX, 1) << angle;
        EXPECT_NEAR(b.Bottom, maxY, 1) << angle;
    }
}

TEST(Stroke, ShapesHaveThePlatformPointLayout)
{
    TStroke s;
    s.FromRect(TRect(10, 20, 110, 70));
    // Type(0) is a MoveTo and the last of the four points, index 3, carries CloseFigure to close
    // the outline.
    EXPECT_EQ(s.Count(), 4);
    EXPECT_EQ(s.Type(0), PointType::MoveTo);
    EXPECT_EQ(s.Type(3), PointType::LineTo | PointType::CloseFigure);
    EXPECT_EQ(s.BoundingRect(), TRect(10, 20, 110, 70));

    s.Ellipse(TRect(0, 0, 101, 51));
    // The 13 points are a start point and four Bézier quarter arcs of three points each, beginning
    // and ending at the right middle (101, 25).
    ASSERT_EQ(s.Count(), 13);
    EXPECT_EQ(s.Point(0), QPoint(101, 25));
    EXPECT_EQ(s.Point(12), QPoint(101, 25));
    EXPECT_EQ(s.Type(12), PointType::BezierTo | PointType::CloseFigure);
    // Control offsets: 101 * 0.5522847 / 2 = 27.89 -> 28; 51 * ... = 14.08 -> 14.
    EXPECT_EQ(s.Point(1), QPoint(101, 25 + 14));
    EXPECT_EQ(s.Point(2), QPoint(50 + 28, 51));
    EXPECT_EQ(s.BoundingRect(), TRect(0, 0, 101, 51));

    s.RoundedRect(TRect(0, 0, 300, 200), 60);
    ASSERT_EQ(s.Count(), 21);
    // The outline starts at (300, 30), half the corner size 60 below the top right, and closes
    // there after 21 points.
    EXPECT_EQ(s.Point(0), QPoint(300, 30));
    EXPECT_EQ(s.Type(20), PointType::BezierTo | PointType::CloseFigure);
    EXPECT_EQ(s.Point(20), QPoint(300, 30));
    EXPECT_EQ(s.BoundingRect(), TRect(0, 0, 300, 200));
}

TEST(Stroke, EllipseOutlineMatchesTheAnalyticArea)
{
    // Fill the flattened ellipse at 1 unit per pixel and compare with pi*a*b.
    TStroke s;
    // The 1200 × 800 box gives semi-axes 600 and 400, so the expected area is about 753 982
    // pixels, to be met within 0.1 %.
    s.Ellipse(TRect(0, 0, 1200, 800));
    QImage img(1200, 800, QImage::Format_Grayscale8);
    img.fill(0);
    {
        QPainter p(&img);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(s.ToPath());
    }
    double covered = 0;
    for (int y = 0; y < img.height(); ++y) {
        const uchar* line = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x)
            covered += line[x] / 255.0;
    }
    const double expected = M_PI * 600 * 400;
    EXPECT_NEAR(covered / expected, 1.0, 0.001);
}

TEST(Stroke, SubdivideSplitsLongStraightSegmentsOnly)
{
    TStroke s;
    s.FromRect(TRect(0, 0, 20, 4));
    s.Subdivide();
    // Top 20 -> 3 pieces, right 4 -> 1, bottom 20 -> 3, closing 4 -> 1.
    EXPECT_EQ(s.Count(), 8);
    for (int i = 0; i < s.Count(); ++i) {
        const QPoint a = s.Point(i), b = s.Point((i + 1) % s.Count());
        // Every piece is at most 8 units long, including the closing edge from the last point back
        // to (0, 0).
        EXPECT_LE(std::hypot(double(a.x() - b.x()), double(a.y() - b.y())), 8.0) << i;
    }
    EXPECT_EQ(s.Type(s.Count() - 1) & PointType::CloseFigure, PointType::CloseFigure);
    // The original last corner stays last and keeps its CloseFigure flag.
    EXPECT_EQ(s.Point(s.Count() - 1), QPoint(0, 4));

    TStroke curve;
    curve.Ellipse(TRect(0, 0, 100, 100));
    TStroke before = curve;
    curve.Subdivide();  // only Bézier points: nothing to split
    EXPECT_EQ(curve, before);
}

TEST(Stroke, FlattenedBezierEndsOnItsEndPoint)
{
    TStroke s;
    s.Add(0, 0, PointType::MoveTo);
    s.Add(0, 630, PointType::BezierTo);
    s.Add(630, 630, PointType::BezierTo);
    s.Add(630, 0, PointType::BezierTo);
    // One MoveTo and one cubic Bézier give a single figure.
    const QVector<QPolygon> figures = s.Flatten();
    ASSERT_EQ(figures.size(), 1);
    EXPECT_EQ(figures[0].front(), QPoint(0, 0));
    EXPECT_EQ(figures[0].back(), QPoint(630, 0));
    EXPECT_EQ(figures[0].size(), 64);  // the start, 62 steps and the end
    EXPECT_EQ(figures[0][31], QPoint(308, 472));  // t = 31/63: (307.50, 472.38)

    TStroke fromPath;
    QPainterPath path;
    path.addRect(QRectF(1, 2, 10, 20));
    fromPath.AppendPath(path);
    // The path's rectangle at (1, 2) of size 10 × 20 gives right 11 and bottom 22, and the figure
    // ends closed.
    EXPECT_EQ(fromPath.BoundingRect(), TRect(1, 2, 11, 22));
    EXPECT_EQ(fromPath.Type(fromPath.Count() - 1) & PointType::CloseFigure, PointType::CloseFigure);
}

}  // namespace
