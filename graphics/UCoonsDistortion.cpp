/*
 * Warps points with a Coons patch built from four boundary sides, top, right, bottom and left,
 * each a list of up to kMaxPoints points. The points are in unit coordinates, where the
 * undistorted square has top at y 0, bottom at y 1, left at x 0 and right at x 1. TransformPoint
 * maps a point from the source rectangle into unit space. There it blends the four side curves,
 * from Evaluate, and subtracts the bilinear corner blend, then scales the result into the target
 * rectangle. Corners are shared between neighbouring sides: SetPoint keeps them equal, and
 * GetPoint reads past a side's ends into its neighbours. SaveData and LoadData carry the ID, the
 * points and the smooth flags, but not the rectangles.
 */
#include "graphics/UCoonsDistortion.h"

#include "core/ComponentStream.h"
#include "core/Extended80.h"
#include "core/Rounding.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

TCoonsDistortion::TCoonsDistortion() : ID(QUuid::createUuid()) {}

void TCoonsDistortion::SetCount(int side, int count)
{
    // Points and smooth flags are resized together, so each point always has one flag. New points
    // start at the origin and new flags start off.
    Side& s = sides_[size_t(side)];
    count = std::clamp(count, 0, kMaxPoints);
    s.points.resize(size_t(count));
    s.smooth.resize(size_t(count), 0);
}

void TCoonsDistortion::Clear()
{
    for (int side = 0; side < 4; ++side)
        SetCount(side, 0);
}

bool TCoonsDistortion::IsEmpty() const
{
    // Empty means no side has any point; the rectangles are not looked at.
    return std::all_of(sides_.begin(), sides_.end(), [](const Side& s) { return s.points.empty(); });
}

bool TCoonsDistortion::IsActive() const
{
    // A side of one point has no segment to evaluate (its parameters would
    // divide by zero), so every side needs two.
    if (std::any_of(sides_.begin(), sides_.end(), [](const Side& s) { return s.points.size() < 2; }))
        return false;
    return source_.Right != source_.Left && source_.Bottom != source_.Top && target_.Right != target_.Left &&
           target_.Bottom != target_.Top;
}

double TCoonsDistortion::param(int side, int index) const
{
    const int n = Count(side);
    // The parameters spread evenly from 0 to 1; for example, n = 5 gives index 2 the parameter
    // 0.5.
    return n < 2 ? 0.0 : double(index) / double(n - 1);
}

// Reading across the corners. The boundary runs top (left to right), right
// (top to bottom), bottom (right to left), left (bottom to top); each end of
// a side is a point of its neighbour:
//
//   side    before point 0 (index -k)        after the last point (last + k)
//   top     left, point k                    right, point k
//   right   top, point last - k              bottom, point last - k
//   bottom  left, point last - k             right, point last - k
//   left    top, point k                     bottom, point k
QPointF TCoonsDistortion::GetPoint(int side, int index) const
{
    const int n = Count(side);
    if (index >= 0 && index < n)
        return sides_[size_t(side)].points[size_t(index)];
    struct Step {
        int side;
        bool fromEnd;
    };
    static constexpr Step kBefore[4] = {{sdLeft, false}, {sdTop, true}, {sdLeft, true}, {sdTop, false}};
    static constexpr Step kAfter[4] = {{sdRight, false}, {sdBottom, true}, {sdRight, true}, {sdBottom, false}};
    const bool before = index < 0;
    // Example: top with n = 4 and index -1 gives k = 1, and the table reads left point 1. Index 5
    // gives k = 5 - 3 = 2, and the table reads right point 2. The clamp below stops at the
    // neighbour's end when k runs past it.
    const int k = before ? -index : index - (n - 1);
    const Step step = before ? kBefore[side] : kAfter[side];
    const int m = Count(step.side);
    // With an empty neighbour, the side's own end point is returned. An empty side with an empty
    // neighbour yields the origin.
    if (m == 0)
        return n > 0 ? sides_[size_t(side)].points[before ? 0 : size_t(n - 1)] : QPointF();
    const int at = std::clamp(step.fromEnd ? m - 1 - k : k, 0, m - 1);
    return sides_[size_t(step.side)].points[size_t(at)];
}

void TCoonsDistortion::setShared(int side, int index, QPointF point)
{
    // An index outside the neighbour, such as -1 on an empty side, is skipped.
    if (index >= 0 && index < Count(side))
        sides_[size_t(side)].points[size_t(index)] = point;
}

void TCoonsDistortion::SetPoint(int side, int index, QPointF point)
{
    const int n = Count(side);
    if (index < 0 || index >= n)
        return;
    sides_[size_t(side)].points[size_t(index)] = point;
    // While propagating_ is set, SetPoint only stores the point.
    if (propagating_)
        return;
    // The corners are shared: top-left by top and left, top-right by top
    // and right, bottom-right by right and bottom, bottom-left by left and
    // bottom. Moving one moves the other, one step only.
    propagating_ = true;
    const bool first = index == 0, last = index == n - 1;
    switch (side) {
    case sdTop:
        if (first)
            setShared(sdLeft, 0, point);
        if (last)
            setShared(sdRight, 0, point);
        break;
    case sdRight:
        if (first)
            setShared(sdTop, Count(sdTop) - 1, point);
        if (last)
            setShared(sdBottom, Count(sdBottom) - 1, point);
        break;
    case sdBottom:
        if (first)
            setShared(sdLeft, Count(sdLeft) - 1, point);
        if (last)
            setShared(sdRight, Count(sdRight) - 1, point);
        break;
    case sdLeft:
        if (first)
            setShared(sdTop, 0, point);
        if (last)
            setShared(sdBottom, 0, point);
        break;
    default:
        break;
    }
    propagating_ = false;
}

bool TCoonsDistortion::IsSmooth(int side, int index) const
{
    const Side& s = sides_[size_t(side)];
    return index >= 0 && index < int(s.smooth.size()) && s.smooth[size_t(index)] != 0;
}

void TCoonsDistortion::SetSmooth(int side, int index, bool smooth)
{
    Side& s = sides_[size_t(side)];
    if (index >= 0 && index < int(s.smooth.size()))
        s.smooth[size_t(index)] = smooth ? 1 : 0;
}

QPointF TCoonsDistortion::Evaluate(int side, double t) const
{
    const int n = Count(side);
    if (n == 0)
        return {};
    if (n == 1)
        return GetPoint(side, 0);
    // The first segment whose end parameter is not below t; beyond the ends
    // the first or last segment carries on.
    int j = n - 2;
    for (int s = 0; s <= n - 2; ++s)
        if (t <= param(side, s + 1)) {
            j = s;
            break;
        }
    const double tj = param(side, j), tj1 = param(side, j + 1);
    // pos is the segment end nearer to t. Example: n = 3 gives parameters 0, 0.5 and 1, so t = 0.3
    // picks j = 0. Since |0.3 - 0| = 0.3 > |0.3 - 0.5| = 0.2, pos = 1.
    const int pos = std::fabs(t - tj) < std::fabs(t - tj1) ? j : j + 1;
    if (IsSmooth(side, pos)) {
        const QPointF p = GetPoint(side, pos);
        // A smooth point becomes the control point of a quadratic curve between the midpoints of
        // its two segments. For pos at a side's end, GetPoint supplies the neighbour's point.
        const QPointF a = (GetPoint(side, pos - 1) + p) / 2.0;
        const QPointF b = (p + GetPoint(side, pos + 1)) / 2.0;
        const double tm = double(pos - 1) / double(n - 1), tp = double(pos + 1) / double(n - 1);
        // s maps t into the curve's range. Continuing the example, tm = 0 and tp = 1, so s = (0.6
        // - 0.5 - 0) / 1 = 0.1.
        const double s = (2.0 * t - param(side, pos) - tm) / (tp - tm);
        return (1 - s) * (1 - s) * a + 2 * s * (1 - s) * p + s * s * b;
    }
    const QPointF pj = GetPoint(side, j), pj1 = GetPoint(side, j + 1);
    if (tj1 == tj)
        return (pj + pj1) / 2.0;
    // Otherwise the point is linear along segment j. With the same numbers, u = 0.3 / 0.5 = 0.6.
    // For t outside 0..1, u leaves 0..1 and the end segment is extended.
    const double u = (t - tj) / (tj1 - tj);
    return pj + u * (pj1 - pj);
}

void TCoonsDistortion::TransformPoint(QPoint& p) const
{
    if (!IsActive())
        return;
    // Rectangle sizes are taken wide: stored values may lie anywhere in 32 bits.
    const double u = (double(p.x()) - source_.Left) / (double(source_.Right) - source_.Left);
    const double v = (double(p.y()) - source_.Top) / (double(source_.Bottom) - source_.Top);
    const QPointF p00 = GetPoint(sdTop, 0);
    const QPointF p10 = GetPoint(sdRight, 0);
    const QPointF p11 = GetPoint(sdBottom, Count(sdBottom) - 1);
    const QPointF p01 = GetPoint(sdLeft, Count(sdLeft) - 1);
    // The Coons sum adds the two pairs of opposite side curves, each weighted by the distance from
    // the other side. It then removes the four corners, which both pairs counted.
    const QPointF s = (1 - v) * Evaluate(sdTop, u) + v * Evaluate(sdBottom, u) + (1 - u) * Evaluate(sdLeft, v) +
                      u * Evaluate(sdRight, v) -
                      ((1 - u) * (1 - v) * p00 + u * (1 - v) * p10 + u * v * p11 + (1 - u) * v * p01);
    const double w = double(target_.Right) - target_.Left, h = double(target_.Bottom) - target_.Top;
    // The 0.01 lifts a product such as 49.996 to 50.006, so truncation gives 50 instead of 49. The
    // sum is taken in 64 bits so adding Left cannot overflow before the value is narrowed to 32
    // bits.
    const int64_t x = int64_t(target_.Left) + Rounding::Truncate(s.x() * w + 0.01);
    const int64_t y = int64_t(target_.Top) + Rounding::Truncate(s.y() * h + 0.01);
    p = QPoint(Rounding::Saturate32(x), Rounding::Saturate32(y));
}

void TCoonsDistortion::SetStrength(double percent)
{
    // f = 1 keeps every point, and f = 0 moves each point to its undistorted place. Example: f =
    // 0.5 and top point 1 of 3 at (0.7, 0.2) gives (0.5 + 0.5 × 0.2, 0.1) = (0.6, 0.1).
    const double f = percent / 100.0;
    auto along = [](int i, int n) { return double(i) / double(n - 1); };
    // Sides with fewer than two points have no undistorted places to move to.
    if (const int n = Count(sdTop); n >= 2)
        for (int j = 0; j < n; ++j) {
            const QPointF q = GetPoint(sdTop, j);
            SetPoint(sdTop, j, QPointF(along(j, n) + f * (q.x() - along(j, n)), f * q.y()));
        }
    if (const int n = Count(sdBottom); n >= 2)
        for (int k = 0; k < n; ++k) {
            const QPointF q = GetPoint(sdBottom, k);
            SetPoint(sdBottom, k, QPointF(along(k, n) + f * (q.x() - along(k, n)), 1 + f * (q.y() - 1)));
        }
    if (const int n = Count(sdRight); n >= 2)
        for (int c = 1; c < n - 1; ++c) {
            const QPointF q = GetPoint(sdRight, c);
            SetPoint(sdRight, c, QPointF(1 + f * (q.x() - 1), along(c, n) + f * (q.y() - along(c, n))));
        }
    if (const int n = Count(sdLeft); n >= 2)
        for (int e = 1; e < n - 1; ++e) {
            const QPointF q = GetPoint(sdLeft, e);
            SetPoint(sdLeft, e, QPointF(f * q.x(), along(e, n) + f * (q.y() - along(e, n))));
        }
}

void TCoonsDistortion::Assign(const TCoonsDistortion& other)
{
    if (this == &other)
        return;
    // The ID is copied too, so the copy carries the same identity; propagating_ is not copied.
    ID = other.ID;
    sides_ = other.sides_;
    source_ = other.source_;
    target_ = other.target_;
}

QByteArray TCoonsDistortion::SaveData() const
{
    int total = 0;
    for (const Side& s : sides_)
        total += int(s.points.size());
    // Layout: 16 bytes of UUID, then four 32-bit counts, 32 bytes in all. Each point takes two
    // 10-byte extended values, and each flag one byte, so 21 bytes per point. Example: two points
    // on each side gives total = 8 and 32 + 168 = 200 bytes.
    QByteArray out(32 + 21 * total, '\0');
    char* p = out.data();
    qToLittleEndian<quint32>(ID.data1, p);
    qToLittleEndian<quint16>(ID.data2, p + 4);
    qToLittleEndian<quint16>(ID.data3, p + 6);
    std::memcpy(p + 8, ID.data4, 8);
    p += 16;
    for (const Side& s : sides_) {
        qToLittleEndian<qint32>(qint32(s.points.size()), p);
        p += 4;
    }
    for (const Side& s : sides_)
        for (const QPointF& q : s.points) {
            const Extended80::Bytes x = Extended80::FromDouble(q.x()), y = Extended80::FromDouble(q.y());
            std::memcpy(p, x.data(), 10);
            std::memcpy(p + 10, y.data(), 10);
            p += 20;
        }
    for (const Side& s : sides_)
        for (uint8_t flag : s.smooth)
            *p++ = char(flag ? 1 : 0);
    return out;
}

void TCoonsDistortion::LoadData(const QByteArray& data)
{
    // Every count is checked, and the length must match them exactly,
    // before anything is allocated.
    if (data.size() < 32)
        throw EReadError(StreamMessages::ReadError());
    const char* p = data.constData();
    std::array<qint32, 4> counts{};
    qint64 total = 0;
    for (int side = 0; side < 4; ++side) {
        // The counts are read before the UUID because they decide whether the length is valid.
        // Bounding each by kMaxPoints keeps total small.
        counts[size_t(side)] = qFromLittleEndian<qint32>(p + 16 + 4 * side);
        if (counts[size_t(side)] < 0 || counts[size_t(side)] > kMaxPoints)
            throw EReadError(StreamMessages::ReadError());
        total += counts[size_t(side)];
    }
    if (data.size() != 32 + 21 * total)
        throw EReadError(StreamMessages::ReadError());
    QUuid id;
    id.data1 = qFromLittleEndian<quint32>(p);
    id.data2 = qFromLittleEndian<quint16>(p + 4);
    id.data3 = qFromLittleEndian<quint16>(p + 6);
    std::memcpy(id.data4, p + 8, 8);
    // Everything is decoded into locals and moved in only at the end, so the object is unchanged
    // if an exception leaves this method. The rectangles are left as they were.
    std::array<Side, 4> sides;
    const char* q = p + 32;
    for (int side = 0; side < 4; ++side) {
        Side& s = sides[size_t(side)];
        s.points.resize(size_t(counts[size_t(side)]));
        for (QPointF& point : s.points) {
            point = QPointF(Extended80::ToDouble(reinterpret_cast<const uint8_t*>(q)),
                            Extended80::ToDouble(reinterpret_cast<const uint8_t*>(q + 10)));
            q += 20;
        }
    }
    for (int side = 0; side < 4; ++side) {
        Side& s = sides[size_t(side)];
        s.smooth.resize(s.points.size());
        for (uint8_t& flag : s.smooth)
            flag = *q++ != 0 ? 1 : 0;
    }
    ID = id;
    sides_ = std::move(sides);
}
