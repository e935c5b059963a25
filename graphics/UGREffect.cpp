/*
 * Applies picture effects that copy a rectangle of Source into Target through one per-pixel
 * operation: a tone map toward a hue, brightness and contrast, a 3 × 3 box blur, exact colour
 * replacement and unsharp masking. The base class supplies the shared steps. prepareTarget checks
 * the format, clips the rectangle and sizes Target; beginRows, rowDone and endRows report one
 * progress step per 64 rows. Pixels are handled as raw bytes located through Layout, so 24- and
 * 32-bit formats share the same loops.
 */
#include "graphics/UGREffect.h"

#include "core/Rounding.h"
#include "graphics/ColorToRGB.h"
#include "graphics/UPhasedProgress.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Where the colour bytes of a pixel lie.
struct Layout {
    int bpp = 0;
    int red = 2, green = 1, blue = 0;
};

// bpp 0 marks formats no effect accepts. For the 32-bit formats the bytes in memory are blue,
// green, red, then alpha.
Layout LayoutOf(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_BGR888:
        return {3, 2, 1, 0};
    case QImage::Format_RGB888:
        return {3, 0, 1, 2};
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return {4, 2, 1, 0};  // 0xAARRGGBB, little-endian
    default:
        return {};
    }
}

// (2 × sum + 9) div 18 for sums of nine bytes, by a multiply that is exact
// over that range (at most 4599 before the division).
inline uint8_t BoxAverage(uint32_t sum9)
{
    // The result is the mean of the nine bytes rounded half up: a sum of 13 gives 35 × 3641 >> 16
    // = 1.
    return uint8_t(((2 * sum9 + 9) * 3641u) >> 16);
}

// Sums of each byte with its left and right neighbours (edge pixels count
// twice at the ends, three times in a one-pixel row).
void HorizontalSums(const uchar* p, int width, int bpp, uint16_t* out)
{
    const int n = width * bpp;
    if (width == 1) {
        for (int c = 0; c < bpp; ++c)
            out[c] = uint16_t(3 * p[c]);
        return;
    }
    // Sums fit in 16 bits, since three bytes add to at most 765.
    for (int c = 0; c < bpp; ++c)
        out[c] = uint16_t(2 * p[c] + p[c + bpp]);
    for (int i = bpp; i < n - bpp; ++i)
        out[i] = uint16_t(p[i - bpp] + p[i] + p[i + bpp]);
    for (int i = n - bpp; i < n; ++i)
        out[i] = uint16_t(p[i - bpp] + 2 * p[i]);
}

// One 3 × 3 box pass from `in` to `out` (which may be the same rows):
// the horizontal sums of a row are taken before the row is overwritten.
template <class RowIn, class RowOut, class Done>
void BoxPass(int width, int height, int bpp, RowIn in, RowOut out, Done rowDone)
{
    // ring holds the horizontal sums of three rows, row y in slot y mod 3, so a row's sums are
    // ready before the pass overwrites it.
    const int n = width * bpp;
    std::vector<uint16_t> ring(size_t(3) * size_t(n));
    auto sums = [&](int row) { return ring.data() + size_t(row % 3) * size_t(n); };
    HorizontalSums(in(0), width, bpp, sums(0));
    if (height > 1)
        HorizontalSums(in(1), width, bpp, sums(1));
    for (int y = 0; y < height; ++y) {
        // Rows 0 and 1 are summed before the loop, and each later step adds the row below. The top
        // and bottom rows reuse their own sums for the missing neighbour, so edges count twice
        // vertically as well.
        if (y >= 1 && y + 1 < height)
            HorizontalSums(in(y + 1), width, bpp, sums(y + 1));
        const uint16_t* a = sums(std::max(y - 1, 0));
        const uint16_t* b = sums(y);
        const uint16_t* c = sums(std::min(y + 1, height - 1));
        uchar* o = out(y);
        for (int i = 0; i < n; ++i)
            o[i] = BoxAverage(uint32_t(a[i]) + b[i] + c[i]);
        rowDone(y);
    }
}

}  // namespace

// ---------------------------------------------------------------- base

bool TGREffector::CanProcess(const QImage& image)
{
    return !image.isNull() && LayoutOf(image).bpp != 0;
}

QRect TGREffector::rect() const
{
    // An empty SourceRect means the whole picture; either way the result is clipped to the
    // picture.
    return (SourceRect.isEmpty() ? Source.rect() : SourceRect).intersected(Source.rect());
}

bool TGREffector::prepareTarget()
{
    if (!CanProcess(Source))
        return false;
    const QRect r = rect();
    if (r.isEmpty())
        return false;
    // Target is reallocated only when its format or size differs, so a reused Target keeps its
    // buffer.
    if (Target.format() != Source.format() || Target.size() != r.size())
        Target = QImage(r.size(), Source.format());
    Target.setColorTable(Source.colorTable());
    return true;
}

void TGREffector::beginRows(int extraSteps)
{
    // extraSteps reserves steps beyond the one per 64 rows.
    if (Progress)
        Progress->BeginPhase(0, rect().height() / 64 + 1 + extraSteps);
}

void TGREffector::rowDone(int row)
{
    if (Progress && (row + 1) % 64 == 0)
        Progress->Step();
}

void TGREffector::endRows()
{
    if (Progress)
        Progress->EndPhase();
}

// ---------------------------------------------------------------- mono-tone

std::array<QRgb, 256> TGREffectMonoTone::Table(TColor reference)
{
    // Hue and saturation of the reference colour, then every lightness in
    // that hue, each channel truncated.
    const QRgb ref = ColorToQRgb(reference);
    // The reference colour's hue and saturation in the HLS model. A pure red reference has h = 0
    // and s = 1, so level 0 maps to black, level 255 to white and the levels between to shades of
    // red.
    const double r = qRed(ref) / 255.0, g = qGreen(ref) / 255.0, b = qBlue(ref) / 255.0;
    const double maxc = std::max({r, g, b}), minc = std::min({r, g, b});
    const double sumc = maxc + minc, rangec = maxc - minc;
    const double l = sumc / 2.0;
    double h = 0.0, s = 0.0;
    if (minc != maxc) {
        s = l <= 0.5 ? rangec / sumc : rangec / (2.0 - maxc - minc);
        const double rc = (maxc - r) / rangec, gc = (maxc - g) / rangec, bc = (maxc - b) / rangec;
        if (r == maxc)
            h = bc - gc;
        else if (g == maxc)
            h = 2.0 + rc - bc;
        else
            h = 4.0 + gc - rc;
        h = std::fmod(h / 6.0, 1.0);
        if (h < 0)
            h += 1.0;
    }
    // Hue as a fraction of the full turn: the construction's 60° steps are sixths.
    auto channel = [](double m1, double m2, double hue) {
        // Hue wraps into 0..1 before choosing among the ramp up, plateau, ramp down and floor.
        hue = std::fmod(hue, 1.0);
        if (hue < 0)
            hue += 1.0;
        if (hue < 1.0 / 6.0)
            return m1 + (m2 - m1) * hue * 6.0;
        if (hue < 0.5)
            return m2;
        if (hue < 2.0 / 3.0)
            return m1 + (m2 - m1) * (2.0 / 3.0 - hue) * 6.0;
        return m1;
    };
    std::array<QRgb, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const double L = i / 255.0;
        double cr = L, cg = L, cb = L;
        if (s != 0.0) {
            const double m2 = L <= 0.5 ? L * (1.0 + s) : L + s - L * s;
            const double m1 = 2.0 * L - m2;
            cr = channel(m1, m2, h + 1.0 / 3.0);
            cg = channel(m1, m2, h);
            cb = channel(m1, m2, h - 1.0 / 3.0);
        }
        // Truncation, not rounding: 0.999 gives 254.
        auto level = [](double v) { return std::clamp(int(v * 255.0), 0, 255); };
        table[size_t(i)] = qRgb(level(cr), level(cg), level(cb));
    }
    return table;
}

void TGREffectMonoTone::Execute()
{
    if (!prepareTarget())
        return;
    const Layout L = LayoutOf(Source);
    const std::array<QRgb, 256> table = Table(Reference);
    // The table as bytes in the pixel's own order.
    std::array<std::array<uint8_t, 3>, 256> bytes{};
    for (size_t i = 0; i < 256; ++i) {
        bytes[i][size_t(L.red)] = uint8_t(qRed(table[i]));
        bytes[i][size_t(L.green)] = uint8_t(qGreen(table[i]));
        bytes[i][size_t(L.blue)] = uint8_t(qBlue(table[i]));
    }
    const QRect r = rect();
    beginRows();
    for (int y = 0; y < r.height(); ++y) {
        const uchar* s = Source.constScanLine(r.top() + y) + qsizetype(r.left()) * L.bpp;
        uchar* d = Target.scanLine(y);
        for (int x = 0; x < r.width(); ++x, s += L.bpp, d += L.bpp) {
            // Luminance weights 77, 150 and 29 sum to 256, so white gives index 255 and the index
            // always stays within the table.
            const int index = (29 * s[L.blue] + 150 * s[L.green] + 77 * s[L.red]) >> 8;
            std::memcpy(d, bytes[size_t(index)].data(), 3);
            if (L.bpp == 4)
                d[3] = s[3];
        }
        rowDone(y);
    }
    endRows();
}

// ---------------------------------------------------------------- brightness and contrast

std::array<uint8_t, 256> TGREffectBrightnessContrast::Table(int brightness, int contrast)
{
    // Both settings are percentages clamped to −100..100.
    const long double b = std::clamp(brightness / 100.0L, -1.0L, 1.0L);
    const long double c = std::clamp(contrast / 100.0L, -1.0L, 1.0L);
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        // Brightness shifts the level before contrast scales its distance from 0.5. Negative
        // contrast shrinks that distance by c + 1, positive contrast stretches it by 1 / (1 − c),
        // and full contrast thresholds at 0.5. With contrast −50, level 100 gives 100 / 2 + 63.75
        // = 113.75, stored as 114.
        const long double v = b + i / 255.0L;
        const long double e = v - 0.5L;
        long double result;
        if (c < 0)
            result = e * (c + 1) + 0.5L;
        else if (c < 1)
            result = e / (1 - c) + 0.5L;
        else
            result = v >= 0.5L ? 1 : 0;
        // trunc of x + 0.5 rounds halves up; values outside 0..255 are clamped.
        const long double level = std::trunc(result * 255.0L + 0.5L);
        table[size_t(i)] = uint8_t(std::clamp(level, 0.0L, 255.0L));
    }
    return table;
}

void TGREffectBrightnessContrast::Execute()
{
    if (!prepareTarget())
        return;
    const Layout L = LayoutOf(Source);
    const std::array<uint8_t, 256> table = Table(Brightness, Contrast);
    const QRect r = rect();
    const int n = r.width() * L.bpp;
    beginRows();
    for (int y = 0; y < r.height(); ++y) {
        const uchar* s = Source.constScanLine(r.top() + y) + qsizetype(r.left()) * L.bpp;
        uchar* d = Target.scanLine(y);
        // 3-byte pixels map every byte; 4-byte ones keep the fourth byte as it is.
        if (L.bpp == 3) {
            for (int i = 0; i < n; ++i)
                d[i] = table[s[i]];
        } else {
            for (int i = 0; i < n; i += 4) {
                d[i] = table[s[i]];
                d[i + 1] = table[s[i + 1]];
                d[i + 2] = table[s[i + 2]];
                d[i + 3] = s[i + 3];
            }
        }
        rowDone(y);
    }
    endRows();
}

// ---------------------------------------------------------------- blur

void TGREffectBlur::Execute()
{
    if (!prepareTarget())
        return;
    const Layout L = LayoutOf(Source);
    const QRect r = rect();
    // Repeat is the number of box passes, clamped to 0..kMaxRepeat; 0 copies the rectangle
    // unchanged.
    const int passes = std::clamp(Repeat, 0, kMaxRepeat);
    if (passes == 0) {
        for (int y = 0; y < r.height(); ++y)
            std::memcpy(Target.scanLine(y), Source.constScanLine(r.top() + y) + qsizetype(r.left()) * L.bpp,
                        size_t(r.width()) * size_t(L.bpp));
        return;
    }
    // The first pass reads the source; the later ones work in place on the
    // target, each row's sums being taken before the row is rewritten.
    auto done = [this](int y) { rowDone(y); };
    // Several passes make one phase of the progress, a step per pass.
    const bool phased = Progress && passes > 1;
    if (phased)
        Progress->BeginPhase(0, passes);
    // Each pass runs its own row phase, nested inside the pass phase when there are several.
    for (int pass = 0; pass < passes; ++pass) {
        beginRows();
        auto out = [this](int y) { return Target.scanLine(y); };
        if (pass == 0)
            BoxPass(
                r.width(), r.height(), L.bpp,
                [&](int y) { return Source.constScanLine(r.top() + y) + qsizetype(r.left()) * L.bpp; }, out, done);
        else
            BoxPass(r.width(), r.height(), L.bpp, [this](int y) { return Target.constScanLine(y); }, out, done);
        endRows();
    }
    if (phased)
        Progress->EndPhase();
}

// ---------------------------------------------------------------- colour change

void TGREffectColorChange::Execute()
{
    if (!prepareTarget())
        return;
    const Layout L = LayoutOf(Source);
    const QRgb from = ColorToQRgb(From), to = ColorToQRgb(To);
    // Built in memory order so the match compares raw bytes. Only exact colour matches are
    // replaced, and the fourth byte stays as copied.
    uint8_t fromBytes[3], toBytes[3];
    fromBytes[L.red] = uint8_t(qRed(from));
    fromBytes[L.green] = uint8_t(qGreen(from));
    fromBytes[L.blue] = uint8_t(qBlue(from));
    toBytes[L.red] = uint8_t(qRed(to));
    toBytes[L.green] = uint8_t(qGreen(to));
    toBytes[L.blue] = uint8_t(qBlue(to));
    const QRect r = rect();
    beginRows();
    for (int y = 0; y < r.height(); ++y) {
        const uchar* s = Source.constScanLine(r.top() + y) + qsizetype(r.left()) * L.bpp;
        uchar* d = Target.scanLine(y);
        std::memcpy(d, s, size_t(r.width()) * size_t(L.bpp));
        for (int x = 0; x < r.width(); ++x, d += L.bpp)
            if (d[0] == fromBytes[0] && d[1] == fromBytes[1] && d[2] == fromBytes[2])
                std::memcpy(d, toBytes, 3);
        rowDone(y);
    }
    endRows();
}

// ---------------------------------------------------------------- unsharp mask

void TGREffectUnsharpMask::Execute()
{
    if (!prepareTarget())
        return;
    const Layout L = LayoutOf(Source);
    const QRect r = rect();
    if (Progress)
        Progress->BeginPhase(0, 2);
    // Strength is clamped to 0..kMaxRepeat, then rounded half to even, so a Strength of 0.5 gives
    // no blur.
    TGREffectBlur blur(Rounding::RoundHalfEven(std::clamp(Strength, 0.0, double(TGREffectBlur::kMaxRepeat))));
    blur.Source = Source;
    blur.SourceRect = r;
    // Target's buffer goes into the blur and comes back, so the blurred rectangle lands in Target
    // without a new allocation when its size and format already match.
    blur.Target = std::move(Target);
    // The blur's progress runs as the first of this phase's two steps.
    blur.Progress = Progress;
    blur.Execute();
    Target = std::move(blur.Target);
    beginRows();
    const int n = r.width() * L.bpp;
    for (int y = 0; y < r.height(); ++y) {
        const uchar* s = Source.constScanLine(r.top() + y) + qsizetype(r.left()) * L.bpp;
        uchar* d = Target.scanLine(y);
        for (int i = 0; i < n; ++i)
            d[i] = uint8_t(std::clamp(2 * int(s[i]) - int(d[i]), 0, 255));
        // The alpha bytes were blurred and sharpened too, so they are restored from the source.
        if (L.bpp == 4)
            for (int i = 3; i < n; i += 4)
                d[i] = s[i];
        rowDone(y);
    }
    endRows();
    if (Progress)
        Progress->EndPhase();
}
