#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// The program's integer arithmetic rules, kept in one place: geometry in label
// units and device pixels is rounded exactly as the stored designs expect.
namespace Rounding {

// a * b / c for factors that need not fit 32 bits (a zoom from a document
// times a device resolution), with an exact intermediate, rounded half away
// from zero. Returns -1 when c is 0 or the result does not fit 32 bits, as
// the platform's MulDiv does; callers guard a zero divisor themselves.
constexpr int32_t MulDiv64(int32_t a, int64_t b, int64_t c)
{
    if (c == 0)
        return -1;
    const __int128 p = static_cast<__int128>(a) * b;
    __int128 q = p / c;
    const __int128 r = p % c;
    const __int128 absR2 = (r < 0 ? -r : r) * 2;
    const __int128 absC = c < 0 ? -static_cast<__int128>(c) : c;
    if (absR2 >= absC)
        q += ((p < 0) != (c < 0)) ? -1 : 1;
    if (q > std::numeric_limits<int32_t>::max() || q < std::numeric_limits<int32_t>::min())
        return -1;  // not saturated: the platform reports an overflow
    return static_cast<int32_t>(q);
}

// The same for 32-bit factors: the platform's MulDiv.
constexpr int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    return MulDiv64(a, b, c);
}

// A 64-bit value narrowed to 32 bits, saturating at the ends: sums and
// differences of stored coordinates are formed wide, then brought back.
constexpr int32_t Saturate32(int64_t v)
{
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Toward zero, saturated: the platform's Trunc for values that fit; NaN
// gives 0.
inline int32_t Truncate(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3).
inline int32_t RoundHalfAway(double v)
{
    return Truncate(std::round(v));  // std::round rounds halves away from zero
}

// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4): the platform's Round.
inline int32_t RoundHalfEven(double v)
{
    return Truncate(std::nearbyint(v));  // default rounding mode is to-nearest-even
}

// Division rounding toward negative infinity (-7 / 2 -> -4). b must not be 0.
constexpr int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The remainder that goes with FloorDiv: it has the sign of b.
constexpr int64_t FloorMod(int64_t a, int64_t b)
{
    return a - FloorDiv(a, b) * b;
}

}  // namespace Rounding
