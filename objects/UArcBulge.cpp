/*
 * Converts between a circular arc given as a chord plus a signed bulge and its centre, radius and
 * angles, and between the bulge and the arc's middle-point handle. All geometry is computed in
 * doubles, and every integer result is truncated toward zero by Rounding::Truncate.
 */
#include "objects/UArcBulge.h"

#include "core/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 2.0 * M_PI;

// Maps any angle in radians into [0, 2*pi); for example -pi/2 becomes 3*pi/2.
double normalizedAngle(double a)
{
    a = std::fmod(a, kTwoPi);
    if (a < 0)
        a += kTwoPi;
    if (a >= kTwoPi)  // fmod of a tiny negative value plus 2*pi can round up to 2*pi
        a = 0;
    return a;
}

}  // namespace

TArcGeometry ArcFromBulge(QPoint p1, QPoint p2, int32_t bulge)
{
    const double dx = double(p2.x()) - p1.x();
    const double dy = double(p2.y()) - p1.y();
    const double chord = std::sqrt(dx * dx + dy * dy);
    const double mx = (double(p1.x()) + p2.x()) / 2.0;
    const double my = (double(p1.y()) + p2.y()) / 2.0;
    TArcGeometry arc;
    double cx = mx;
    double cy = my;
    if (bulge == 0) {
        // With no bulge the arc is a half circle on the chord. For p1 (0,0) and p2 (10,0), the
        // radius is 5, the centre is (5,0), the start angle is pi and the end angle is 0.
        arc.radius = Rounding::Truncate(std::floor(chord / 2.0));
    } else if (chord >= 0.9) {
        const double s = std::abs(double(bulge));
        // Radius from chord c and height s is c²/(8s) + s/2. For chord 100 and bulge 25: 10000/200
        // + 12.5 = 62.5, truncated to 62. The centre then lies r - s = 37.5 from the midpoint
        // along the perpendicular, so for p1 (0,0) and p2 (100,0) it is (50, 37.5).
        const double r = chord * chord / (8.0 * s) + s / 2.0;
        arc.radius = Rounding::Truncate(r);
        const double k = -(r - s) / chord;
        if (bulge > 0) {
            cx = mx + k * dy;
            cy = my - k * dx;
        } else {
            cx = mx - k * dy;
            cy = my + k * dx;
        }
    } else {
        // No circle fits a chord this short; report the midpoint with no
        // radius rather than dividing by (almost) zero.
        arc.degenerate = true;
        arc.radius = 0;
    }
    double a1 = normalizedAngle(std::atan2(p1.y() - cy, p1.x() - cx));
    double a2 = normalizedAngle(std::atan2(p2.y() - cy, p2.x() - cx));
    // A negative bulge puts the centre on the other side, and swapping the angles keeps
    // start-to-end running in the same rotational sense.
    if (bulge < 0)
        std::swap(a1, a2);
    arc.startAngle = a1;
    arc.endAngle = a2;
    arc.centre = QPoint(Rounding::Truncate(cx), Rounding::Truncate(cy));
    return arc;
}

QPoint ArcMiddlePoint(QPoint p1, QPoint p2, int32_t bulge)
{
    const double b = std::clamp(bulge, -4000, 4000);
    const double dx = double(p2.x()) - p1.x();
    const double dy = double(p2.y()) - p1.y();
    const double chord = std::sqrt(dx * dx + dy * dy);
    // Integer points make the chord either 0 or at least 1, so this only catches p1 == p2.
    if (chord < 0.1)
        return p1;
    const double k = b / chord;
    // (dy*k, -dx*k) has length |b|, perpendicular to the chord. For (0,0) to (100,0) with bulge
    // 25, the middle point is (50,-25).
    return QPoint(Rounding::Truncate(p1.x() + dx / 2.0 + dy * k), Rounding::Truncate(p1.y() + dy / 2.0 - dx * k));
}

int32_t BulgeFromMiddlePoint(QPoint p1, QPoint middle, QPoint p2)
{
    const double x1 = p1.x(), y1 = p1.y();
    const double x2 = middle.x(), y2 = middle.y();
    const double x3 = p2.x(), y3 = p2.y();
    const double cross = (x3 - x1) * (y2 - y1) - (y3 - y1) * (x2 - x1);
    if (cross == 0)
        return 0;
    // The middle point's side of the chord gives the sign; (50,-25) over (0,0) to (100,0) gives
    // cross -2500, so the bulge is positive.
    const double sign = cross < 0 ? 1.0 : -1.0;
    // Circle through the three points.
    const double d = 2.0 * (x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2));
    if (d == 0)
        return 0;
    const double s1 = x1 * x1 + y1 * y1, s2 = x2 * x2 + y2 * y2, s3 = x3 * x3 + y3 * y3;
    const double cx = (s1 * (y2 - y3) + s2 * (y3 - y1) + s3 * (y1 - y2)) / d;
    const double cy = (s1 * (x3 - x2) + s2 * (x1 - x3) + s3 * (x2 - x1)) / d;
    const double r = std::hypot(x1 - cx, y1 - cy);
    const double mx = (x1 + x3) / 2.0, my = (y1 + y3) / 2.0;
    // Radius minus the centre's distance from the chord midpoint is the minor arc's height: 62.5 -
    // 37.5 = 25 in the example above.
    double h = r - std::hypot(cx - mx, cy - my);
    if (h < -1)
        return 0;
    // The centre on the middle point's side of the chord: the larger arc.
    const double centreSide = (x3 - x1) * (cy - y1) - (y3 - y1) * (cx - x1);
    // When the centre lies on the middle point's side, the arc is the major one and its height is
    // 2r - h: with r = 62.5 and h = 25, that gives 100.
    if ((centreSide < 0) == (cross < 0) && centreSide != 0)
        h = 2 * r - h;
    return Rounding::Truncate(sign * h);
}
