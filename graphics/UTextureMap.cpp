/*
 * Maps a rectangle of a bitmap onto a quadrilateral by scan-converting the quadrilateral and
 * copying, for each covered pixel, the source pixel under interpolated source coordinates.
 * ScanConvexPolygon walks two edges down from the topmost vertex and passes one span per row to a
 * callback, with attribute values and per-pixel steps. MapRectToQuad sets the source coordinates
 * as vertex attributes, and its callback copies pixels through CopySpan. RotatePicture and
 * RotateMaskedPicture turn a picture, and for a transparent bitmap its mask, through the same
 * corners.
 */
#include "graphics/UTextureMap.h"

#include "graphics/URotator.h"
#include "graphics/USafetyBitmap.h"
#include "graphics/UGraphic.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// A double as an int within reach of any clip rectangle.
int ClampToInt(double v)
{
    if (std::isnan(v))
        return 0;
    return int(std::clamp(v, double(INT_MIN / 2), double(INT_MAX / 2)));
}

// x and a are the edge's values at the current row's centre; dx and da are their changes per row.
struct Walker {
    double x = 0, dx = 0;
    double a[3] = {0, 0, 0}, da[3] = {0, 0, 0};
    int limit = 0;  // the first row the edge no longer serves
};

// Sets a walker on the edge p → q, evaluated at the centre of row k.
void SetEdge(Walker& w, const TScanVertex& p, const TScanVertex& q, int k, unsigned flags)
{
    const double dy = q.y - p.y;
    // A nearly horizontal edge gets factor 1 instead of a huge reciprocal. Evaluating at row k
    // lets an edge start on any row, including one below its top when the clip begins lower.
    const double c = std::fabs(dy) < 0.00001 ? 1.0 : 1.0 / dy;
    const double off = k + 0.5 - p.y;
    w.dx = c * (q.x - p.x);
    w.x = p.x + off * w.dx;
    for (int i = 0; i < 3; ++i)
        if (flags & (1u << i)) {
            w.da[i] = c * (q.attr[i] - p.attr[i]);
            w.a[i] = p.attr[i] + off * w.da[i];
        }
    // limit is the first row whose centre is not above q.y. For example, q.y = 3.5 gives 3, so
    // rows up to 2 (centre 2.5) use this edge.
    w.limit = ClampToInt(std::ceil(q.y - 0.5));
}

// Other depths, such as 1-bit, give 0, and MapRectToQuad then does nothing.
int BytesPerPixel(const QImage& image)
{
    switch (image.depth()) {
    case 8: return 1;
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
    }
}

int NearestIndex(const QList<QRgb>& table, QRgb colour)
{
    int best = 0, bestDistance = INT_MAX;
    for (int k = 0; k < table.size(); ++k) {
        const int dr = qRed(table[k]) - qRed(colour), dg = qGreen(table[k]) - qGreen(colour),
                  db = qBlue(table[k]) - qBlue(colour);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = k;
        }
    }
    return best;
}

void FillBackground(QImage& image, QRgb background)
{
    if (image.format() == QImage::Format_Indexed8)
        image.fill(uint(NearestIndex(image.colorTable(), background)));
    else if (image.format() == QImage::Format_Grayscale8)
        image.fill(uint(qGray(background)));
    else if (image.format() == QImage::Format_Alpha8)
        image.fill(uint(qAlpha(background)));
    else
        image.fill(QColor::fromRgb(background));
}

// Copies the source pixel under (u, v) (16.16) along a span; columns and rows
// stay within the source rectangle however the steps add up.
template <int Bpp>
void CopySpan(uchar* out, int count, int64_t u, int64_t v, int64_t du, int64_t dv, const uchar* const* rows,
              const QRect& r)
{
    // rows holds only the rectangle's lines, so the row index is taken relative to its top.
    const int64_t left = r.left(), right = r.right(), top = r.top(), bottom = r.bottom();
    for (int i = 0; i < count; ++i, out += Bpp, u += du, v += dv) {
        const int64_t col = std::clamp<int64_t>(u >> 16, left, right);
        const int64_t row = std::clamp<int64_t>(v >> 16, top, bottom);
        std::memcpy(out, rows[row - top] + col * Bpp, Bpp);
    }
}

}  // namespace

void ScanConvexPolygon(const TScanVertex* v, int lastIndex, unsigned flags, const TSpanProc& spanProc,
                       const QRect& clip)
{
    const int n = lastIndex + 1;
    if (n < 3 || !v || clip.isEmpty())
        return;
    // Only the three attribute bits are kept. A non-finite coordinate, or a non-finite attribute
    // in use, draws nothing.
    flags &= 7u;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y))
            return;
        for (int a = 0; a < 3; ++a)
            if ((flags & (1u << a)) && !std::isfinite(v[i].attr[a]))
                return;
    }
    int top = 0;
    for (int i = 1; i < n; ++i)
        if (v[i].y < v[top].y)
            top = i;

    // The first row is the first whose centre is at or below the top vertex, but not above the
    // clip.
    int k = std::max(ClampToInt(std::ceil(v[top].y - 0.5)), clip.top());
    int used = 0;
    // Two walkers leave the top vertex, one backwards through the vertex
    // order, one forwards; together they use each edge once.
    int li = top, ri = top;
    Walker left, right;
    // advance moves a walker onto its next edge and counts the edges used. Once all n are used it
    // fails, which ends the scan at the bottom of the polygon.
    auto advance = [&](Walker& w, int& index, bool forward) {
        if (used >= n)
            return false;
        const int to = forward ? (index + 1) % n : (index == 0 ? lastIndex : index - 1);
        SetEdge(w, v[index], v[to], k, flags);
        index = to;
        ++used;
        return true;
    };
    if (!advance(left, li, false) || !advance(right, ri, true))
        return;

    double steps[3] = {0, 0, 0}, values[3] = {0, 0, 0};
    for (; k <= clip.bottom(); ++k) {
        // These loops pass over edges that end before this row, such as horizontal ones.
        while (k >= left.limit)
            if (!advance(left, li, false))
                return;
        while (k >= right.limit)
            if (!advance(right, ri, true))
                return;
        const Walker* a = &left;
        const Walker* b = &right;
        if (b->x < a->x)
            std::swap(a, b);
        // Pixel centres from the left edge up to, not onto, the right edge.
        const int first = std::max(ClampToInt(std::ceil(a->x - 0.5)), clip.left());
        // Example: a.x = 1.2 and b.x = 4.5 give first = 1 and last = 3, the pixels with centres
        // 1.5, 2.5 and 3.5.
        const int last = std::min(ClampToInt(std::ceil(b->x - 0.5)) - 1, clip.right());
        if (last >= first) {
            const double width = b->x - a->x;
            const double c = std::fabs(width) < 0.00001 ? 1.0 : 1.0 / width;
            for (int i = 0; i < 3; ++i)
                if (flags & (1u << i)) {
                    // steps are the changes per pixel across the span, and values are taken at the
                    // first pixel's centre. Attributes not in flags stay 0.
                    steps[i] = (b->a[i] - a->a[i]) * c;
                    values[i] = a->a[i] + (first + 0.5 - a->x) * steps[i];
                }
            spanProc(k, first, steps, values, last);
        }
        for (Walker* w : {&left, &right}) {
            w->x += w->dx;
            for (int i = 0; i < 3; ++i)
                w->a[i] += w->da[i];
        }
    }
}

void MapRectToQuad(QImage& dest, const QImage& source, const QRect& sourceRect, QPoint topLeft, QPoint topRight,
                   QPoint bottomRight, QPoint bottomLeft, QRgb background, TRect* placement)
{
    // For an unsupported depth, or a rectangle that misses the source, dest stays as it was.
    const int bpp = BytesPerPixel(source);
    const QRect sr = sourceRect.intersected(source.rect());
    if (source.isNull() || bpp == 0 || sr.isEmpty())
        return;
    const QPoint corners[4] = {topLeft, topRight, bottomRight, bottomLeft};
    int64_t left = corners[0].x(), right = left, top = corners[0].y(), bottom = top;
    for (const QPoint& p : corners) {
        left = std::min<int64_t>(left, p.x());
        right = std::max<int64_t>(right, p.x());
        top = std::min<int64_t>(top, p.y());
        bottom = std::max<int64_t>(bottom, p.y());
    }
    // placement receives the corners' bounding box even when dest ends up empty below.
    if (placement)
        *placement = TRect(int32_t(left), int32_t(top), int32_t(right), int32_t(bottom));
    const int64_t w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0 || !UGraphic::SizeAcceptable(w, h)) {
        dest = QImage();
        return;
    }
    // dest takes the source's format and palette and starts as background, which shows wherever
    // the quadrilateral does not reach.
    dest = QImage(int(w), int(h), source.format());
    dest.setColorTable(source.colorTable());
    FillBackground(dest, background);

    // Four points on one line enclose nothing: only the background shows.
    int64_t area2 = 0;
    for (int i = 0; i < 4; ++i) {
        const QPoint& p = corners[i];
        const QPoint& q = corners[(i + 1) % 4];
        area2 += int64_t(p.x()) * q.y() - int64_t(q.x()) * p.y();
    }
    if (area2 == 0)
        return;

    // Corners are pixel edges, so source coordinates run from left to right + 1 and from top to
    // bottom + 1. Corner i of the quadrilateral takes corner i of the rectangle in the order
    // top-left, top-right, bottom-right, bottom-left.
    const double su[4] = {double(sr.left()), double(sr.right() + 1), double(sr.right() + 1), double(sr.left())};
    const double sv[4] = {double(sr.top()), double(sr.top()), double(sr.bottom() + 1), double(sr.bottom() + 1)};
    TScanVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        vertices[i].x = double(corners[i].x() - left);
        vertices[i].y = double(corners[i].y() - top);
        vertices[i].attr[0] = su[i];
        vertices[i].attr[1] = sv[i];
    }
    std::vector<const uchar*> rows(size_t(sr.height()));
    for (int y = 0; y < sr.height(); ++y)
        rows[size_t(y)] = source.constScanLine(sr.top() + y);
    const int64_t uMax = int64_t(sr.right() + 1) * 65536 - 1, vMax = int64_t(sr.bottom() + 1) * 65536 - 1;
    const int64_t uMin = int64_t(sr.left()) * 65536, vMin = int64_t(sr.top()) * 65536;
    // fixed converts to 16.16 and bounds the result, so the conversion to int64 stays in range for
    // huge steps.
    auto fixed = [](double x) {
        return int64_t(std::clamp(x * 65536.0, -9.0e15, 9.0e15));
    };
    const TSpanProc span = [&](int y, int firstX, const double* steps, const double* values, int lastX) {
        // Starting coordinates are held inside the source rectangle (a
        // negative start becomes 1/65536, as the first column's reads
        // always have), so a span that begins a hair outside reads its edge
        // pixel; rows are held the same way as columns.
        auto start = [](int64_t x, int64_t lo, int64_t hi) { return x < lo ? (lo == 0 ? 1 : lo) : std::min(x, hi); };
        const int64_t u = start(fixed(values[0]), uMin, uMax);
        const int64_t v = start(fixed(values[1]), vMin, vMax);
        const int64_t du = fixed(steps[0]), dv = fixed(steps[1]);
        uchar* out = dest.scanLine(y) + qsizetype(firstX) * bpp;
        const int count = lastX - firstX + 1;
        switch (bpp) {
        case 1: CopySpan<1>(out, count, u, v, du, dv, rows.data(), sr); break;
        case 2: CopySpan<2>(out, count, u, v, du, dv, rows.data(), sr); break;
        case 3: CopySpan<3>(out, count, u, v, du, dv, rows.data(), sr); break;
        default: CopySpan<4>(out, count, u, v, du, dv, rows.data(), sr); break;
        }
    };
    // All four vertices are scanned (last index 3), with both source coordinates as attributes,
    // clipped to dest.
    ScanConvexPolygon(vertices, 3, svAttr0 | svAttr1, span, QRect(0, 0, int(w), int(h)));
}

// Turns a rectangle of the given size about its top-left corner and maps the whole source onto it,
// so the source is also stretched to that size; dest takes the turned corners' bounding box. At 90
// degrees, (w, 0) goes to (0, w) and (0, h) to (−h, 0), so dest is h wide and w high.
void RotatePicture(const QImage& source, QImage& dest, int angle, QRgb background, QSize size)
{
    const TRotator rotator(angle, QPoint(0, 0));
    const int w = size.width(), h = size.height();
    MapRectToQuad(dest, source, source.rect(), rotator.Rotated(QPoint(0, 0)), rotator.Rotated(QPoint(w, 0)),
                  rotator.Rotated(QPoint(w, h)), rotator.Rotated(QPoint(0, h)), background);
}

void RotateMaskedPicture(const TSafetyBitmap& source, TSafetyBitmap& dest, int angle, QSize size)
{
    const QRgb white = qRgb(255, 255, 255);
    QImage picture;
    RotatePicture(source.Image(), picture, angle, white, size);
    // A turn that yields no picture leaves dest unchanged.
    if (picture.isNull())
        return;
    if (!source.Transparent()) {
        dest.SetImage(picture);
        dest.SetTransparent(false);
        return;
    }
    // The mask turned the same way, as a 24-bit picture: transparent pixels
    // (and the corners the turn leaves) white.
    const QImage mask = source.Mask();
    QImage mask24(mask.size(), QImage::Format_BGR888);
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* m = mask.constScanLine(y);
        uchar* out = mask24.scanLine(y);
        for (int x = 0; x < mask.width(); ++x)
            std::memset(out + 3 * x, (m[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0, 3);
    }
    QImage turned;
    RotatePicture(mask24, turned, angle, white, size);
    // Copying takes whole pixels, so the turned mask holds only 0 and 255. Testing the blue byte
    // against 128 turns them back into mask bits.
    QImage turnedMask(turned.size(), QImage::Format_Mono);
    turnedMask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    turnedMask.fill(0);
    for (int y = 0; y < turned.height(); ++y) {
        const uchar* t = turned.constScanLine(y);
        uchar* m = turnedMask.scanLine(y);
        for (int x = 0; x < turned.width(); ++x)
            if (t[3 * x] >= 128)
                m[x >> 3] |= uchar(0x80 >> (x & 7));
    }
    // SetImage drops any attached mask, so the turned mask is attached last. It matches the
    // picture's size because both turns used the same corners.
    dest.SetImage(picture);
    dest.SetTransparentColor(source.TransparentColor());
    dest.SetTransparent(true);
    dest.AttachMask(turnedMask);
}
