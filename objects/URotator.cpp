/*
 * Geometry helpers for turned shapes: transforming point lists in place, and finding the bounds of
 * a rotated rectangle or of the region a polygon fills.
 */
#include "objects/URotator.h"

#include <QPolygon>
#include <QRegion>

void TransformStroke(const TTransformer& transformer, TStroke& stroke)
{
    for (int i = 0; i < stroke.Count(); ++i) {
        QPoint p = stroke.Point(i);
        transformer.TransformPoint(p);
        stroke.SetPoint(i, p);
    }
}

TRect PolygonRegionBox(const QPolygon& polygon)
{
    // The box comes from the integer region the polygon fills under winding fill, not from its
    // vertices, and an empty region gives an empty rectangle.
    const QRect box = QRegion(polygon, Qt::WindingFill).boundingRect();
    if (box.isEmpty())
        return {};
    return TRect::FromQRect(box);
}

TRect RotatedBounds(const TRect& r, int angle)
{
    // Angles 0, 360 and -720 all leave a zero remainder, so the rectangle is only normalised.
    if (angle % 360 == 0)
        return r.Normalized();
    const TRotator rot(angle, r.Center());
    QPolygon corners;
    for (QPoint p : {QPoint(r.Left, r.Top), QPoint(r.Right, r.Top), QPoint(r.Right, r.Bottom), QPoint(r.Left, r.Bottom)})
        corners.append(rot.Rotated(p));
    // A quarter-turn multiple keeps the corners axis-aligned, so the region step is skipped.
    if (angle % 90 == 0) {
        // Still an upright rectangle: its region is exactly its box.
        const QRect box = corners.boundingRect();
        // Built from QRect's left plus width minus one: a box at x 10 with width 5 gives Right 14.
        return TRect(box.left(), box.top(), box.left() + box.width() - 1, box.top() + box.height() - 1);
    }
    return PolygonRegionBox(corners);
}
