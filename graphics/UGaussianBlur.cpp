#include "graphics/UGaussianBlur.h"

#include "core/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__GNUC__) && !defined(__clang__)
// The recursions below are written to vectorise: -O2 alone leaves them
// scalar, and so does the default assumption that a floor() may trap.
#pragma GCC optimize("O3", "no-trapping-math", "fp-contract=fast")
#endif

namespace {

// Coefficients of the causal (n, d) and anti-causal (m, d) recursions.
struct Coefficients {
    double n[4], m[4], d[4];

    explicit Coefficients(int radius)
    {
        // The Gaussian falls to 1/255 at radius + 1 pixels.
        const double sigma = (std::abs(radius) + 1) / std::sqrt(2 * std::log(255.0));
        const double a0 = 1.6803, a1 = 3.735, b0 = 1.783, b1 = 1.723;
        const double w0 = 0.6318, w1 = 1.997, c0 = -0.6803, c1 = -0.2598;
        const double cw0 = std::cos(w0 / sigma), sw0 = std::sin(w0 / sigma);
        const double cw1 = std::cos(w1 / sigma), sw1 = std::sin(w1 / sigma);
        const double eb0 = std::exp(-b0 / sigma), eb1 = std::exp(-b1 / sigma);
        double n0 = a0 + c0;
        double n1 = eb1 * (c1 * sw1 - (c0 + 2 * a0) * cw1) + eb0 * (a1 * sw0 - (2 * c0 + a0) * cw0);
        double n2 = 2 * eb0 * eb1 * ((a0 + c0) * cw1 * cw0 - cw1 * a1 * sw0 - cw0 * c1 * sw1) + c0 * eb0 * eb0 +
                    a0 * eb1 * eb1;
        double n3 = eb1 * eb0 * eb0 * (c1 * sw1 - cw1 * c0) + eb0 * eb1 * eb1 * (a1 * sw0 - cw0 * a0);
        d[0] = -2 * eb1 * cw1 - 2 * eb0 * cw0;
        d[1] = 4 * cw1 * cw0 * eb0 * eb1 + eb1 * eb1 + eb0 * eb0;
        d[2] = -2 * cw0 * eb0 * eb1 * eb1 - 2 * cw1 * eb1 * eb0 * eb0;
        d[3] = eb0 * eb0 * eb1 * eb1;
        const double scale = 1.0 / (sigma * std::sqrt(2 * M_PI));
        n[0] = n0 * scale;
        n[1] = n1 * scale;
        n[2] = n2 * scale;
        n[3] = n3 * scale;
        m[0] = n[1] - d[0] * n[0];
        m[1] = n[2] - d[1] * n[0];
        m[2] = n[3] - d[2] * n[0];
        m[3] = -d[3] * n[0];
    }
};

// 16.16 coefficients whose overall gain is exactly one: rounding them one by
// one may leave the sum of the numerators a few units off the denominator's,
// which at large radii (where the denominator is small) would lighten or
// darken the whole picture by a few percent.
struct FixedCoefficients {
    int64_t n[4], m[4], d[4];
    int64_t sumN = 0, sumM = 0, denominator = 65536;

    explicit FixedCoefficients(const Coefficients& c)
    {
        for (int k = 0; k < 4; ++k) {
            n[k] = Rounding::RoundHalfAway(c.n[k] * 65536);
            m[k] = Rounding::RoundHalfAway(c.m[k] * 65536);
            d[k] = Rounding::RoundHalfAway(c.d[k] * 65536);
            sumN += n[k];
            sumM += m[k];
            denominator += d[k];
        }
        const int64_t diff = denominator - (sumN + sumM);
        n[0] += diff / 2;
        m[0] += diff - diff / 2;
        sumN += diff / 2;
        sumM += diff - diff / 2;
    }
};

// The fixed-point recursion runs on whole numbers held in doubles: every
// value stays below 2^53, so sums and products are exact, and
// floor((a * b + 32768) / 65536) is exactly the 64-bit (a * b + 32768) >> 16.
// Held this way the steps vectorise.
#if defined(__x86_64__) && defined(__GNUC__)
#define VELMORA_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define VELMORA_VECTOR_CLONES
#endif

// floor((d * y + 32768) / 65536) with d given already divided by 65536:
// d * y is exact either way, so a fused multiply-add changes nothing.
inline double RoundedProduct(double scaledD, double y)
{
    return std::floor(scaledD * y + 0.5);
}

// One step of the causal recursion for P lines; k holds n0..n3 and d1..d4
// divided by 65536.
VELMORA_VECTOR_CLONES
void CausalStep(const uchar* __restrict row, int32_t* __restrict out, const double* __restrict y1,
                const double* __restrict y2, const double* __restrict y3, double* __restrict y4,
                const double* __restrict x1, const double* __restrict x2, const double* __restrict x3,
                double* __restrict x4, size_t P, const double* __restrict k)
{
    for (size_t p = 0; p < P; ++p) {
        const double x = static_cast<int>(row[p]);
        const double y = k[0] * x + k[1] * x1[p] + k[2] * x2[p] + k[3] * x3[p] - RoundedProduct(k[4], y1[p]) -
                         RoundedProduct(k[5], y2[p]) - RoundedProduct(k[6], y3[p]) - RoundedProduct(k[7], y4[p]);
        out[p] = static_cast<int32_t>(y);  // a whole number of at most 2^25
        y4[p] = y;
        x4[p] = x;
    }
}

// One step of the anti-causal recursion (k: m1..m4 and d1..d4 / 65536); adds the
// causal result and writes the blurred bytes.
VELMORA_VECTOR_CLONES
void AntiCausalStep(uchar* __restrict row, const int32_t* __restrict forward, const double* __restrict y1,
                    const double* __restrict y2, const double* __restrict y3, double* __restrict y4,
                    const double* __restrict x1, const double* __restrict x2, const double* __restrict x3,
                    double* __restrict x4, size_t P, const double* __restrict k)
{
    for (size_t p = 0; p < P; ++p) {
        const double y = k[0] * x1[p] + k[1] * x2[p] + k[2] * x3[p] + k[3] * x4[p] - RoundedProduct(k[4], y1[p]) -
                         RoundedProduct(k[5], y2[p]) - RoundedProduct(k[6], y3[p]) - RoundedProduct(k[7], y4[p]);
        const double x = static_cast<int>(row[p]);
        double v = std::floor((static_cast<double>(forward[p]) + y + 32768.0) * (1.0 / 65536.0));
        v = v < 0.0 ? 0.0 : v;
        v = v > 255.0 ? 255.0 : v;
        row[p] = static_cast<uchar>(static_cast<int>(v));
        y4[p] = y;
        x4[p] = x;
    }
}

// Filters `parallel` independent lines at once. Element i of line p is at
// base[i * step + p]: a strip of columns (step = bytes per row) or the
// channels of one row (step = bytes per pixel).
class LineFilter {
public:
    LineFilter(int radius, bool fixedPoint) : c_(radius), f_(c_), fixed_(fixedPoint)
    {
        gainN_ = (c_.n[0] + c_.n[1] + c_.n[2] + c_.n[3]) / (1 + c_.d[0] + c_.d[1] + c_.d[2] + c_.d[3]);
        gainM_ = (c_.m[0] + c_.m[1] + c_.m[2] + c_.m[3]) / (1 + c_.d[0] + c_.d[1] + c_.d[2] + c_.d[3]);
    }

    void Run(uchar* base, int count, ptrdiff_t step, int parallel)
    {
        if (fixed_)
            RunFixed(base, count, step, parallel);
        else
            RunFloat(base, count, step, parallel);
    }

private:
    void RunFixed(uchar* base, int count, ptrdiff_t step, int parallel)
    {
        const size_t P = static_cast<size_t>(parallel);
        forward_.resize(static_cast<size_t>(count) * P);
        hist_.resize(8 * P);
        double* yb = hist_.data();           // y history: 4 rows of P
        double* xb = hist_.data() + 4 * P;   // x history: 4 rows of P (original values)
        constexpr double s = 1.0 / 65536.0;
        const double causal[8] = {double(f_.n[0]), double(f_.n[1]), double(f_.n[2]), double(f_.n[3]),
                                  f_.d[0] * s, f_.d[1] * s, f_.d[2] * s, f_.d[3] * s};
        const double anticausal[8] = {double(f_.m[0]), double(f_.m[1]), double(f_.m[2]), double(f_.m[3]),
                                      f_.d[0] * s, f_.d[1] * s, f_.d[2] * s, f_.d[3] * s};

        // Causal pass, starting from the steady state of the first sample.
        for (size_t p = 0; p < P; ++p) {
            const int64_t x0 = base[p];
            const double ss = double((x0 * f_.sumN * 65536 + f_.denominator / 2) / f_.denominator);
            for (int k = 0; k < 4; ++k) {
                yb[k * P + p] = ss;
                xb[k * P + p] = double(x0);
            }
        }
        // Slot `head` holds the values one step back, head + 1 two steps, ...;
        // each step overwrites the oldest slot, which becomes the newest.
        int head = 0;
        for (int i = 0; i < count; ++i) {
            const int h1 = head, h2 = (head + 1) & 3, h3 = (head + 2) & 3, h4 = (head + 3) & 3;
            CausalStep(base + i * step, forward_.data() + static_cast<size_t>(i) * P, yb + h1 * P, yb + h2 * P,
                       yb + h3 * P, yb + h4 * P, xb + h1 * P, xb + h2 * P, xb + h3 * P, xb + h4 * P, P, causal);
            head = h4;
        }
        // Anti-causal pass, backwards from the steady state of the last sample.
        const uchar* lastRow = base + (count - 1) * step;
        for (size_t p = 0; p < P; ++p) {
            const int64_t xl = lastRow[p];
            const double ss = double((xl * f_.sumM * 65536 + f_.denominator / 2) / f_.denominator);
            for (int k = 0; k < 4; ++k) {
                yb[k * P + p] = ss;
                xb[k * P + p] = double(xl);
            }
        }
        head = 0;
        for (int i = count - 1; i >= 0; --i) {
            const int h1 = head, h2 = (head + 1) & 3, h3 = (head + 2) & 3, h4 = (head + 3) & 3;
            AntiCausalStep(base + i * step, forward_.data() + static_cast<size_t>(i) * P, yb + h1 * P, yb + h2 * P,
                           yb + h3 * P, yb + h4 * P, xb + h1 * P, xb + h2 * P, xb + h3 * P, xb + h4 * P, P,
                           anticausal);
            head = h4;
        }
    }

    void RunFloat(uchar* base, int count, ptrdiff_t step, int parallel)
    {
        const size_t P = static_cast<size_t>(parallel);
        forwardF_.resize(static_cast<size_t>(count) * P);
        histF_.resize(8 * P);
        double* yb = histF_.data();
        double* xb = histF_.data() + 4 * P;
        // Numerators scaled to an overall gain of exactly one.
        const double g = gainN_ + gainM_;
        const double n0 = c_.n[0] / g, n1 = c_.n[1] / g, n2 = c_.n[2] / g, n3 = c_.n[3] / g;
        const double m0 = c_.m[0] / g, m1 = c_.m[1] / g, m2 = c_.m[2] / g, m3 = c_.m[3] / g;
        const double d0 = c_.d[0], d1 = c_.d[1], d2 = c_.d[2], d3 = c_.d[3];
        for (size_t p = 0; p < P; ++p) {
            const double x0 = base[p];
            for (int k = 0; k < 4; ++k) {
                yb[k * P + p] = x0 * gainN_ / g;
                xb[k * P + p] = x0;
            }
        }
        int head = 0;
        for (int i = 0; i < count; ++i) {
            const uchar* row = base + i * step;
            double* out = forwardF_.data() + static_cast<size_t>(i) * P;
            const int h1 = head, h2 = (head + 1) & 3, h3 = (head + 2) & 3, h4 = (head + 3) & 3;
            double* y1 = yb + h1 * P; double* y2 = yb + h2 * P; double* y3 = yb + h3 * P; double* y4 = yb + h4 * P;
            double* x1 = xb + h1 * P; double* x2 = xb + h2 * P; double* x3 = xb + h3 * P; double* x4 = xb + h4 * P;
            for (size_t p = 0; p < P; ++p) {
                const double x = static_cast<int>(row[p]);
                const double y = n0 * x + n1 * x1[p] + n2 * x2[p] + n3 * x3[p] - d0 * y1[p] - d1 * y2[p] -
                                d2 * y3[p] - d3 * y4[p];
                out[p] = y;
                y4[p] = y;
                x4[p] = x;
            }
            head = h4;
        }
        const uchar* lastRow = base + (count - 1) * step;
        for (size_t p = 0; p < P; ++p) {
            const double xl = lastRow[p];
            for (int k = 0; k < 4; ++k) {
                yb[k * P + p] = xl * gainM_ / g;
                xb[k * P + p] = xl;
            }
        }
        head = 0;
        for (int i = count - 1; i >= 0; --i) {
            uchar* row = base + i * step;
            const double* fw = forwardF_.data() + static_cast<size_t>(i) * P;
            const int h1 = head, h2 = (head + 1) & 3, h3 = (head + 2) & 3, h4 = (head + 3) & 3;
            double* y1 = yb + h1 * P; double* y2 = yb + h2 * P; double* y3 = yb + h3 * P; double* y4 = yb + h4 * P;
            double* x1 = xb + h1 * P; double* x2 = xb + h2 * P; double* x3 = xb + h3 * P; double* x4 = xb + h4 * P;
            for (size_t p = 0; p < P; ++p) {
                const double y = m0 * x1[p] + m1 * x2[p] + m2 * x3[p] + m3 * x4[p] - d0 * y1[p] - d1 * y2[p] -
                                d2 * y3[p] - d3 * y4[p];
                const double x = static_cast<int>(row[p]);
                const double v = fw[p] + y + 0.5;
                row[p] = v <= 0 ? 0 : (v >= 255 ? 255 : static_cast<uchar>(v));
                y4[p] = y;
                x4[p] = x;
            }
            head = h4;
        }
    }

    Coefficients c_;
    FixedCoefficients f_;
    bool fixed_;
    double gainN_ = 0, gainM_ = 0;
    std::vector<int32_t> forward_;
    std::vector<double> hist_;
    std::vector<double> forwardF_, histF_;
};

}  // namespace

void GaussianBlur(QImage& bitmap, const QRect& rect, int radius1, int radius2)
{
    if (radius1 < 1 && radius2 < 1)
        return;
    const int depth = bitmap.depth();
    if (bitmap.isNull() || (depth != 8 && depth != 24 && depth != 32))
        return;
    const QRect area = rect.normalized() & bitmap.rect();
    if (area.isEmpty())
        return;
    const int bpp = depth / 8;
    const bool fixedPoint = std::max(radius1, radius2) <= 50;
    const ptrdiff_t stride = bitmap.bytesPerLine();
    uchar* origin = bitmap.bits() + area.top() * stride + area.left() * bpp;
    const int samples = area.width() * bpp;

    if (radius1 >= 1) {
        // Columns in strips, so that each step of the recursion runs along a row.
        LineFilter filter(radius1, fixedPoint);
        constexpr int kStrip = 256;
        for (int s = 0; s < samples; s += kStrip)
            filter.Run(origin + s, area.height(), stride, std::min(kStrip, samples - s));
    }
    if (radius2 >= 1) {
        // Rows are turned into columns a strip at a time, so that the same
        // wide inner loop serves both passes.
        LineFilter filter(radius2, fixedPoint);
        constexpr int kRows = 64;
        const int width = area.width();
        std::vector<uchar> strip(static_cast<size_t>(width) * kRows * bpp);
        for (int y0 = 0; y0 < area.height(); y0 += kRows) {
            const int rows = std::min(kRows, area.height() - y0);
            const int lane = rows * bpp;
            for (int r = 0; r < rows; ++r) {
                const uchar* src = origin + (y0 + r) * stride;
                for (int x = 0; x < width; ++x)
                    std::memcpy(&strip[static_cast<size_t>(x) * lane + r * bpp], src + x * bpp, static_cast<size_t>(bpp));
            }
            filter.Run(strip.data(), width, lane, lane);
            for (int r = 0; r < rows; ++r) {
                uchar* dst = origin + (y0 + r) * stride;
                for (int x = 0; x < width; ++x)
                    std::memcpy(dst + x * bpp, &strip[static_cast<size_t>(x) * lane + r * bpp], static_cast<size_t>(bpp));
            }
        }
    }
}
