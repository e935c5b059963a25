/*
 * Geometry of a single face: rectangles for its print area, cut line and hole, painter paths for
 * its shapes, a region for overlap tests, and drawing. OuterRect and PrintableHoleRect carry the
 * margin, so the paths built from them describe what is printed, while DrawCutLine uses the bare
 * Bounds and HoleRect. The barrel shape is built by BarrelPath from straight edges and
 * ThreePointArcTo arcs.
 */
#include "paper/UFaceInfo.h"

#include "core/Rounding.h"

#include <QPainter>

#include <cmath>
#include <numbers>

VELMORA_PROPERTIES(TFaceInfo, TPersistent) {}

// Centres the hole with integer division: bounds 1201 wide and a 410 hole give 791 / 2 = 395, the
// half unit dropped.
TRect TFaceInfo::HoleRect() const
{
    const int32_t left = Bounds.Left + (Bounds.Width() - CutCenterWidth) / 2;
    const int32_t top = Bounds.Top + (Bounds.Height() - CutCenterHeight) / 2;
    return TRect::FromSize(left, top, CutCenterWidth, CutCenterHeight);
}

void ThreePointArcTo(QPainterPath& path, QPointF middle, QPointF end)
{
    const QPointF start = path.currentPosition();
    const double ax = start.x(), ay = start.y(), bx = middle.x(), by = middle.y(), cx = end.x(), cy = end.y();
    // d is zero when the three points lie on one line; the threshold scales with the squared point
    // spread so the test does not depend on the coordinates' size.
    const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    const double chord = std::hypot(cx - ax, cy - ay) + std::hypot(bx - ax, by - ay);
    if (std::fabs(d) < 1e-9 * std::max(1.0, chord * chord)) {
        path.lineTo(end);
        return;
    }
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    // Circumcentre of the three points, the centre of the circle through them.
    const double ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    const double uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    const double radius = std::hypot(ax - ux, ay - uy);
    if (radius > 7999) {
        path.lineTo(end);
        return;
    }
    // Angles as the painter path counts them: counter-clockwise on screen.
    auto angleOf = [&](double x, double y) {
        // The y difference is negated because screen y grows downward.
        double a = std::atan2(-(y - uy), x - ux) * 180.0 / std::numbers::pi;
        return a < 0 ? a + 360 : a;
    };
    const double as = angleOf(ax, ay), am = angleOf(bx, by), ae = angleOf(cx, cy);
    auto ccw = [](double from, double to) {
        double s = std::fmod(to - from, 360.0);
        return s < 0 ? s + 360 : s;
    };
    // The sweep is counter-clockwise unless the middle lies outside that way: start 0, middle 90,
    // end 180 give +180, while a middle at 270 exceeds 180 and gives -180, the clockwise way
    // round.
    double sweep = ccw(as, ae);
    if (ccw(as, am) > sweep)  // the middle is not on the counter-clockwise way
        sweep -= 360;
    path.arcTo(QRectF(ux - radius, uy - radius, 2 * radius, 2 * radius), as, sweep);
    // The arc's own end point carries rounding noise; it is exactly `end`.
    path.setElementPositionAt(path.elementCount() - 1, end.x(), end.y());
}

QPainterPath BarrelPath(const TRect& r)
{
    const int32_t w = r.Width(), h = r.Height();
    // f is half the chord that the circle of diameter D cuts along the long sides: 1200 by 720
    // gives sqrt(600² − 360²) = 480, so the straight edges run from cx − 480 to cx + 480. A square
    // gives 0 and two half circles.
    const long double D = std::max(w, h), dd = std::min(w, h);
    const long double f = std::sqrt(std::fabs((D / 2) * (D / 2) - (dd / 2) * (dd / 2)));
    const int32_t cx = Rounding::RoundHalfEven((r.Left + r.Right) / 2.0);
    const int32_t cy = Rounding::RoundHalfEven((r.Top + r.Bottom) / 2.0);
    QPainterPath path;
    if (w > h) {
        const int32_t lo = Rounding::RoundHalfEven(double(cx - f)), hi = Rounding::RoundHalfEven(double(cx + f));
        path.moveTo(lo, r.Bottom);
        ThreePointArcTo(path, QPointF(r.Left, cy), QPointF(lo, r.Top));
        path.lineTo(hi, r.Top);
        ThreePointArcTo(path, QPointF(r.Right, cy), QPointF(hi, r.Bottom));
    } else {
        const int32_t lo = Rounding::RoundHalfEven(double(cy - f)), hi = Rounding::RoundHalfEven(double(cy + f));
        path.moveTo(r.Left, lo);
        ThreePointArcTo(path, QPointF(cx, r.Top), QPointF(r.Right, lo));
        path.lineTo(r.Right, hi);
        ThreePointArcTo(path, QPointF(cx, r.Bottom), QPointF(r.Left, hi));
    }
    path.closeSubpath();
    return path;
}

QPainterPath TFaceInfo::OuterPath(const TRect& r) const
{
    QPainterPath path;
    // A shape value not listed leaves the path empty.
    switch (Shape) {
    case TFaceShape::fsRect:
        path.addRect(r.ToQRectF());
        break;
    case TFaceShape::fsDoughnut:
    case TFaceShape::fsEllipse:
        path.addEllipse(r.ToQRectF());
        break;
    case TFaceShape::fsRoundRect:
    case TFaceShape::fsRectCD:
        // The corner ellipse is RoundSize wide and high.
        path.addRoundedRect(r.ToQRectF(), RoundSize / 2.0, RoundSize / 2.0);
        break;
    case TFaceShape::fsBarrelCD:
        path = BarrelPath(r);
        break;
    }
    return path;
}

QPainterPath TFaceInfo::HolePath(const TRect& r) const
{
    if (CenterShape == TCenterShape::csBarrel)
        return BarrelPath(r);
    QPainterPath path;
    path.addEllipse(r.ToQRectF());
    return path;
}

QPainterPath TFaceInfo::FacePath(bool withHole, bool toOrigin) const
{
    const QPoint o = originOffset(toOrigin);
    QPainterPath path = OuterPath(OuterRect().Offset(o.x(), o.y()));
    if (withHole && HasCenterHole()) {
        path.addPath(HolePath(PrintableHoleRect().Offset(o.x(), o.y())));
        // Odd-even filling turns the enclosed hole into a gap instead of filling it twice.
        path.setFillRule(Qt::OddEvenFill);
    }
    return path;
}

QRegion TFaceInfo::CreateRegion(bool withHole) const
{
    auto regionOf = [](const QPainterPath& p) {
        QRegion region;
        for (const QPolygonF& poly : p.toFillPolygons())
            region += QRegion(poly.toPolygon(), Qt::WindingFill);
        return region;
    };
    const TRect outer = OuterRect();
    // Rectangles skip the polygon conversion and stay exact; other shapes are flattened and
    // rounded to whole units.
    QRegion region = Shape == TFaceShape::fsRect ? QRegion(outer.ToQRect()) : regionOf(OuterPath(outer));
    if (withHole && HasCenterHole())
        region -= regionOf(HolePath(PrintableHoleRect()));
    return region;
}

void TFaceInfo::DrawFace(TRenderContext& context, bool toOrigin, bool crossMark) const
{
    QPainter* p = context.painter;
    const QPoint o = originOffset(toOrigin);
    TRect last = OuterRect().Offset(o.x(), o.y());
    p->drawPath(OuterPath(last));
    if (HasCenterHole()) {
        last = PrintableHoleRect().Offset(o.x(), o.y());
        p->drawPath(HolePath(last));
    }
    // last ends as the hole rectangle when there is one, so the cross marks the hole centre,
    // otherwise the outer centre.
    if (crossMark) {
        const QPoint c = last.Center();
        p->drawLine(c - QPoint(50, 0), c + QPoint(50, 0));
        p->drawLine(c - QPoint(0, 50), c + QPoint(0, 50));
    }
}

void TFaceInfo::DrawCutLine(TRenderContext& context, bool toOrigin) const
{
    // Without a margin the cut line would coincide with the drawn face outline.
    if (Margin == 0)
        return;
    QPainter* p = context.painter;
    const QPoint o = originOffset(toOrigin);
    p->drawPath(OuterPath(Bounds.Offset(o.x(), o.y())));
    if (HasCenterHole())
        p->drawPath(HolePath(HoleRect().Offset(o.x(), o.y())));
}

void TFaceInfo::DecodeFaceType(int value, TFaceShape& shape, QString& purpose)
{
    // Unknown numbers, 0 included, keep the rectangle with no purpose; 4 and 5 both give MOSquare.
    shape = TFaceShape::fsRect;
    purpose.clear();
    switch (value) {
    case 1: shape = TFaceShape::fsDoughnut; purpose = QStringLiteral("CD"); break;
    case 2: purpose = QStringLiteral("CDCover"); break;
    case 3: purpose = QStringLiteral("CDCaseTray"); break;
    case 4:
    case 5: purpose = QStringLiteral("MOSquare"); break;
    case 6: shape = TFaceShape::fsEllipse; break;
    case 7: shape = TFaceShape::fsRoundRect; break;
    default: break;
    }
}
