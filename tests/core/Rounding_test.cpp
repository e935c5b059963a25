/*
 * Checks the integer helpers in Rounding: MulDiv with a 64-bit product and half-away rounding,
 * three ways to round a double, saturation to 32 bits, and floor division and modulo. It also
 * checks the DateTime day numbers, where the whole part counts days from the zero day and the
 * fraction is the time of day.
 */
#include "core/DateTime.h"
#include "core/Rounding.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(Rounding, MulDivRoundsHalfAwayFromZeroWith64BitIntermediate)
{
    struct Case { int a, b, c, expected; };
    // For example, 100000 × 100000 = 10^10 does not fit in 32 bits but does fit in 64, and
    // dividing by 1000 gives 10^7. A result that does not fit, or a zero divisor, gives -1.
    const Case cases[] = {
        {10, 1, 4, 3},      // 2.5 -> 3
        {-10, 1, 4, -3},    // -2.5 -> -3
        {10, -1, 4, -3},
        {-10, -1, 4, 3},
        {10, 1, -4, -3},
        {9, 1, 4, 2},       // 2.25 -> 2
        {11, 1, 4, 3},      // 2.75 -> 3
        {100000, 100000, 1000, 10000000},  // the product overflows 32 bits
        {2147483647, 2, 2, 2147483647},
        {2147483647, 2, 1, -1},            // result does not fit
        {5, 5, 0, -1},                     // zero divisor
        {254, 600, 254, 600},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rounding::MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Rounding, RoundingModes)
{
    struct Case { double v; int away, even, trunc; };
    const Case cases[] = {
        {2.5, 3, 2, 2}, {3.5, 4, 4, 3}, {-2.5, -3, -2, -2}, {-0.5, -1, 0, 0},
        {0.49999, 0, 0, 0}, {1e12, 2147483647, 2147483647, 2147483647},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Rounding::RoundHalfAway(c.v), c.away) << c.v;
        EXPECT_EQ(Rounding::RoundHalfEven(c.v), c.even) << c.v;
        EXPECT_EQ(Rounding::Truncate(c.v), c.trunc) << c.v;
    }
}

TEST(Rounding, Saturate32KeepsWhatFitsAndStopsAtTheEnds)
{
    const struct { int64_t v; int32_t expected; } cases[] = {
        {0, 0}, {-5, -5}, {2147483647, 2147483647}, {2147483648LL, 2147483647},
        {-2147483648LL, -2147483647 - 1}, {-2147483649LL, -2147483647 - 1}, {INT64_MAX, 2147483647},
        {INT64_MIN, -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rounding::Saturate32(c.v), c.expected) << c.v;
}

TEST(Rounding, FloorDivision)
{
    EXPECT_EQ(Rounding::FloorDiv(7, 2), 3);
    // -7 / 2 = -3.5, which floors to -4, so FloorMod(-7, 2) = -7 - 2 × (-4) = 1. With a negative
    // divisor the remainder takes the divisor's sign: 7 - (-2) × (-4) = -1.
    EXPECT_EQ(Rounding::FloorDiv(-7, 2), -4);
    EXPECT_EQ(Rounding::FloorDiv(7, -2), -4);
    EXPECT_EQ(Rounding::FloorDiv(-8, 2), -4);
    EXPECT_EQ(Rounding::FloorMod(-7, 2), 1);
    EXPECT_EQ(Rounding::FloorMod(7, -2), -1);
}

TEST(DateTimeValue, DaysSince18991230)
{
    EXPECT_DOUBLE_EQ(DateTime::FromQDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_DOUBLE_EQ(DateTime::FromQDateTime(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    // The whole part -1 picks the day before the zero day, and the fraction 0.25 is a quarter of a
    // day into it, so 6:00, and ToQDateTime maps it back the same way.
    EXPECT_DOUBLE_EQ(DateTime::FromQDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(DateTime::ToQDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(DateTime::ToQDateTime(46003.75), QDateTime(QDate(2025, 12, 12), QTime(18, 0)));
    const QDateTime dt(QDate(2026, 12, 12), QTime(22, 45, 30, 250));
    // The round trip keeps milliseconds, so the fraction is precise enough for a 250 ms part.
    EXPECT_EQ(DateTime::ToQDateTime(DateTime::FromQDateTime(dt)), dt);

    // Values read from files may be anything: the first and last days there
    // are, and what lies beyond them or is no number at all.
    EXPECT_EQ(DateTime::DatePart(-693593.5), QDate(1, 1, 1));
    EXPECT_EQ(DateTime::DatePart(2958465.5), QDate(9999, 12, 31));
    // One day beyond either end, huge values, NaN and infinity all give an invalid QDateTime
    // instead of a wrapped date.
    for (double bad : {-693594.0, 2958466.0, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(DateTime::ToQDateTime(bad).isValid()) << bad;
}

}  // namespace
