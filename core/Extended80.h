#pragma once

#include <array>
#include <cstdint>

// The 80-bit extended floating-point form used by stored property values:
// 64-bit significand with an explicit integer bit, 15-bit exponent with bias
// 16383 and a sign bit, little-endian. The conversions work on the bit
// patterns alone, so they give the same result on every compiler and CPU
// whatever `long double` happens to be there.
namespace Extended80 {

using Bytes = std::array<uint8_t, 10>;

// Exact for every double (finite, infinite, NaN, subnormal, signed zero).
Bytes FromDouble(double value);

// Rounds to the nearest double, ties to even; values beyond the double range
// become infinities, values below it round to subnormals or zero. Unnormal
// and pseudo-denormal encodings are taken at their arithmetic value; NaNs
// keep the top of their payload and stay NaN.
double ToDouble(const Bytes& bytes);
double ToDouble(const uint8_t* bytes);

}  // namespace Extended80
