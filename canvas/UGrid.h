#pragma once

#include "canvas/UCanvas.h"
#include "core/Geometry.h"
#include "core/Persistent.h"

#include <QPoint>
#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdint>

// Snap offsets use this for "no snapping on this axis".
inline constexpr int32_t kNoSnap = 2147483647;

// The snap grid of a sheet, in label units.
class TGrid : public TPersistent {
    VELMORA_PERSISTENT(TGrid)
public:
    bool LineShape = false;  // lines (true) or dots (false)
    bool Visible = false;
    bool Enabled = false;

    int32_t Size() const { return size_; }
    // A pitch below 1 (a damaged file) is taken as 1: snapping must never
    // divide by zero.
    void SetSize(int32_t size) { size_ = size < 1 ? 1 : size; }

    // The offset that moves a point onto the nearest grid point, per axis;
    // kNoSnap on both axes when snapping is off. Negative coordinates snap to
    // their nearest grid point too.
    QPoint SnapOffset(QPoint p) const;

    // Lines or dots over the page, when visible. A grid denser than two
    // device pixels is not drawn: it would only grey the page.
    void Draw(TRenderContext& context, const TRect& page) const;

private:
    int32_t size_ = 50;
};

// Up to ten guide lines of a sheet. Slot (x, 0) with x != 0 is a vertical
// guide at x; (0, y) with y != 0 a horizontal guide at y; (0, 0) is empty.
class TGuide : public TPersistent {
    VELMORA_PERSISTENT(TGuide)
public:
    static constexpr int kCount = 10;

    bool Visible = false;
    bool Enabled = false;
    int Count() const { return kCount; }

    QPoint Get(int index) const { return slots_.at(index); }
    void Set(int index, QPoint p) { slots_.at(index) = p; }
    // The lowest empty slot, or -1.
    int FirstFree() const;
    bool IsEmpty() const { return std::all_of(slots_.begin(), slots_.end(), isEmptySlot); }

    QPoint SnapOffset(QPoint p, int32_t tolerance) const;
    // The first guide within the tolerance of the point, or -1.
    int HitTest(QPoint p, int32_t tolerance) const;
    // Clears every guide that lies outside the page.
    void RemoveOutside(const TRect& page);
    void Draw(TRenderContext& context, const TRect& page) const;

    // The stored "Pos" bytes: a 32-bit count then count (x, y) pairs, all
    // little-endian. Reading takes at most ten pairs and never more than the
    // bytes hold; missing slots are empty.
    QByteArray SavePos() const;
    void LoadPos(const QByteArray& bytes);

private:
    bool hasPos() const { return true; }
    static bool isEmptySlot(QPoint p) { return p.x() == 0 && p.y() == 0; }
    std::array<QPoint, kCount> slots_{};
};
