/*
 * Holds the sheet's snap grid and its ten guide slots: persisting them, computing snap offsets,
 * hit-testing and drawing. The callers pick the smaller of the grid and guide offsets. Guides are
 * stored as one binary "Pos" blob of little-endian integers.
 */
#include "canvas/UGrid.h"

#include "core/Rounding.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>

VELMORA_PROPERTIES(TGrid, TPersistent)
{
    d.Bool("LineShape", &TGrid::LineShape);
    d.Bool("Visible", &TGrid::Visible);
    // Size is loaded through SetSize, so a stored pitch below 1 becomes 1 before any snap divides
    // by it.
    d.Integer("Size", &TGrid::Size, &TGrid::SetSize);
    d.Bool("Enabled", &TGrid::Enabled);
}

VELMORA_PROPERTIES(TGuide, TPersistent)
{
    d.Bool("Visible", &TGuide::Visible);
    d.Bool("Enabled", &TGuide::Enabled);
    // Count has no setter, so it always reads as kCount and is never loaded.
    d.Integer("Count", &TGuide::Count, nullptr);
    // hasPos is always true, so the guide positions are always written.
    d.Binary("Pos", &TGuide::hasPos, &TGuide::LoadPos, [](const TGuide& g, QByteArray& out) { out = g.SavePos(); });
}

QPoint TGrid::SnapOffset(QPoint p) const
{
    if (!Enabled)
        return QPoint(kNoSnap, kNoSnap);
    // Rounds v to the nearest multiple of the size and returns the distance moved, using 64-bit
    // math so values near the int32 limits cannot overflow. With size 50: v=74 gives 50-74=-24;
    // v=-30 gives -50+30=-20; v=75 gives 25, so halves go up.
    auto snap = [this](int32_t v) {
        const int64_t s = size_;
        return static_cast<int32_t>(s * Rounding::FloorDiv(int64_t(v) + s / 2, s) - v);
    };
    return QPoint(snap(p.x()), snap(p.y()));
}

void TGrid::Draw(TRenderContext& context, const TRect& page) const
{
    if (!Visible)
        return;
    QPainter* painter = context.painter;
    // m11 is the horizontal scale, so this is the distance between lattice points in device
    // pixels; for example size 50 at 0.5 pixels per unit gives 25.
    const double pitch = painter->worldTransform().m11() * size_;
    if (pitch < 2.0)
        return;
    // Only the part of the page that can show: a page in label units holds
    // far more lattice points than one window or band needs.
    QRectF area;
    // The area is in logical coordinates: either the clip box, or the whole device mapped back
    // through the inverse of the combined transform.
    if (painter->hasClipping()) {
        area = painter->clipBoundingRect();
    } else if (painter->device()) {
        bool invertible = false;
        const QTransform toLogical = painter->combinedTransform().inverted(&invertible);
        if (!invertible)
            return;
        area = toLogical.mapRect(QRectF(0, 0, painter->device()->width(), painter->device()->height()));
    }
    const int64_t step = size_;
    // The first lattice point at or after `from`, counted from the page's edge.
    auto firstFrom = [step](int64_t edge, double from) {
        // Rounds (from - edge) / step up, but never to a point before the page edge. With edge 0,
        // step 50 and from 120, this gives (120+49)/50 = 3, so the first point is 150; from -30
        // gives k=0, so 0.
        const int64_t k = std::max<int64_t>(0, Rounding::FloorDiv(int64_t(std::floor(from)) - edge + step - 1, step));
        return edge + k * step;
    };
    // Keeps huge coordinates inside a range whose conversion to int64 is well defined.
    auto clamp = [](double v) { return std::clamp(v, -4e9, 4e9); };
    const int64_t x0 = firstFrom(page.Left, clamp(area.left()));
    const int64_t y0 = firstFrom(page.Top, clamp(area.top()));
    // The +1 keeps a lattice point that lies exactly on the visible right edge. The min stops the
    // lattice at the page's right edge, which itself is not drawn.
    const int64_t xEnd = std::min<int64_t>(page.Right, int64_t(std::ceil(clamp(area.right()))) + 1);
    const int64_t yEnd = std::min<int64_t>(page.Bottom, int64_t(std::ceil(clamp(area.bottom()))) + 1);
    // Lines span the whole page, but only the columns and rows that reach the visible area are
    // drawn.
    if (LineShape) {
        for (int64_t x = x0; x < xEnd; x += step)
            painter->drawLine(QPointF(x, page.Top), QPointF(x, page.Bottom));
        for (int64_t y = y0; y < yEnd; y += step)
            painter->drawLine(QPointF(page.Left, y), QPointF(page.Right, y));
        return;
    }
    // One device pixel per lattice point, whatever the zoom.
    const QTransform t = painter->worldTransform();
    // The dots take the current pen colour.
    const QColor color = painter->pen().color();
    painter->save();
    // Drawing with an identity transform makes each fillRect exactly one device pixel. Each point
    // is mapped by the saved transform and floored to its pixel.
    painter->resetTransform();
    for (int64_t y = y0; y < yEnd; y += step) {
        for (int64_t x = x0; x < xEnd; x += step) {
            const QPointF d = t.map(QPointF(x, y));
            painter->fillRect(QRectF(std::floor(d.x()), std::floor(d.y()), 1, 1), color);
        }
    }
    painter->restore();
}

int TGuide::FirstFree() const
{
    for (int i = 0; i < kCount; ++i) {
        if (isEmptySlot(slots_[i]))
            return i;
    }
    return -1;
}

// Per axis, it picks the guide with the smallest distance within the tolerance; vertical guides
// give x offsets and horizontal guides give y offsets. Starting from kNoSnap lets the first
// candidate win, and ties keep the earlier slot. Example: guides at x=100 and x=108, point x=105,
// tolerance 5: -5 qualifies, then 3 beats it.
QPoint TGuide::SnapOffset(QPoint p, int32_t tolerance) const
{
    QPoint best(kNoSnap, kNoSnap);
    if (!Enabled)
        return best;
    for (const QPoint& g : slots_) {
        if (g.x() != 0) {
            const int64_t dx = int64_t(g.x()) - p.x();
            if (std::llabs(dx) <= tolerance && std::llabs(dx) < std::llabs(int64_t(best.x())))
                best.setX(static_cast<int32_t>(dx));
        } else if (g.y() != 0) {
            const int64_t dy = int64_t(g.y()) - p.y();
            if (std::llabs(dy) <= tolerance && std::llabs(dy) < std::llabs(int64_t(best.y())))
                best.setY(static_cast<int32_t>(dy));
        }
    }
    return best;
}

int TGuide::HitTest(QPoint p, int32_t tolerance) const
{
    if (!Enabled)
        return -1;
    // The result is the first slot in index order within tolerance, not the nearest guide.
    for (int i = 0; i < kCount; ++i) {
        const QPoint& g = slots_[i];
        if (g.x() != 0 && std::llabs(int64_t(g.x()) - p.x()) <= tolerance)
            return i;
        if (g.x() == 0 && g.y() != 0 && std::llabs(int64_t(g.y()) - p.y()) <= tolerance)
            return i;
    }
    return -1;
}

void TGuide::RemoveOutside(const TRect& page)
{
    for (QPoint& g : slots_) {
        // The page edges themselves count as inside.
        if (g.x() != 0 && (g.x() < page.Left || g.x() > page.Right))
            g = QPoint();
        else if (g.x() == 0 && g.y() != 0 && (g.y() < page.Top || g.y() > page.Bottom))
            g = QPoint();
    }
}

void TGuide::Draw(TRenderContext& context, const TRect& page) const
{
    if (!Visible)
        return;
    for (const QPoint& g : slots_) {
        if (g.x() != 0)
            context.painter->drawLine(QPointF(g.x(), page.Top), QPointF(g.x(), page.Bottom));
        else if (g.y() != 0)
            context.painter->drawLine(QPointF(page.Left, g.y()), QPointF(page.Right, g.y()));
    }
}

QByteArray TGuide::SavePos() const
{
    // The buffer is 4 + 10*8 = 84 bytes: the count, then for slot i, x at offset 4+8i and y at
    // offset 8+8i.
    QByteArray out(4 + kCount * 8, Qt::Uninitialized);
    char* w = out.data();
    qToLittleEndian<qint32>(kCount, w);
    for (int i = 0; i < kCount; ++i) {
        qToLittleEndian<qint32>(slots_[i].x(), w + 4 + i * 8);
        qToLittleEndian<qint32>(slots_[i].y(), w + 8 + i * 8);
    }
    return out;
}

void TGuide::LoadPos(const QByteArray& bytes)
{
    // Clearing first means that short, empty or negative-count input leaves the remaining slots
    // empty.
    slots_.fill(QPoint());
    if (bytes.size() < 4)
        return;
    const qint32 count = qFromLittleEndian<qint32>(bytes.constData());
    // Only whole pairs are read; for example 20 bytes hold (20-4)/8 = 2, and a trailing partial
    // pair is ignored.
    const qsizetype available = (bytes.size() - 4) / 8;
    const qsizetype n = std::min<qsizetype>({count < 0 ? 0 : count, available, kCount});
    for (qsizetype i = 0; i < n; ++i) {
        const char* r = bytes.constData() + 4 + i * 8;
        slots_[i] = QPoint(qFromLittleEndian<qint32>(r), qFromLittleEndian<qint32>(r + 4));
    }
}
