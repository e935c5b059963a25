/*
 * TAALineRec reports each pixel near a line with its coverage. Setting the width, filter radius or
 * intensity marks it dirty. The next query or draw then rebuilds a profile of coverage by distance
 * from the line's centre, in 16.16 units shifted right by shift_, and a square table for the round
 * joint dot. DrawLine walks the line's major axis with a Bresenham error term and tracks the
 * signed perpendicular distance A of each centre pixel. It reports that pixel and its neighbours
 * across the line until the distance reaches extent_. TAALineAlphaMap points the callback and clip
 * at an 8-bit image.
 */
#include "graphics/UAALine.h"

#include "core/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// Entry i: the distance across one pixel for the slope i / 1024, in 16.16.
const std::array<int32_t, 1025>& SlopeTable()
{
    // Entry i is 65536 / sqrt(1 + s²) for s = i / 1024. For example, entry 512 (s = 0.5) is about
    // 58617.
    static const std::array<int32_t, 1025> table = [] {
        std::array<int32_t, 1025> t{};
        for (int i = 0; i < 1024; ++i) {
            const double s = i / 1024.0;
            t[i] = static_cast<int32_t>(65536.0 / std::sqrt(1.0 + s * s) + 0.5);
        }
        // Slope 1 is filled in directly as 65536 / sqrt 2, since the loop stops at 1023.
        t[1024] = static_cast<int32_t>(0.7071067811865475 * 65536 + 0.5);
        return t;
    }();
    return table;
}

// The part of a round filter of radius r beyond a chord at signed distance x
// from its centre.
double DiscBeyond(double x, double r)
{
    const double q = x / r;
    // Outside the disc, or when r is 0 so the ratio is infinite or not a number, nothing lies
    // beyond the chord; at x = 0 exactly half does.
    if (!(q >= -1.0 && q <= 1.0))
        return 0.0;
    return 0.5 - std::asin(q) / M_PI - x * std::sqrt(r * r - x * x) / (M_PI * r * r);
}

struct Step {
    int sx, sy;
};
// Straight, diagonal and across steps for each octant of a left-to-right walk.
constexpr Step kStraight[4] = {{1, 0}, {0, 1}, {1, 0}, {0, -1}};
// Octant is 2 × (y falls) + (steep). In octant 2, for example, the walk goes right, the diagonal
// is right and up, and across is up.
constexpr Step kDiagonal[4] = {{1, 1}, {1, 1}, {1, -1}, {1, -1}};
constexpr Step kAcross[4] = {{0, 1}, {1, 0}, {0, -1}, {1, 0}};

}  // namespace

// Touching the table here builds it when the first object is made rather than during the first
// draw.
TAALineRec::TAALineRec()
{
    SlopeTable();
}

int32_t TAALineRec::SlopeDistance(int32_t slope)
{
    // The slope is clamped to 0..65536 and dropped to 0..1024; for example, 32768 reads entry 512.
    return SlopeTable()[static_cast<size_t>(std::clamp(slope, 0, 65536) >> 6)];
}

void TAALineRec::SetHalfWidth(double value)
{
    // Only a real change marks the object dirty; each getter and draw rebuilds lazily.
    if (value != halfWidth_) {
        halfWidth_ = value;
        dirty_ = true;
    }
}

void TAALineRec::SetFilterRadius(double value)
{
    if (value != filterRadius_) {
        filterRadius_ = value;
        dirty_ = true;
    }
}

void TAALineRec::SetIntensity(double value)
{
    if (value != intensity_) {
        intensity_ = value;
        dirty_ = true;
    }
}

int32_t TAALineRec::Extent()
{
    if (dirty_)
        Rebuild();
    return extent_;
}

int32_t TAALineRec::Shift()
{
    if (dirty_)
        Rebuild();
    return shift_;
}

int TAALineRec::DotRadius()
{
    if (dirty_)
        Rebuild();
    return dotRadius_;
}

const std::vector<int32_t>& TAALineRec::Profile()
{
    if (dirty_)
        Rebuild();
    return profile_;
}

int TAALineRec::DotCoverage(int l, int j)
{
    if (dirty_)
        Rebuild();
    // Offsets beyond the radius have no coverage; the table stores row l and column j at (b + l) ×
    // (2b + 1) + (b + j).
    const int b = dotRadius_;
    if (l < -b || l > b || j < -b || j > b)
        return 0;
    return dotTable_[static_cast<size_t>((b + l) * (2 * b + 1) + (b + j))];
}

void TAALineRec::Rebuild()
{
    // Widths are kept to what a label can use: a pen of a few hundred pixels
    // at most, and never a negative or empty one.
    const double W = std::clamp(std::isfinite(halfWidth_) ? halfWidth_ : 0.0, 0.0, 4096.0);
    const double R = std::clamp(std::isfinite(filterRadius_) ? filterRadius_ : 0.0, 0.0, 4096.0);
    // NaN or infinite settings count as 0. The span never drops below 1/1024 pixel, so the table
    // always has a few entries.
    const double span = std::max(W + R, 1.0 / 65536.0 * 64);
    // For the defaults (0.6 + 0.4 = 1.0): shift is 10 and extent is 65536, so h is 64 entries, one
    // per 1/64 pixel.
    shift_ = std::max(0, Rounding::Truncate(std::log2(span)) + 10);
    extent_ = Rounding::Truncate(span * 65536 + 0.5);
    // Low bits are cleared so extent_ >> shift_ is a whole number of profile entries.
    extent_ = (extent_ >> shift_) << shift_;
    const int h = std::max(1, extent_ >> shift_);
    const double step = span / h;

    profile_.assign(static_cast<size_t>(h) + 2, 0);
    for (int k = 0; k < h + 2; ++k) {
        const double d = k * step;
        double v = 0.0;
        // v is the share of a radius-R disc centred at distance d that lies within the band |t| ≤
        // W. The branches cover a disc wholly inside the band, a disc wider than the band cut on
        // both sides or lying across it, and a disc cut by one edge only.
        if (R <= W && d < W - R)
            v = 1.0;
        else if (R > W && d < std::min(R - W, W))
            v = (1.0 - DiscBeyond(W - d, R)) - DiscBeyond(W + d, R);
        else if (R > W && d < R - W)
            v = DiscBeyond(d - W, R) - DiscBeyond(d + W, R);
        else if (d < W)
            v = 1.0 - DiscBeyond(W - d, R);
        else if (d < W + R)
            v = DiscBeyond(d - W, R);
        const int entry = Rounding::Truncate(v * 255 + 0.5);
        // For example, v = 0.5 gives entry 128. Intensity then scales it with round-half-even, and
        // values above 1 saturate at 255.
        profile_[static_cast<size_t>(k)] = std::clamp(Rounding::RoundHalfEven(entry * intensity_), 0, 255);
    }

    // The round dot stamped at the joints of a polyline.
    int b = 1;
    // b is the line's reach rounded up to whole pixels; for the default reach of one pixel, b is
    // 1.
    while (int64_t(b) * 65536 < extent_)
        ++b;
    dotRadius_ = b;
    const int side = 2 * b + 1;
    dotTable_.assign(static_cast<size_t>(side) * side, 0);
    auto cell = [&](int l, int j) -> uint8_t& { return dotTable_[static_cast<size_t>((b + l) * side + (b + j))]; };
    cell(0, 0) = static_cast<uint8_t>(profile_[0]);
    // Axis cells take the profile at j pixels while that is still inside the reach. For example, a
    // reach of 2.5 pixels gives b = 3 and fills j = 1 and 2.
    for (int j = 1; int64_t(j) * 65536 < extent_ && j <= b; ++j) {
        const uint8_t v = static_cast<uint8_t>(ProfileAt(int64_t(j) * 65536));
        cell(j, 0) = cell(-j, 0) = cell(0, j) = cell(0, -j) = v;
    }
    for (int l = 1; l <= b - 1; ++l) {
        for (int k = 1; k <= l; ++k) {
            const double e = std::sqrt(double(k) * k + double(l) * l);
            uint8_t v = 0;
            if (e <= b - 1) {
                // The radius b − 1 is scaled to just under b − 1 whole pixels. With b = 3, cell
                // (1,1) at 1.41 gets a value, while (2,1) at 2.24 lies beyond 2 and stays 0.
                const int64_t d = static_cast<int64_t>(e * ((b - 1) * 65536.0 - 1) / (b - 1));
                v = static_cast<uint8_t>(ProfileAt(d));
            }
            for (int sl : {-1, 1})
                for (int sk : {-1, 1}) {
                    cell(sl * l, sk * k) = v;
                    cell(sk * k, sl * l) = v;
                }
        }
    }
    dirty_ = false;
}

int TAALineRec::ProfileAt(int64_t distance) const
{
    // Negative distances read as the centre; anything past the table has no coverage.
    const int64_t index = std::max<int64_t>(0, distance) >> shift_;
    if (index >= static_cast<int64_t>(profile_.size()))
        return 0;
    return profile_[static_cast<size_t>(index)];
}

void TAALineRec::DrawLine(int x1, int y1, int x2, int y2)
{
    if (dirty_)
        Rebuild();
    // The end point is recorded before the callback check, so LineTo chains stay correct even with
    // no callback.
    current_ = QPoint(x2, y2);
    if (!plot_)
        return;
    // Ends are swapped so the walk always runs left to right, which the octant tables assume.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int64_t dx = int64_t(x2) - x1;
    const int64_t dy = int64_t(y2) - y1;
    const int64_t ady = dy < 0 ? -dy : dy;
    const int64_t major = std::max(dx, ady);
    const int64_t minor = std::min(dx, ady);
    // A zero-length line is a single pixel at centre coverage.
    if (major == 0) {
        Plot(x1, y1, profile_[0]);
        return;
    }
    const int octant = 2 * (dy < 0) + (ady > dx);
    const Step straight = kStraight[octant], diagonal = kDiagonal[octant], across = kAcross[octant];

    // u is the perpendicular spacing between neighbouring pixels across the line. w is how far A
    // moves on a straight step; a diagonal step moves it by w − u. For (0,0)→(10,5): slope 32768,
    // u 58617, w 29309.
    const int64_t slope = minor * 65536 / major;
    const int64_t u = SlopeTable()[static_cast<size_t>(slope >> 6)];
    const int64_t w = (slope * u + 32768) >> 16;
    int64_t A = 0;
    // E starts at 0 for that example, so the first step is diagonal, and A becomes 29309 − 58617 =
    // −29308, about −0.447 pixel from the line y = x/2.
    int64_t E = 2 * minor - major;
    int64_t x = x1;
    int64_t y = y1;
    int64_t first = 0, last = major;
    if (!clip_.isNull()) {
        // The steps whose centre pixel lies within reach of the clip along
        // the major axis; the state at the first of them follows in closed
        // form: after k steps the walk has taken (2 minor k + major) div
        // (2 major) diagonal steps.
        const int64_t margin = (extent_ >> 16) + 2;
        const int64_t lowX = int64_t(clip_.left()) - margin, highX = int64_t(clip_.right()) + margin;
        const int64_t lowY = int64_t(clip_.top()) - margin, highY = int64_t(clip_.bottom()) + margin;
        if (octant == 0 || octant == 2) {
            first = lowX - x1;
            last = highX - x1;
        } else if (octant == 1) {
            first = lowY - y1;
            last = highY - y1;
        } else {
            first = y1 - highY;
            last = y1 - lowY;
        }
        first = std::max<int64_t>(first, 0);
        last = std::min<int64_t>(last, major);
        if (first > last)
            return;
        // With minor 5 and major 10, after 3 steps (30 + 10) div 20 = 2 diagonal steps have been
        // taken, which matches a direct walk. The 128-bit products keep large coordinates from
        // overflowing.
        const int64_t diagonals =
            static_cast<int64_t>((__int128(2) * minor * first + major) / (__int128(2) * major));
        A = first * w - diagonals * u;
        E = static_cast<int64_t>(E + __int128(2) * minor * first - __int128(2) * major * diagonals);
        x += (first - diagonals) * straight.sx + diagonals * diagonal.sx;
        y += (first - diagonals) * straight.sy + diagonals * diagonal.sy;
    }
    for (int64_t i = first; i <= last; ++i) {
        const int px = static_cast<int>(x), py = static_cast<int>(y);
        Plot(px, py, ProfileAt(A < 0 ? -A : A));
        // The pixel n steps across on the positive side sits n × u − A from the line; the loop
        // stops once that reaches the line's reach.
        for (int n = 1;; ++n) {
            const int64_t d = n * u - A;
            if (d >= extent_)
                break;
            Plot(px + n * across.sx, py + n * across.sy, ProfileAt(d));
        }
        for (int n = 1;; ++n) {
            const int64_t d = n * u + A;
            if (d >= extent_)
                break;
            Plot(px - n * across.sx, py - n * across.sy, ProfileAt(d));
        }
        // A negative error means a straight step, otherwise a diagonal one; A follows the same
        // choice so it stays the centre pixel's distance.
        if (E < 0) {
            A += w;
            E += 2 * minor;
            x += straight.sx;
            y += straight.sy;
        } else {
            A += w - u;
            E += 2 * minor - 2 * major;
            x += diagonal.sx;
            y += diagonal.sy;
        }
    }
}

void TAALineRec::DrawDot(int x, int y)
{
    if (dirty_)
        Rebuild();
    // A dot of radius 1 or less adds nothing beyond the line's own pixels.
    if (!plot_ || dotRadius_ <= 1)
        return;
    const int b = dotRadius_;
    for (int j = -b; j <= b - 1; ++j)
        for (int l = -b; l <= b - 1; ++l)
            Plot(x + l, y + j, dotTable_[static_cast<size_t>((b + l) * (2 * b + 1) + (b + j))]);
}

void TAALineAlphaMap::AttachBitmap(QImage* bitmap)
{
    bitmap_ = bitmap;
    rows_.clear();
    width_ = height_ = 0;
    // Only one-byte-per-pixel images give rows; any other image leaves the size at 0, and
    // WriteAlpha then drops every pixel.
    if (bitmap && !bitmap->isNull() && bitmap->depth() == 8) {
        width_ = bitmap->width();
        height_ = bitmap->height();
        rows_.reserve(static_cast<size_t>(height_));
        for (int y = 0; y < height_; ++y)
            rows_.push_back(bitmap->scanLine(y));
    }
    SetPlot(&TAALineAlphaMap::WriteAlpha, this);
    // The clip is kept at least 1 × 1 so it is never a null rectangle, which would turn off
    // clipping and walk the whole line.
    SetClip(QRect(0, 0, std::max(width_, 1), std::max(height_, 1)));
}

void TAALineAlphaMap::WriteAlpha(void* param, int x, int y, int alpha)
{
    auto* self = static_cast<TAALineAlphaMap*>(param);
    if (x < 0 || y < 0 || x >= self->width_ || y >= self->height_)
        return;
    uchar& p = self->rows_[static_cast<size_t>(y)][x];
    // The largest value wins, so overlapping lines and joint dots do not build up darker pixels.
    if (alpha > p)
        p = static_cast<uchar>(alpha);
}
