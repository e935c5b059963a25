#include "core/Extended80.h"

#include <QtEndian>

#include <bit>
#include <cstring>

namespace Extended80 {
namespace {

constexpr int kDoubleBias = 1023;
constexpr int kExtendedBias = 16383;
constexpr uint64_t kIntegerBit = uint64_t(1) << 63;

Bytes pack(bool negative, uint16_t exponent, uint64_t significand)
{
    Bytes out{};
    qToLittleEndian<quint64>(significand, out.data());
    qToLittleEndian<quint16>(uint16_t(exponent | (negative ? 0x8000 : 0)), out.data() + 8);
    return out;
}

double fromBits(bool negative, uint64_t exponentAndFraction)
{
    return std::bit_cast<double>(exponentAndFraction | (negative ? uint64_t(1) << 63 : 0));
}

}  // namespace

Bytes FromDouble(double value)
{
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    const bool negative = bits >> 63;
    const int exponent = int((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);

    if (exponent == 0x7FF) {
        // Infinity keeps only the integer bit; a NaN keeps its payload in the
        // upper fraction bits so that it reads back as the same NaN.
        return pack(negative, 0x7FFF, kIntegerBit | (fraction << 11));
    }
    if (exponent == 0) {
        if (fraction == 0)
            return pack(negative, 0, 0);
        // Subnormal double: value = fraction * 2^-1074. Extended has enough
        // exponent range to hold it normalised.
        const int shift = std::countl_zero(fraction);  // brings the top bit to bit 63
        const int unbiased = -1074 + 63 - shift;
        return pack(negative, uint16_t(unbiased + kExtendedBias), fraction << shift);
    }
    return pack(negative, uint16_t(exponent - kDoubleBias + kExtendedBias), kIntegerBit | (fraction << 11));
}

double ToDouble(const Bytes& bytes)
{
    return ToDouble(bytes.data());
}

double ToDouble(const uint8_t* bytes)
{
    uint64_t significand = qFromLittleEndian<quint64>(bytes);
    const uint16_t top = qFromLittleEndian<quint16>(bytes + 8);
    const bool negative = top & 0x8000;
    const int exponent = top & 0x7FFF;

    if (exponent == 0x7FFF) {
        const uint64_t fraction = significand & ~kIntegerBit;
        if (fraction == 0)
            return fromBits(negative, uint64_t(0x7FF) << 52);
        uint64_t payload = fraction >> 11;
        payload |= uint64_t(1) << 51;  // quiet, and never mistaken for infinity
        return fromBits(negative, (uint64_t(0x7FF) << 52) | payload);
    }
    if (significand == 0)
        return fromBits(negative, 0);

    // value = significand * 2^(e - 63) with e the unbiased exponent of bit 63;
    // a zero exponent field means the denormal scale of 1 - bias.
    int unbiased = (exponent == 0 ? 1 : exponent) - kExtendedBias;
    const int shift = std::countl_zero(significand);
    significand <<= shift;
    unbiased -= shift;

    if (unbiased > kDoubleBias)
        return fromBits(negative, uint64_t(0x7FF) << 52);

    // Number of low bits of the 64-bit significand that do not fit.
    int drop = 11;
    if (unbiased < 1 - kDoubleBias)
        drop += (1 - kDoubleBias) - unbiased;  // subnormal result
    if (drop > 64)
        return fromBits(negative, 0);  // below half the smallest subnormal

    uint64_t kept;
    uint64_t rest;
    uint64_t half;
    if (drop == 64) {
        kept = 0;
        rest = significand;
        half = kIntegerBit;
    } else {
        kept = significand >> drop;
        rest = significand & ((uint64_t(1) << drop) - 1);
        half = uint64_t(1) << (drop - 1);
    }
    if (rest > half || (rest == half && (kept & 1)))
        ++kept;

    if (drop > 11) {
        // Subnormal: the exponent field is 0; a carry into bit 52 lands on the
        // smallest normal number, which is exactly the right bit pattern.
        return fromBits(negative, kept);
    }
    if (kept == (uint64_t(1) << 53)) {  // rounding carried out of the significand
        kept >>= 1;
        ++unbiased;
        if (unbiased > kDoubleBias)
            return fromBits(negative, uint64_t(0x7FF) << 52);
    }
    const uint64_t biased = uint64_t(unbiased + kDoubleBias);
    return fromBits(negative, (biased << 52) | (kept & ((uint64_t(1) << 52) - 1)));
}

}  // namespace Extended80
