/*
 * Helpers for placing draw objects on a face. The functions work on a drawing-order vector or on a
 * list of objects, and size and move objects only through their IDOEncloseBounds capability.
 * Z-order moves keep each object within its LayerGroup band and announce a change only when the
 * object actually moved. The other helpers keep pasted objects inside a rectangle, map objects
 * between rectangles, give a picture's natural size, and fit and centre a new object.
 */
#include "objects/UDOPlacement.h"

#include "core/Rounding.h"
#include "objects/UDrawObject.h"

#include <algorithm>

namespace DOPlacement {

bool BringToFront(std::vector<TDrawObject*>& order, TDrawObject* object)
{
    auto it = std::find(order.begin(), order.end(), object);
    if (it == order.end())
        return false;
    // The old index is taken before erasing and compared with the index in the shortened vector.
    // Equal means the object went back to where it was.
    const size_t from = size_t(it - order.begin());
    order.erase(it);
    size_t to = order.size();
    // Example: [A(0), B(0), C(1)] with A brought forward. After erasing A it is [B, C]; C is the
    // first higher group, so A goes to index 1, giving [B, A, C]. The index changed from 0 to 1,
    // so Changed runs and the answer is true.
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i]->LayerGroup() > object->LayerGroup()) {
            to = i;
            break;
        }
    }
    order.insert(order.begin() + std::ptrdiff_t(to), object);
    if (to == from)
        return false;
    object->Changed();
    return true;
}

bool SendToBack(std::vector<TDrawObject*>& order, TDrawObject* object)
{
    auto it = std::find(order.begin(), order.end(), object);
    if (it == order.end())
        return false;
    const size_t from = size_t(it - order.begin());
    order.erase(it);
    size_t to = 0;
    // Scans from the back for the last object of a lower group; with none, the object goes to
    // index 0.
    for (size_t i = order.size(); i-- > 0;) {
        if (order[i]->LayerGroup() < object->LayerGroup()) {
            to = i + 1;
            break;
        }
    }
    order.insert(order.begin() + std::ptrdiff_t(to), object);
    if (to == from)
        return false;
    object->Changed();
    return true;
}

void InsertOnTopOfBand(std::vector<TDrawObject*>& order, TDrawObject* object)
{
    // An object not yet in the order is appended first, so BringToFront always finds it; its
    // result is not needed.
    if (std::find(order.begin(), order.end(), object) == order.end())
        order.push_back(object);
    BringToFront(order, object);
}

void KeepInside(const std::vector<TDrawObject*>& objects, const TRect& target)
{
    for (TDrawObject* object : objects) {
        auto* enclose = Supports<IDOEncloseBounds>(object);
        if (!enclose)
            continue;
        const QPoint offset = KeepInsideOffset(enclose->GetBounds(), target);
        if (!offset.isNull())
            enclose->Offset(offset.x(), offset.y());
    }
}

QPoint KeepInsideOffset(const TRect& bounds, const TRect& target)
{
    // Pasted objects may lie anywhere in 32 bits: the distances are taken
    // wide, and an offset that would not fit is cut at the ends of the range.
    constexpr int64_t kInside = 10;
    const QPoint c = bounds.Center();
    auto axis = [](int64_t centre, int64_t low, int64_t high) -> int32_t {
        // Example on the x axis with target 0..1000: centre 3 gives 7, centre 995 gives -5, centre
        // 500 gives 0. If a narrow target puts the centre near both ends, the low end wins.
        if (centre - low < kInside)
            return Rounding::Saturate32(low + kInside - centre);
        if (high - centre < kInside)
            return Rounding::Saturate32(high - kInside - centre);
        return 0;
    };
    return QPoint(axis(c.x(), target.Left, target.Right), axis(c.y(), target.Top, target.Bottom));
}

void ScaleObjects(const std::vector<TDrawObject*>& objects, const TRect& from, const TRect& to)
{
    // Identical rectangles leave every object untouched.
    if (from == to)
        return;
    const bool scaleX = from.Width() != 0;
    const bool scaleY = from.Height() != 0;
    for (TDrawObject* object : objects) {
        auto* enclose = Supports<IDOEncloseBounds>(object);
        if (!enclose)
            continue;
        const TRect b = enclose->GetBounds();
        int left = b.Left, top = b.Top, width = b.Width(), height = b.Height();
        if (scaleX) {
            // Example: from (0,0)-(100,100) to (0,0)-(200,50), with bounds left 10 and width 20.
            // Left becomes 20 and width 40. Along y the factor is one half.
            left = from.Left + Rounding::MulDiv(b.Left - from.Left, to.Width(), from.Width());
            width = Rounding::MulDiv(b.Width(), to.Width(), from.Width());
        }
        if (scaleY) {
            top = from.Top + Rounding::MulDiv(b.Top - from.Top, to.Height(), from.Height());
            height = Rounding::MulDiv(b.Height(), to.Height(), from.Height());
        }
        // Shifts by the difference of the two origins. On an axis where A has no extent, this
        // shift is the only change.
        left += to.Left - from.Left;
        top += to.Top - from.Top;
        enclose->Offset(left - b.Left, top - b.Top);
        enclose->SetBoundsSize(width, height);
    }
}

QSize NaturalPictureSize(QSize pixels)
{
    // The scaled value is never below 30 on either axis, so an empty picture comes out 30 by 30.
    return QSize(std::max(30, Rounding::MulDiv(pixels.width(), kLabelUnitsPerInch, 180)),
                 std::max(30, Rounding::MulDiv(pixels.height(), kLabelUnitsPerInch, 180)));
}

void FitAndCentre(TDrawObject& object, QSize logicalSize, QPoint centre)
{
    auto* enclose = Supports<IDOEncloseBounds>(&object);
    if (!enclose)
        return;
    const TRect b = enclose->GetBounds();
    int w = b.Width(), h = b.Height();
    const auto* position = Supports<IDOPosition>(&object);
    const bool keepsAspect = position && position->KeepsAspect();
    // The w > 0 and h > 0 test keeps the divisions below from dividing by zero.
    if (keepsAspect && (w > logicalSize.width() || h > logicalSize.height()) && w > 0 && h > 0) {
        // The larger overshoot decides the factor.
        if (int64_t(w) * logicalSize.height() >= int64_t(h) * logicalSize.width()) {
            h = Rounding::MulDiv(h, logicalSize.width(), w);
            w = logicalSize.width();
        } else {
            w = Rounding::MulDiv(w, logicalSize.height(), h);
            h = logicalSize.height();
        }
    } else {
        // Objects that keep no aspect, or already fit, are clamped side by side.
        w = std::min(w, logicalSize.width());
        h = std::min(h, logicalSize.height());
    }
    enclose->SetBoundsSize(w, h);
    const QPoint c = enclose->GetBounds().Center();
    enclose->Offset(centre.x() - c.x(), centre.y() - c.y());
}

}  // namespace DOPlacement
