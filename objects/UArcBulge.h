#pragma once

#include <QPoint>

#include <cstdint>

// Circular arcs given by a chord and a bulge (the arc's height over the
// chord; the sign picks the side). Text on an arc and curved lines share
// them, and editors use the middle point as the arc's handle.
struct TArcGeometry {
    QPoint centre;        // truncated to integers
    int32_t radius = 0;   // truncated to an integer
    double startAngle = 0;  // radians in [0, 2*pi), clockwise on screen
    double endAngle = 0;
    bool degenerate = false;  // chord too short to define a circle
};

// The arc from p1 to p2 with the given bulge. A positive bulge on a chord
// running left to right puts the centre below the chord, so the arc rises.
TArcGeometry ArcFromBulge(QPoint p1, QPoint p2, int32_t bulge);

// The point of the arc halfway along it: at distance |bulge| from the chord's
// midpoint on the arc's side. The bulge is clamped to -4000..4000.
QPoint ArcMiddlePoint(QPoint p1, QPoint p2, int32_t bulge);

// The bulge of the arc from p1 through `middle` to p2 (0 when the three points
// are in line).
int32_t BulgeFromMiddlePoint(QPoint p1, QPoint middle, QPoint p2);
