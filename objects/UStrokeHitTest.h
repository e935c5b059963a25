#pragma once

#include <QPainterPath>
#include <QPoint>

#include <cstdint>

class TDrawObject;

// Hit tests of outlines (lines, frames, curves): a click counts when it
// falls on the stroke as drawn, widened by one device pixel so that thin
// lines stay easy to hit at any zoom.
namespace StrokeHitTest {

// Whether the point lies on the outline stroked `lineWidth` label units
// wide, plus the label size of one device pixel of the object's site (3
// units off a site).
bool HitsStroke(const TDrawObject& object, const QPainterPath& outline, QPoint point, int32_t lineWidth);

// A line width never thinner on screen than two device pixels of the
// object's site (the width itself off a site).
int32_t MinLineWidth(const TDrawObject& object, int32_t width);

}  // namespace StrokeHitTest
