/*
 * Scales a rectangle of an 8-, 24- or 32-bit bitmap to fill a whole destination, either by taking
 * the nearest source pixel or with a separable linear or cubic filter. ResampleRect checks the
 * inputs, gives the destination the source's format and palette, and passes the work to Nearest or
 * to a Filter built for 1, 3 or 4 bytes per pixel. A Filter first resamples rows across
 * (Horizontal, behind the four-row cache in Row) into integers on the byte scale. Equal, Reduce or
 * Enlarge then combine those rows down the height and write the bytes. Pixels beyond the rectangle
 * are found through MapIndex according to the edge mode.
 */
#include "graphics/UResample.h"

#include "core/Rounding.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace UResample {

namespace {

using Rounding::FloorMod;

bool Supported(const QImage& image)
{
    const int depth = image.depth();
    return !image.isNull() && (depth == 8 || depth == 24 || depth == 32);
}

// Turns a value on the 256-times byte scale into a byte, rounding to nearest and clamping. For
// example, 51200 (200 × 256) gives 200, 65408 gives 256 and is clamped to 255, and anything
// negative gives 0; cubic overshoot ends here.
inline uchar ToByte(int64_t v)
{
    const int64_t b = (v + 128) >> 8;
    return static_cast<uchar>(v < 0 ? 0 : (b > 255 ? 255 : b));
}

// v / 2^bits rounded to the nearest, halves away from zero.
inline int64_t RoundShift(int64_t v, int bits)
{
    const int64_t half = int64_t(1) << (bits - 1);
    return v >= 0 ? (v + half) >> bits : -((-v + half) >> bits);
}

// Where row or column r of the rectangle (relative, possibly outside it) is
// read from, as an absolute index into the bitmap.
inline int MapIndex(int r, int origin, int size, int bitmapSize, int edgeMode)
{
    // Example with origin 10 and size 4, for r = −1: wrapping reads 13, clamping reads 10, and
    // emBitmap reads 9 when the bitmap has that column. Any edge mode other than emBitmap and
    // emWrap clamps to the rectangle.
    switch (edgeMode) {
    case emBitmap:
        return std::clamp(origin + r, 0, bitmapSize - 1);
    case emWrap:
        return origin + static_cast<int>(FloorMod(r, size));
    default:
        return origin + std::clamp(r, 0, size - 1);
    }
}

void Nearest(QImage& dest, const QImage& source, const QRect& rect, int bpp)
{
    const int64_t sW = rect.width(), sH = rect.height();
    const int dW = dest.width(), dH = dest.height();
    std::vector<int> columns(static_cast<size_t>(dW));
    // Each destination column reads the source column under its centre, floor(sW × (k + 0.5) / dW)
    // in integers, which always lies inside the rectangle, so the edge mode plays no part here.
    // With sW = 4 and dW = 8, k = 0 and 1 read column 0, and k = 2 reads column 1 (10 / 8).
    for (int k = 0; k < dW; ++k)
        columns[static_cast<size_t>(k)] = static_cast<int>((sW * k + sW / 2) / dW + rect.left());
    int previous = -1;
    for (int j = 0; j < dH; ++j) {
        const int row = static_cast<int>((sH * j + sH / 2) / dH + rect.top());
        uchar* d = dest.scanLine(j);
        // A repeated source row, as when enlarging, copies the finished destination row above
        // instead of gathering its pixels again.
        if (row == previous && j > 0) {
            std::memcpy(d, dest.constScanLine(j - 1), static_cast<size_t>(dW) * bpp);
            continue;
        }
        previous = row;
        const uchar* s = source.constScanLine(row);
        for (int k = 0; k < dW; ++k)
            std::memcpy(d + k * bpp, s + columns[static_cast<size_t>(k)] * bpp, static_cast<size_t>(bpp));
    }
}

// One destination row of a linear enlargement between two processed rows
// (weights 65536 - w1 and w1). Linear rows never leave 0..255, so the
// weighted sum fits 32 unsigned bits and needs no clamping: the same bytes
// as the general form. Built for wide vector units as well, chosen when the
// processor has them.
__attribute__((target_clones("avx2", "default"))) void LinearRow(uchar* d, const int32_t* r0, const int32_t* r1,
                                                                   uint32_t w1, int n)
{
    const uint32_t w0 = 65536 - w1;
    for (int i = 0; i < n; ++i)
        d[i] = uchar((((w0 * uint32_t(r0[i]) + w1 * uint32_t(r1[i])) >> 8) + 128) >> 8);
}

// The two-pass filter for C channels per pixel.
template <int C>
class Filter {
public:
    // padded_ holds one source row plus two pixels of margin on each side for enlargement. Slots
    // start at INT32_MIN, which no requested row equals, so an empty slot never matches. The
    // horizontal tables are built once because every row shares them.
    Filter(QImage& dest, const QImage& source, const QRect& rect, int edgeMode, int mode)
        : dest_(dest), source_(source), rect_(rect), edge_(edgeMode), mode_(mode), sW_(rect.width()),
          sH_(rect.height()), dW_(dest.width()), dH_(dest.height())
    {
        padded_.resize(static_cast<size_t>(sW_ + 4) * C);
        for (auto& slot : slots_) {
            slot.row = INT32_MIN;
            slot.values.resize(static_cast<size_t>(dW_) * C);
        }
        PrepareHorizontal();
    }

    void Run()
    {
        if (dH_ == sH_)
            Equal();
        else if (dH_ < sH_)
            Reduce();
        else
            Enlarge();
    }

private:
    struct Slot {
        int row;
        std::vector<int32_t> values;
    };

    // Horizontal tables: spans for reduction, positions for enlargement.
    void PrepareHorizontal()
    {
        if (dW_ < sW_) {
            const int64_t c = static_cast<int64_t>(double(sW_) / dW_ * 65536);
            // The reciprocal with 32 fractional bits and a rounded result: with
            // 16 bits and a truncated one, white came out as 254 at 20:1.
            e_ = static_cast<int64_t>((uint64_t(dW_) << 32) / uint64_t(sW_));
            spans_.resize(static_cast<size_t>(dW_));
            // Example with sW = 5 and dW = 2, so c = 163840 (2.5). Pixel 0 takes columns 0 and 1
            // at weight 256 and column 2 at 128. Pixel 1 takes column 2 at 128 and columns 3 and 4
            // at 256, with last = 5 and lastWeight 0. Both totals are 640 = 2.5 × 256.
            for (int i = 0; i < dW_; ++i) {
                const int64_t s0 = i * c, s1 = (i + 1) * c;
                Span& sp = spans_[static_cast<size_t>(i)];
                sp.first = static_cast<int>(s0 >> 16);
                sp.firstWeight = static_cast<int>((65536 - (s0 & 0xFFFF)) >> 8);
                sp.last = static_cast<int>(s1 >> 16);
                sp.lastWeight = sp.last < sW_ ? static_cast<int>((s1 & 0xFFFF) >> 8) : 0;
                if (sp.last >= sW_)
                    sp.last = sW_;
            }
        } else if (dW_ > sW_) {
            // For enlargement, p = i × s − half a pixel splits into the left neighbour g and the
            // fraction t in 0..65535. With sW = 2 and dW = 4, pixels 0..3 get (−1, 32768), (0, 0),
            // (0, 32768) and (1, 0). g stays within −1..sW − 1, so cubic reads from g − 1 to g + 2
            // stay inside the two-pixel margins.
            const int64_t s = int64_t(sW_) * 65536 / dW_;
            positions_.resize(static_cast<size_t>(dW_));
            for (int i = 0; i < dW_; ++i) {
                const int64_t p = i * s - 32768;
                const int64_t g = p >> 16;
                positions_[static_cast<size_t>(i)] = {static_cast<int>(g), static_cast<int>(p - g * 65536)};
            }
        }
    }

    // The processed (horizontally resampled) row r of the rectangle.
    const int32_t* Row(int r)
    {
        // On a miss, the slot at next_ is overwritten in turn, so a returned pointer stays valid
        // only until that slot comes round again. Enlarge's cubic branch holds four rows at once,
        // as many as there are slots. The vertical edge mode applies here, through MapIndex.
        for (Slot& slot : slots_)
            if (slot.row == r)
                return slot.values.data();
        Slot& slot = slots_[next_];
        next_ = (next_ + 1) % 4;
        slot.row = r;
        Horizontal(MapIndex(r, rect_.top(), sH_, source_.height(), edge_), slot.values.data());
        return slot.values.data();
    }

    void Horizontal(int row, int32_t* out)
    {
        const uchar* s = source_.constScanLine(row) + rect_.left() * C;
        if (dW_ == sW_) {
            for (int i = 0; i < sW_ * C; ++i)
                out[i] = s[i];
            return;
        }
        // Each reduced output is the weighted sum times e_ / 2^40, rounded, which is the weighted
        // mean on the byte scale. In the 5-to-2 example, white gives 255 × 640 × (2 / 5) / 256 =
        // 255.
        if (dW_ < sW_) {
            const uint64_t e = static_cast<uint64_t>(e_);
            for (int i = 0; i < dW_; ++i) {
                const Span& sp = spans_[static_cast<size_t>(i)];
                uint32_t sum[C];
                const uchar* p = s + sp.first * C;
                for (int ch = 0; ch < C; ++ch)
                    sum[ch] = p[ch] * static_cast<uint32_t>(sp.firstWeight);
                for (int k = sp.first + 1; k < sp.last; ++k) {
                    p = s + k * C;
                    for (int ch = 0; ch < C; ++ch)
                        sum[ch] += static_cast<uint32_t>(p[ch]) << 8;
                }
                if (sp.lastWeight > 0) {
                    p = s + sp.last * C;
                    for (int ch = 0; ch < C; ++ch)
                        sum[ch] += p[ch] * static_cast<uint32_t>(sp.lastWeight);
                }
                for (int ch = 0; ch < C; ++ch)
                    out[i * C + ch] = static_cast<int32_t>((sum[ch] * e + (uint64_t(1) << 39)) >> 40);
            }
            return;
        }
        // Enlargement: the row with two pixels of margin on each side.
        const uchar* line = source_.constScanLine(row);
        int32_t* P = padded_.data() + 2 * C;
        for (int i = 0; i < sW_ * C; ++i)
            P[i] = s[i];
        for (int i : {-2, -1, sW_, sW_ + 1}) {
            const int col = MapIndex(i, rect_.left(), sW_, source_.width(), edge_);
            for (int ch = 0; ch < C; ++ch)
                P[i * C + ch] = line[col * C + ch];
        }
        for (int i = 0; i < dW_; ++i) {
            const auto [g, t64] = positions_[static_cast<size_t>(i)];
            const int64_t t = t64;
            const int32_t* q = P + g * C;
            for (int ch = 0; ch < C; ++ch) {
                const int64_t p0 = q[ch], p1 = q[C + ch];
                if (mode_ == rmLinear) {
                    // |t × (p1 − p0)| < 2^24: 32 bits suffice, and divide quicker.
                    const int32_t diff = static_cast<int32_t>(p1 - p0);
                    out[i * C + ch] = static_cast<int32_t>(p0) + (static_cast<int32_t>(t) * diff + 32768) / 65536;
                } else {
                    // This is the Catmull–Rom spline through pm, p0, p1 and p2 in Horner form for
                    // t / 65536, halved at the end; t = 0 gives v = 0 and so p0 exactly. Unlike
                    // the linear branch, its results can leave 0..255, which the vertical pass
                    // clamps with ToByte.
                    const int64_t pm = q[-C + ch], p2 = q[2 * C + ch];
                    int64_t v = (t * (p2 - pm + 3 * (p0 - p1)) + 32768) / 65536;
                    v = (t * (v + 2 * pm - 5 * p0 + 4 * p1 - p2) + 32768) / 65536;
                    v = (t * (v + p1 - pm) + 32768) / 65536;
                    out[i * C + ch] = static_cast<int32_t>((2 * p0 + v) / 2);
                }
            }
        }
    }

    void Equal()
    {
        // Each processed row is scaled by 256 for ToByte, so cubic overshoot such as 262 becomes
        // 255 and −3 becomes 0.
        for (int j = 0; j < dH_; ++j) {
            const int32_t* r = Row(j);
            uchar* d = dest_.scanLine(j);
            for (int i = 0; i < dW_ * C; ++i)
                d[i] = ToByte(int64_t(r[i]) * 256);
        }
    }

    void Reduce()
    {
        // 64 bits: on tall bitmaps the products exceed 32 bits.
        const int64_t a = int64_t(sH_) * 65536 / dH_;
        // As across: 32 fractional bits, rounded (16 bits made a white
        // picture grey when many rows fall into one).
        const int64_t b = (int64_t(dH_) << 32) / sH_;
        std::vector<int64_t> acc(static_cast<size_t>(dW_) * C);
        const int n = dW_ * C;
        for (int j = 0; j < dH_; ++j) {
            // Destination row j covers source rows [j × a, (j + 1) × a) in 16.16, weighted in
            // 256ths like the horizontal spans. Example with sH = 3 and dH = 1: w0 = 256, rows 1
            // and 2 add 256 each, and w1 = 0, so acc / 256 is the plain sum. b × sum / 2^24 is
            // then sum × 256 / 3, and white gives 65280, which ToByte turns into 255.
            const int64_t start = j * a, end = (j + 1) * a;
            const int r0 = static_cast<int>(start >> 16), r1 = static_cast<int>(end >> 16);
            const int64_t w0 = (65536 - (start & 0xFFFF)) / 256;
            const int32_t* r = Row(r0);
            for (int i = 0; i < n; ++i)
                acc[static_cast<size_t>(i)] = r[i] * w0;
            for (int k = r0 + 1; k < r1 && k < sH_; ++k) {
                r = Row(k);
                for (int i = 0; i < n; ++i)
                    acc[static_cast<size_t>(i)] += int64_t(r[i]) * 256;
            }
            const int64_t w1 = (end & 0xFFFF) / 256;
            if (w1 > 0 && r1 < sH_ && r1 > r0) {
                r = Row(r1);
                for (int i = 0; i < n; ++i)
                    acc[static_cast<size_t>(i)] += r[i] * w1;
            }
            uchar* d = dest_.scanLine(j);
            for (int i = 0; i < n; ++i)
                d[i] = ToByte(RoundShift(b * (acc[static_cast<size_t>(i)] / 256), 24));
        }
    }

    void Enlarge()
    {
        const int64_t a = int64_t(sH_) * 65536 / dH_;
        const int n = dW_ * C;
        for (int j = 0; j < dH_; ++j) {
            // As across, g runs from −1 to sH − 1 and f from 0 to 65535. Rows g − 1..g + 2 outside
            // the rectangle are resolved by Row.
            const int64_t q = j * a - 32768;
            const int g = static_cast<int>(q >> 16);
            const int64_t f = q - int64_t(g) * 65536;
            uchar* d = dest_.scanLine(j);
            if (mode_ == rmLinear) {
                const int32_t* r0 = Row(g);
                const int32_t* r1 = Row(g + 1);
                LinearRow(d, r0, r1, uint32_t(f), n);
            } else {
                // The cubic weights use an 8-bit fraction c and sum to 65536. c = 0 gives (0,
                // 65536, 0, 0), so r0 returns unchanged; c = 128 gives (−4096, 36864, 36864,
                // −4096), Catmull–Rom's −1/16, 9/16, 9/16, −1/16. Dividing by 256 leaves the scale
                // ToByte expects.
                const int64_t c = f >> 8;
                const int64_t wm = -c * (c - 256) * (c - 256) / 512;
                const int64_t w0 = ((3 * c * c / 256) - 2 * c - 512) * (c - 256) / 2;
                const int64_t w1 = c * (4 * c - 3 * c * c / 256 + 256) / 2;
                const int64_t w2 = c * c * (c - 256) / 512;
                const int32_t* rm = Row(g - 1);
                const int32_t* r0 = Row(g);
                const int32_t* r1 = Row(g + 1);
                const int32_t* r2 = Row(g + 2);
                for (int i = 0; i < n; ++i)
                    d[i] = ToByte((wm * rm[i] + w0 * r0[i] + w1 * r1[i] + w2 * r2[i]) / 256);
            }
        }
    }

    struct Span {
        int first, firstWeight, last, lastWeight;
    };
    struct Position {
        int g, t;
    };

    QImage& dest_;
    const QImage& source_;
    QRect rect_;
    int edge_, mode_;
    int sW_, sH_, dW_, dH_;
    int64_t e_ = 0;
    std::vector<Span> spans_;
    std::vector<Position> positions_;
    std::vector<int32_t> padded_;
    Slot slots_[4];
    int next_ = 0;
};

}  // namespace

void ResampleRect(QImage& dest, const QImage& source, const QRect& sourceRect, int edgeMode, int mode)
{
    if (&dest == &source) {
        const QImage copy = source;  // shares the pixels; writing to dest detaches it
        ResampleRect(dest, copy, sourceRect, edgeMode, mode);
        return;
    }
    if (dest.isNull() || dest.width() < 1 || dest.height() < 1 || !Supported(source) || sourceRect.isEmpty() ||
        !source.rect().contains(sourceRect))
        return;
    // A destination of another format is replaced by a fresh image of its size. Otherwise it is
    // detached, so writing its scan lines changes no image that shares its pixels, including the
    // copy taken above.
    if (dest.format() != source.format()) {
        QImage fresh(dest.size(), source.format());
        if (fresh.isNull())
            return;
        dest = fresh;
    } else {
        dest.detach();
    }
    if (source.format() == QImage::Format_Indexed8)
        dest.setColorTable(source.colorTable());
    const int bpp = source.depth() / 8;
    if (mode == rmNearest) {
        Nearest(dest, source, sourceRect, bpp);
        return;
    }
    if (mode != rmLinear && mode != rmCubic)
        return;
    switch (bpp) {
    case 1: Filter<1>(dest, source, sourceRect, edgeMode, mode).Run(); break;
    case 3: Filter<3>(dest, source, sourceRect, edgeMode, mode).Run(); break;
    default: Filter<4>(dest, source, sourceRect, edgeMode, mode).Run(); break;
    }
}

void ResampleBitmap(QImage& dest, const QImage& source, int mode)
{
    ResampleRect(dest, source, source.rect(), emClamp, mode);
}

}  // namespace UResample
