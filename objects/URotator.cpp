#include "objects/URotator.h"

#include "core/Rounding.h"

#include <QPolygon>
#include <QRegion>

#include <cmath>
#include <numbers>

void TTransformer::TransformStroke(TStroke& stroke) const
{
    for (int i = 0; i < stroke.Count(); ++i) {
        QPoint p = stroke.Point(i);
        TransformPoint(p);
        stroke.SetPoint(i, p);
    }
}

void TRotator::SetAngle(int angle)
{
    angle_ = angle;
    const long double rad = angle * (std::numbers::pi_v<long double> / 180.0L);
    sin_ = std::sin(rad);
    cos_ = std::cos(rad);
}

void TRotator::TransformPoint(QPoint& p) const
{
    if (angle_ == 0)
        return;
    // Stored points and centres may lie anywhere in 32 bits: differences and
    // sums are formed wide, and the result saturates.
    const long double dx = static_cast<long double>(p.x()) - center_.x();
    const long double dy = static_cast<long double>(p.y()) - center_.y();
    // Half away from zero, computed in extended precision before narrowing.
    auto round = [](long double v) {
        return Rounding::Truncate(static_cast<double>(std::trunc(v < 0 ? v - 0.5L : v + 0.5L)));
    };
    p = QPoint(Rounding::Saturate32(int64_t(center_.x()) + round(dx * cos_ - dy * sin_)),
               Rounding::Saturate32(int64_t(center_.y()) + round(dx * sin_ + dy * cos_)));
}

TRect PolygonRegionBox(const QPolygon& polygon)
{
    const QRect box = QRegion(polygon, Qt::WindingFill).boundingRect();
    if (box.isEmpty())
        return {};
    return TRect::FromQRect(box);
}

TRect RotatedBounds(const TRect& r, int angle)
{
    if (angle % 360 == 0)
        return r.Normalized();
    const TRotator rot(angle, r.Center());
    QPolygon corners;
    for (QPoint p : {QPoint(r.Left, r.Top), QPoint(r.Right, r.Top), QPoint(r.Right, r.Bottom), QPoint(r.Left, r.Bottom)})
        corners.append(rot.Rotated(p));
    if (angle % 90 == 0) {
        // Still an upright rectangle: its region is exactly its box.
        const QRect box = corners.boundingRect();
        return TRect(box.left(), box.top(), box.left() + box.width() - 1, box.top() + box.height() - 1);
    }
    return PolygonRegionBox(corners);
}
