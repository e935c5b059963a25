#pragma once

#include "core/Rounding.h"

#include <QPoint>
#include <QRect>
#include <QRectF>

#include <algorithm>
#include <cstdint>

// Label units per inch: every length of papers, faces and objects is a whole
// number of tenths of a millimetre.
inline constexpr int32_t kLabelUnitsPerInch = 254;

// A rectangle with exclusive right and bottom edges, as every stored design
// and every region box of the program uses: Width = Right - Left. Geometry of
// papers, faces and objects is held in these, in label units (0.1 mm).
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    constexpr TRect() = default;
    constexpr TRect(int32_t l, int32_t t, int32_t r, int32_t b) : Left(l), Top(t), Right(r), Bottom(b) {}
    static constexpr TRect FromSize(int32_t l, int32_t t, int32_t w, int32_t h)
    {
        return {l, t, Rounding::Saturate32(int64_t(l) + w), Rounding::Saturate32(int64_t(t) + h)};
    }

    // Taken wide: a rectangle read from outside data may span more than the
    // 32-bit range, and its extent then saturates instead of wrapping.
    constexpr int32_t Width() const { return Rounding::Saturate32(int64_t(Right) - Left); }
    constexpr int32_t Height() const { return Rounding::Saturate32(int64_t(Bottom) - Top); }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    // Centre with division truncating toward zero; the sums are taken wide so
    // extreme stored values cannot overflow.
    constexpr QPoint Center() const
    {
        return QPoint(int32_t((int64_t(Left) + Right) / 2), int32_t((int64_t(Top) + Bottom) / 2));
    }
    constexpr QPoint TopLeft() const { return QPoint(Left, Top); }

    // Left <= Right and Top <= Bottom.
    constexpr TRect Normalized() const
    {
        return {std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right), std::max(Top, Bottom)};
    }
    // Edges pushed past the ends of the 32-bit range stop there.
    constexpr TRect Offset(int32_t dx, int32_t dy) const
    {
        return {Rounding::Saturate32(int64_t(Left) + dx), Rounding::Saturate32(int64_t(Top) + dy),
                Rounding::Saturate32(int64_t(Right) + dx), Rounding::Saturate32(int64_t(Bottom) + dy)};
    }
    constexpr TRect Inflated(int32_t dx, int32_t dy) const { return {Left - dx, Top - dy, Right + dx, Bottom + dy}; }
    constexpr bool Contains(QPoint p) const { return p.x() >= Left && p.x() < Right && p.y() >= Top && p.y() < Bottom; }
    // The overlap; empty (all zero) when there is none.
    constexpr TRect Intersected(const TRect& o) const
    {
        const TRect r{std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right), std::min(Bottom, o.Bottom)};
        return r.IsEmpty() ? TRect() : r;
    }
    // The smallest rectangle holding both; an empty one does not count.
    constexpr TRect United(const TRect& o) const
    {
        if (IsEmpty())
            return o;
        if (o.IsEmpty())
            return *this;
        return {std::min(Left, o.Left), std::min(Top, o.Top), std::max(Right, o.Right), std::max(Bottom, o.Bottom)};
    }

    constexpr bool operator==(const TRect&) const = default;

    QRect ToQRect() const { return QRect(Left, Top, Width(), Height()); }
    // Sizes taken wide: a rectangle of stored values may span more than 32 bits.
    QRectF ToQRectF() const { return QRectF(Left, Top, double(Right) - Left, double(Bottom) - Top); }
    static TRect FromQRect(const QRect& r) { return FromSize(r.x(), r.y(), r.width(), r.height()); }
};
