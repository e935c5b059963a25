/*
 * Checks the rectangle gradient engine three ways: each kind's 128 × 128 level map against a
 * closed form, the colour table built from stops and a repeat count, and whole drawings on memory
 * canvases for screen and print, clipped, unclipped and in xor mode. Fills come from CreateFill;
 * tests call BuildMap before MapAt or Master, and SetStops then BuildTable before TableColor.
 */
#include "graphics/URectGrad.h"

#include "core/Rounding.h"
#include "tests/TestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace URectGrad;

namespace {

constexpr double kPi = std::numbers::pi;
// The colour tests expect this value to come out as qRgb(0, 0, 255).
constexpr TColor clBlue = 0xFF0000;

// Floors a level and pins it to 0 … 1023: 1024 gives 1023, −0.3 floors to −1 and gives 0.
int Clamp(double v)
{
    return std::clamp(int(std::floor(v)), 0, 1023);
}

// Every cell of every kind against a closed form computed directly: the
// engine's fixed point and octant symmetry may differ by one level.
TEST(URectGrad, EveryCellMatchesItsClosedForm)
{
    struct Case {
        const char* name;
        rgGradationKind kind;
        int angle;
    };
    const Case cases[] = {
        {"simple 270", rgkSimple, 270},  {"simple 0", rgkSimple, 0},   {"simple 45", rgkSimple, 45},
        {"simple 30", rgkSimple, 30},    {"simple -100", rgkSimple, -100},
        {"diamond 0", rgkBoxToCenter, 0}, {"diamond 30", rgkBoxToCenter, 30},
        {"circle", rgkCircleToCenter, 0},
        {"cone 0", rgkConeCounterClockwise, 0}, {"cone 77", rgkConeCounterClockwise, 77},
        {"cone 400", rgkConeCounterClockwise, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TGradFill> fill = CreateFill(c.kind, c.angle);
        fill->BuildMap();
        // −100 becomes 260 and 400 becomes 40.
        const double a = Rounding::FloorMod(c.angle, 360);
        // The closed forms turn by 360 − a; at 270 that is 90°, so s = 1, co = 0 and the simple
        // ramp runs along x.
        const double theta = (360 - a) * kPi / 180;
        // m is 1 at quarter turns and about 0.707 at 45°, where it scales the corner's s·x + co·y
        // of about 1.414 back to 1.
        const double s = std::sin(theta), co = std::cos(theta), m = std::max(std::fabs(s), std::fabs(co));
        int worst = 0;
        for (int j = 0; j < 128; ++j)
            for (int k = 0; k < 128; ++k) {
                // Cells 0 and 127 land exactly on −1 and 1.
                const double x = 2.0 * k / 127 - 1, y = 2.0 * j / 127 - 1;
                double expected = 0;
                switch (c.kind) {
                case rgkSimple:
                    expected = Clamp(512 + 512 * m * (s * x + co * y));
                    break;
                case rgkBoxToCenter: {
                    // u runs along the ramp and v across it; the larger magnitude gives square
                    // contours rising from 0 at the centre.
                    const double u = m * (s * x + co * y), v = m * (co * x - s * y);
                    expected = Clamp(1024 * std::max(std::fabs(u), std::fabs(v)));
                    break;
                }
                case rgkCircleToCenter: {
                    // Distance from the centre 63.5, 63.5 in 1/4096 cell units; over
                    // kCornerDistance a corner cell reaches the cap of 1023.
                    const double d = std::round(std::hypot(k - 63.5, j - 63.5) * 4096);
                    expected = std::min(1023.0, std::round(1024 * d / kCornerDistance));
                    break;
                }
                default: {
                    // The cell's angle around the centre plus the turn, both in rounded 1/4096
                    // radian steps, then wrapped into −kHalfTurn … kHalfTurn.
                    double t = std::round(std::atan2(j - 63.5, k - 63.5) * 4096) +
                               std::round(a * kPi / 180 * 4096);
                    while (t >= kHalfTurn)
                        t -= kFullTurn;
                    while (t < -kHalfTurn)
                        t += kFullTurn;
                    // Shifts to 0 … kFullTurn and scales to levels; the top of the turn would be
                    // 1024 and is capped.
                    expected = std::min(1023.0, std::round((t + kHalfTurn) * 1024 / kFullTurn));
                    break;
                }
                }
                // The largest difference over all 16 384 cells may be one level.
                worst = std::max(worst, std::abs(fill->MapAt(k, j) - int(expected)));
            }
        EXPECT_LE(worst, 1);
    }
}

TEST(URectGrad, RampsRunTheWayTheirAngleSays)
{
    struct Case {
        int angle;
        QPoint low, high;  // the cells at level 0 and 1023
    };
    // At 270 the ramp rises left to right, at 90 right to left, at 0 top to bottom, at 180 bottom
    // to top; 315 and 45 run corner to corner.
    const Case cases[] = {
        {270, {0, 64}, {127, 64}}, {90, {127, 64}, {0, 64}},   {0, {64, 0}, {64, 127}},
        {180, {64, 127}, {64, 0}}, {315, {0, 0}, {127, 127}}, {45, {127, 0}, {0, 127}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        auto fill = CreateFill(rgkSimple, c.angle);
        fill->BuildMap();
        EXPECT_EQ(fill->MapAt(c.low.x(), c.low.y()), 0);
        EXPECT_EQ(fill->MapAt(c.high.x(), c.high.y()), 1023);
    }
    // The diamond is 0 at the centre and reaches the end on the edges; the
    // circle only in the corners.
    auto diamond = CreateFill(rgkBoxToCenter, 0);
    diamond->BuildMap();
    // Cell 64 is half a cell off the centre 63.5: x = 1/127 and 1024/127 floors to 8, hence the
    // bound of 9.
    EXPECT_LE(diamond->MapAt(64, 64), 9);
    EXPECT_EQ(diamond->MapAt(0, 64), 1023);
    auto circle = CreateFill(rgkCircleToCenter, 0);
    circle->BuildMap();
    EXPECT_EQ(circle->MapAt(0, 0), 1023);
    // At an edge's middle the distance is about 63.5 against about 89.8 to a corner, about 0.71 of
    // the way, near 724.
    EXPECT_LT(circle->MapAt(0, 64), 800);
}

TEST(URectGrad, ColourTables)
{
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    struct Case {
        const char* name;
        TGradientStops stops;
        rgGradationKind kind;
        int level;
        QRgb expected;
    };
    const Case cases[] = {
        {"white to black starts white", {{clWhite, clBlack}, 1}, rgkSimple, 0, white},
        // The last level lies 1023/1024 of the way: nearly black.
        {"and ends nearly black", {{clWhite, clBlack}, 1}, rgkSimple, 1023, qRgb(1, 1, 1)},
        // Red, blue repeated twice: red, blue, red, blue.
        {"repeat: a third of the way is blue", {{clRed, clBlue}, 2}, rgkSimple, 342, qRgb(0, 0, 255)},
        {"repeat: two thirds of the way is red", {{clRed, clBlue}, 2}, rgkSimple, 683, qRgb(255, 0, 0)},
        {"reversed circle starts at the last colour", {{clRed, clBlue}, 1}, rgkCircleToRim, 0, qRgb(1, 0, 254)},
        // The cone closes the circle: red, blue, red.
        {"cone returns to its first colour", {{clRed, clBlue}, 1}, rgkConeCounterClockwise, 1023, qRgb(254, 0, 1)},
        {"cone's middle is the second colour", {{clRed, clBlue}, 1}, rgkConeCounterClockwise, 512, blue},
        {"one colour is flat", {{clRed}, 1}, rgkSimple, 700, red},
        {"no colours are black", {{}, 1}, rgkSimple, 300, qRgb(0, 0, 0)},
        {"a repeat of zero draws nothing but black", {{clRed, clBlue}, 0}, rgkSimple, 300, qRgb(0, 0, 0)},
    };
    // Each case builds a fresh fill at angle 0 and only its table; empty stops and a zero repeat
    // both give black.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fill = CreateFill(c.kind, 0);
        fill->SetStops(c.stops);
        fill->BuildTable();
        EXPECT_EQ(fill->TableColor(c.level), c.expected);
    }
}

TEST(URectGrad, AHugeRepeatCountAllocatesNothing)
{
    // BuildTable and BuildMap must cope with a repeat of 2^30 and leave the master at 128 × 128.
    TGradientStops stops{{clRed, clBlue}, 1 << 30};
    auto fill = CreateFill(rgkConeClockwise, 0);
    fill->SetStops(stops);
    fill->BuildTable();
    fill->BuildMap();
    EXPECT_EQ(fill->Master().size(), QSize(128, 128));
}

// Screen drawings stretch the master; print drawings resample it smoothly
// to the device pixels, so neighbouring print pixels never jump by more
// than a master cell's step.
TEST(URectGrad, PrintTargetsAreSmoothScreenTargetsStretched)
{
    const TGradientStops stops{{clWhite, clBlack}, 1};
    for (TRenderTarget target : {TRenderTarget::Screen, TRenderTarget::Print}) {
        TMemoryCanvas canvas(QSize(1000, 10), 96, target);
        DrawGradient(canvas.Context(), TRect(0, 0, 1000, 10), stops, false, 270, rgkSimple);
        const QImage image = canvas.Finish();
        int largestStep = 0, steps = 0;
        for (int x = 1; x < 1000; ++x) {
            // d is the fall in grey between neighbours on the middle row; steps counts where the
            // grey changes.
            const int d = qGray(image.pixel(x - 1, 5)) - qGray(image.pixel(x, 5));
            largestStep = std::max(largestStep, d);
            steps += d != 0;
        }
        EXPECT_EQ(qGray(image.pixel(0, 5)), 255);
        EXPECT_LE(qGray(image.pixel(999, 5)), 2);
        // Print must fall at most one grey level per pixel; the stretched screen copy may change
        // at most 128 times, once per master cell.
        if (target == TRenderTarget::Print)
            EXPECT_LE(largestStep, 1);
        else
            EXPECT_LE(steps, 128);
    }
}

// Unclipped print bands get the master resampled straight into their
// pixels; clipped ones through a scratch bitmap. Both give the same bytes.
TEST(URectGrad, BandsGetTheSamePixelsEitherWay)
{
    const TGradientStops stops{{clRed, clBlue, 0x00FF00}, 1};
    for (int kind : {rgkSimple, rgkConeClockwise}) {
        TMemoryCanvas direct(QSize(300, 200), 300, TRenderTarget::Print);
        // Both canvases share target, resolution, translation and scale; the clip covers the whole
        // drawing, so only the path taken differs.
        TMemoryCanvas clipped(QSize(300, 200), 300, TRenderTarget::Print);
        for (TMemoryCanvas* c : {&direct, &clipped}) {
            c->Painter()->translate(10, 20);
            c->Painter()->scale(2, 2);
        }
        clipped.Painter()->setClipRect(QRect(-50, -50, 1000, 1000));
        for (TMemoryCanvas* c : {&direct, &clipped})
            DrawGradient(c->Context(), TRect(5, 5, 120, 80), stops, false, 30, rgGradationKind(kind));
        EXPECT_EQ(direct.Finish(), clipped.Finish()) << kind;
    }
}

TEST(URectGrad, XorModeInvertsWhatIsThere)
{
    TMemoryCanvas canvas(QSize(64, 64), 96, TRenderTarget::Screen);
    const TGradientStops white{{clWhite, clWhite}, 1};
    // The first xor of white must leave black, so the fresh canvas is white; a second draw inverts
    // it back. The mask drops alpha.
    DrawGradient(canvas.Context(), TRect(0, 0, 64, 64), white, true, 0, rgkSimple);
    EXPECT_EQ(canvas.Image().pixel(10, 10) & 0xFFFFFF, 0u);
    DrawGradient(canvas.Context(), TRect(0, 0, 64, 64), white, true, 0, rgkSimple);
    EXPECT_EQ(canvas.Finish().pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(URectGrad, EachKindIsRenderedForTheEye)
{
    const QString dir = TestSupport::OutputDir(QStringLiteral("gradients"));
    const TGradientStops stops{{clRed, 0x00FF00, 0xFF0000}, 1};
    // One PNG per kind value from rgkSimple to rgkConeCounterClockwise, for looking at; only the
    // save is checked.
    for (int kind = rgkSimple; kind <= rgkConeCounterClockwise; ++kind) {
        TMemoryCanvas canvas(QSize(200, 120), 96, TRenderTarget::Print);
        DrawGradient(canvas.Context(), TRect(0, 0, 200, 120), stops, false, 30, rgGradationKind(kind));
        EXPECT_TRUE(canvas.Finish().save(dir + QStringLiteral("/kind%1.png").arg(kind)));
    }
}

}  // namespace
