/*
 * Tests TCoonsDistortion, an envelope of four sides (top, right, bottom, left), each a list of
 * points that share their end points at the corners. A side is evaluated along a parameter running
 * from 0 to 1, with optional smooth middle points. Transform maps points from a source rectangle
 * through the envelope into a target rectangle, and strength blends the points towards the plain
 * rectangle. The 242-byte stored form is checked byte by byte, and damaged data must be refused
 * while the envelope is left as it was.
 */
#include "graphics/UCoonsDistortion.h"

#include "core/ComponentStream.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using S = TCoonsDistortion;

// The undistorted rectangle: four straight sides of two points.
void Square(TCoonsDistortion& d)
{
    // Only the top and bottom are set: left and right take their two end points from the shared
    // corners.
    for (int side = 0; side < 4; ++side)
        d.SetCount(side, 2);
    d.SetPoint(S::sdTop, 0, {0, 0});
    d.SetPoint(S::sdTop, 1, {1, 0});
    d.SetPoint(S::sdBottom, 0, {0, 1});
    d.SetPoint(S::sdBottom, 1, {1, 1});
}

TEST(CoonsDistortion, TheUndistortedEnvelopeMapsEveryPointOntoItself)
{
    TCoonsDistortion d;
    Square(d);
    d.SetSourceRect(TRect(100, 200, 400, 500));
    // With the same source and target rectangles the unit square is the identity mapping.
    d.SetTargetRect(TRect(100, 200, 400, 500));
    ASSERT_TRUE(d.IsActive());
    for (int y = 200; y <= 500; y += 7)
        for (int x = 100; x <= 400; x += 11)
            ASSERT_EQ(d.Transform(QPoint(x, y)), QPoint(x, y));
    // Onto another target the unit square scales to it.
    d.SetTargetRect(TRect(0, 0, 30, 60));
    // The source's centre (250, 350) maps to the target's centre (15, 30).
    EXPECT_EQ(d.Transform(QPoint(250, 350)), QPoint(15, 30));
}

TEST(CoonsDistortion, InactiveEnvelopesLeavePointsAlone)
{
    struct Case {
        const char* name;
        void (*change)(TCoonsDistortion&);
    };
    // Each change leaves the envelope inactive, so Transform must return its input unchanged.
    const Case cases[] = {
        {"all sides empty", [](TCoonsDistortion& d) { d.Clear(); }},
        // One point gives a side no segment: its parameter would divide by zero.
        {"a side of one point", [](TCoonsDistortion& d) { d.SetCount(S::sdLeft, 1); }},
        {"no source width", [](TCoonsDistortion& d) { d.SetSourceRect(TRect(5, 0, 5, 10)); }},
        {"no target height", [](TCoonsDistortion& d) { d.SetTargetRect(TRect(0, 7, 10, 7)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCoonsDistortion d;
        Square(d);
        d.SetPoint(S::sdTop, 1, {2, -1});  // a real bend, so that a change would show
        d.SetSourceRect(TRect(0, 0, 10, 10));
        d.SetTargetRect(TRect(0, 0, 10, 10));
        c.change(d);
        EXPECT_FALSE(d.IsActive());
        EXPECT_EQ(d.Transform(QPoint(3, 4)), QPoint(3, 4));
        d.SetStrength(50);  // must not divide by zero either
    }
}

TEST(CoonsDistortion, ASmoothMiddlePointRoundsTheSide)
{
    TCoonsDistortion d;
    Square(d);
    // Three points make two segments, each taking half of the parameter range.
    d.SetCount(S::sdTop, 3);
    d.SetPoint(S::sdTop, 0, {0, 0});
    d.SetPoint(S::sdTop, 1, {0.5, -0.4});
    d.SetPoint(S::sdTop, 2, {1, 0});
    d.SetSmooth(S::sdTop, 1, true);
    EXPECT_EQ(d.Evaluate(S::sdTop, 0), QPointF(0, 0));
    EXPECT_EQ(d.Evaluate(S::sdTop, 1), QPointF(1, 0));
    // The parabola's apex: (A + 2P + B) / 4 with A, B the midpoints beside P.
    EXPECT_NEAR(d.Evaluate(S::sdTop, 0.5).y(), -0.3, 1e-12);
    // The three points mirror about x = 0.5, so the parameters t and 1 − t give mirrored points.
    for (double t : {0.3, 0.4, 0.45}) {
        const QPointF a = d.Evaluate(S::sdTop, t), b = d.Evaluate(S::sdTop, 1 - t);
        EXPECT_NEAR(a.y(), b.y(), 1e-12) << t;
        EXPECT_NEAR(a.x(), 1 - b.x(), 1e-12) << t;
        // On the parabola y = -0.3 + 1.6 (x - 0.5)² through the two midpoints.
        EXPECT_NEAR(a.y(), -0.3 + 1.6 * (a.x() - 0.5) * (a.x() - 0.5), 1e-12) << t;
    }
    // Without the flag the side is two straight segments.
    d.SetSmooth(S::sdTop, 1, false);
    // At t = 0.5 the straight side passes through the middle point; t = 0.25 is halfway along the
    // first segment, so y = −0.2.
    EXPECT_NEAR(d.Evaluate(S::sdTop, 0.5).y(), -0.4, 1e-12);
    EXPECT_NEAR(d.Evaluate(S::sdTop, 0.25).y(), -0.2, 1e-12);
}

TEST(CoonsDistortion, ParametersBeyondTheEndsContinueTheEndSegments)
{
    TCoonsDistortion d;
    Square(d);
    d.SetCount(S::sdTop, 3);
    d.SetPoint(S::sdTop, 1, {0.5, -0.5});
    d.SetPoint(S::sdTop, 2, {1, 0});
    // (0, 0), (0.5, -0.5), (1, 0): the segments carry on straight.
    EXPECT_NEAR(d.Evaluate(S::sdTop, 1.5).x(), 1.5, 1e-12);
    EXPECT_NEAR(d.Evaluate(S::sdTop, 1.5).y(), 0.5, 1e-12);
    EXPECT_NEAR(d.Evaluate(S::sdTop, -0.5).x(), -0.5, 1e-12);
    EXPECT_NEAR(d.Evaluate(S::sdTop, -0.5).y(), 0.5, 1e-12);
}

TEST(CoonsDistortion, EndPointsAreSharedAndReadAcrossCorners)
{
    TCoonsDistortion d;
    d.SetCount(S::sdTop, 3);
    d.SetCount(S::sdRight, 4);
    d.SetCount(S::sdBottom, 3);
    d.SetCount(S::sdLeft, 4);
    // Number every point: side × 10 + index.
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i < d.Count(side); ++i)
            d.SetPoint(side, i, QPointF(side * 10 + i, 0));
    // Setting a side's points moved the shared corners of the sides set
    // before it; read back what the loop of corners holds now.
    struct Case {
        const char* name;
        int side, index;
        double expected;
    };
    // The top and bottom run left to right and the left and right run top to bottom. Index −1 and
    // index Count read the neighbouring side's point just past the shared corner.
    const Case cases[] = {
        {"top-left is the left side's first", S::sdTop, 0, 30},
        {"top-right is the right side's first", S::sdTop, 2, 10},
        {"bottom-right is the bottom's last", S::sdRight, 3, 22},
        {"bottom-left is the left side's last", S::sdBottom, 0, 33},
        {"before the top: the left side's second", S::sdTop, -1, 31},
        {"after the top: the right side's second", S::sdTop, 3, 11},
        {"before the right: the top's last but one", S::sdRight, -1, 1},
        {"after the right: the bottom's last but one", S::sdRight, 4, 21},
        {"before the bottom: the left side's last but one", S::sdBottom, -1, 32},
        {"after the bottom: the right side's last but one", S::sdBottom, 3, 12},
        {"before the left: the top's second", S::sdLeft, -1, 1},
        {"after the left: the bottom's second", S::sdLeft, 4, 21},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.GetPoint(c.side, c.index).x(), c.expected) << c.name;
}

TEST(CoonsDistortion, StrengthMovesTowardsTheRectangle)
{
    TCoonsDistortion bent;
    Square(bent);
    bent.SetCount(S::sdTop, 3);
    bent.SetPoint(S::sdTop, 0, {-0.2, -0.2});
    bent.SetPoint(S::sdTop, 1, {0.5, -0.6});
    bent.SetPoint(S::sdTop, 2, {1.2, 0.1});
    bent.SetCount(S::sdRight, 3);
    bent.SetPoint(S::sdRight, 1, {1.4, 0.5});
    bent.SetPoint(S::sdRight, 2, {1, 1});
    // Each point is moved part of the way from the unit square's position to the bent one by f =
    // strength / 100; at strength 50 the top-left corner (−0.2, −0.2) becomes (−0.1, −0.1).
    for (double strength : {0.0, 50.0, 100.0}) {
        SCOPED_TRACE(strength);
        TCoonsDistortion d;
        // Each strength starts from a fresh copy of the bent envelope, so earlier blends do not
        // carry over.
        d.Assign(bent);
        d.SetStrength(strength);
        const double f = strength / 100;
        EXPECT_NEAR(d.GetPoint(S::sdTop, 0).x(), -0.2 * f, 1e-12);
        EXPECT_NEAR(d.GetPoint(S::sdLeft, 0).y(), -0.2 * f, 1e-12);  // moved with its corner
        EXPECT_NEAR(d.GetPoint(S::sdTop, 1).y(), -0.6 * f, 1e-12);
        EXPECT_NEAR(d.GetPoint(S::sdTop, 2).x(), 1 + 0.2 * f, 1e-12);
        EXPECT_NEAR(d.GetPoint(S::sdRight, 0).y(), 0.1 * f, 1e-12);
        EXPECT_NEAR(d.GetPoint(S::sdRight, 1).x(), 1 + 0.4 * f, 1e-12);
    }
}

TEST(CoonsDistortion, StoredForm)
{
    TCoonsDistortion d;
    d.ID = QUuid(0x00112233, 0x4455, 0x6677, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF);
    Square(d);
    d.SetCount(S::sdTop, 3);
    d.SetCount(S::sdBottom, 3);
    d.SetPoint(S::sdTop, 1, {0.5, -0.25});
    d.SetSmooth(S::sdTop, 1, true);
    d.SetPoint(S::sdTop, 2, {1, 0});
    d.SetPoint(S::sdBottom, 1, {0.5, 1});
    d.SetPoint(S::sdBottom, 2, {1, 1});
    // The layout is a 16-byte ID, four 32-bit counts, 20 bytes per point (x and y as 80-bit
    // extended values), and one smooth flag byte per point. The counts 3 + 2 + 3 + 2 give 10
    // points: 16 + 16 + 200 + 10 = 242.
    const QByteArray data = d.SaveData();
    // 16 + 16 + 10 points × 20 + 10 flags.
    ASSERT_EQ(data.size(), 242);
    // The ID's first three fields are stored little-endian, so their bytes appear reversed.
    EXPECT_EQ(data.left(16).toHex(), QByteArray("33221100554477668899aabbccddeeff"));
    EXPECT_EQ(data.mid(16, 16).toHex(), QByteArray("03000000020000000300000002000000"));
    // Point 1 of the top: x = 0.5, y = -0.25 as 80-bit extended values.
    EXPECT_EQ(data.mid(32 + 20, 20).toHex(), QByteArray("0000000000000080fe3f" "0000000000000080fdbf"));
    // The flags start at 32 + 200 = 232; the second flag is the top's point 1, the only smooth
    // point.
    EXPECT_EQ(data.mid(232, 10).toHex(), QByteArray("00010000000000000000"));

    TCoonsDistortion back;
    back.LoadData(data);
    EXPECT_EQ(back.ID, d.ID);
    // Saving what was loaded gives back the identical bytes.
    EXPECT_EQ(back.SaveData(), data);
    EXPECT_TRUE(back.IsSmooth(S::sdTop, 1));
    EXPECT_EQ(back.GetPoint(S::sdTop, 1), QPointF(0.5, -0.25));
}

TEST(CoonsDistortion, DamagedDataIsRefused)
{
    TCoonsDistortion d;
    Square(d);
    const QByteArray good = d.SaveData();
    // Builds zero-filled data of the given size with four counts at offset 16. Each point needs 21
    // bytes (20 for the point and 1 for its flag), so n points need 32 + 21n bytes.
    auto counts = [&](qint32 a, qint32 b, qint32 c, qint32 e, qsizetype size) {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < 4; ++i) {
            const qint32 v = std::array<qint32, 4>{a, b, c, e}[size_t(i)];
            std::memcpy(bytes.data() + 16 + 4 * i, &v, 4);
        }
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray data;
    };
    // The size must match the counts exactly. Counts that are negative or above a thousand are
    // refused, and so are counts the data cannot hold.
    const Case cases[] = {
        {"a byte short", good.left(good.size() - 1)},
        {"a byte over", good + QByteArray(1, '\0')},
        {"shorter than the header", good.left(20)},
        {"a negative count", counts(-1, 2, 2, 2, 32 + 21 * 5)},
        {"more than a thousand points a side", counts(1001, 0, 0, 0, 32 + 21 * 1001)},
        {"counts far beyond the data", counts(1000, 1000, 1000, 1000, 64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCoonsDistortion target;
        Square(target);
        EXPECT_THROW(target.LoadData(c.data), EReadError);
        // A refused load leaves the envelope with the two-point top from Square.
        EXPECT_EQ(target.Count(S::sdTop), 2);  // left as it was
    }
    // A thousand points a side is still allowed.
    TCoonsDistortion big;
    // Four sides of a thousand points load when the size matches, 32 + 21 × 4000 bytes.
    big.LoadData(counts(1000, 1000, 1000, 1000, 32 + 21 * 4000));
    EXPECT_EQ(big.Count(S::sdLeft), 1000);
}

}  // namespace
