#include "objects/UArcBulge.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

constexpr double kDeg = M_PI / 180.0;

TEST(ArcBulge, ArcThroughAChord)
{
    // Chord of 200 along x, bulge 50: radius 125, centre 75 below the chord.
    TArcGeometry up = ArcFromBulge(QPoint(0, 0), QPoint(200, 0), 50);
    EXPECT_EQ(up.radius, 125);
    EXPECT_EQ(up.centre, QPoint(100, 75));
    EXPECT_NEAR(up.startAngle, (180 + 36.8699) * kDeg, 1e-4);
    EXPECT_NEAR(up.endAngle, (360 - 36.8699) * kDeg, 1e-4);

    // The other side: centre above, the ends' angles exchanged.
    TArcGeometry down = ArcFromBulge(QPoint(0, 0), QPoint(200, 0), -50);
    EXPECT_EQ(down.centre, QPoint(100, -75));
    EXPECT_NEAR(down.startAngle, 36.8699 * kDeg, 1e-4);
    EXPECT_NEAR(down.endAngle, (180 - 36.8699) * kDeg, 1e-4);

    // No bulge: half the chord, centred on it.
    TArcGeometry flat = ArcFromBulge(QPoint(0, 0), QPoint(201, 0), 0);
    EXPECT_EQ(flat.radius, 100);
    EXPECT_EQ(flat.centre, QPoint(100, 0));
}

TEST(ArcBulge, DegenerateAndExtremeInputsStayFinite)
{
    struct Case {
        const char* name;
        QPoint p1, p2;
        int32_t bulge;
    };
    const Case cases[] = {
        {"chord of zero length", QPoint(5, 5), QPoint(5, 5), 100},
        {"largest bulge", QPoint(0, 0), QPoint(100, 0), INT_MAX},
        {"smallest bulge", QPoint(0, 0), QPoint(100, 0), INT_MIN + 1},
        {"huge chord, tiny bulge", QPoint(-2000000000, 0), QPoint(2000000000, 0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TArcGeometry arc = ArcFromBulge(c.p1, c.p2, c.bulge);
        EXPECT_TRUE(std::isfinite(arc.startAngle) && std::isfinite(arc.endAngle));
        EXPECT_GE(arc.radius, 0);
        (void)ArcMiddlePoint(c.p1, c.p2, c.bulge);
    }
    EXPECT_TRUE(ArcFromBulge(QPoint(5, 5), QPoint(5, 5), 100).degenerate);
    EXPECT_EQ(ArcMiddlePoint(QPoint(5, 5), QPoint(5, 5), 100), QPoint(5, 5));
    // The middle point never lies further than 4000 units from the chord.
    EXPECT_EQ(ArcMiddlePoint(QPoint(0, 0), QPoint(100, 0), INT_MAX), QPoint(50, -4000));
}

TEST(ArcBulge, MiddlePointRoundTrip)
{
    struct Case {
        QPoint p1, p2;
        int32_t bulge;
    };
    const Case cases[] = {
        {QPoint(0, 0), QPoint(1000, 0), 200},
        {QPoint(0, 0), QPoint(1000, 0), -200},
        {QPoint(0, 0), QPoint(1000, 0), 900},   // more than a half circle
        {QPoint(0, 0), QPoint(1000, 0), -900},
        {QPoint(100, 300), QPoint(-400, 1200), 350},  // slanted chord
        {QPoint(0, 0), QPoint(0, 800), 120},          // vertical chord
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bulge);
        const QPoint middle = ArcMiddlePoint(c.p1, c.p2, c.bulge);
        EXPECT_NEAR(BulgeFromMiddlePoint(c.p1, middle, c.p2), c.bulge, 2);
    }
    // A positive bulge puts the middle point above a left-to-right chord.
    EXPECT_EQ(ArcMiddlePoint(QPoint(0, 0), QPoint(1000, 0), 200), QPoint(500, -200));
    // Points in line make no arc.
    EXPECT_EQ(BulgeFromMiddlePoint(QPoint(0, 0), QPoint(500, 0), QPoint(1000, 0)), 0);
}

}  // namespace
