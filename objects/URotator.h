#pragma once

#include "core/Geometry.h"
#include "graphics/URotator.h"
#include "objects/UStroke.h"

#include <QPolygon>

// Passes every point of a point list through the transformer, in place.
void TransformStroke(const TTransformer& transformer, TStroke& stroke);

// The bounds of a rectangle turned about its centre: the box of the region
// its four turned corners enclose (right and bottom exclusive).
TRect RotatedBounds(const TRect& r, int angle);

// The box of the region a closed polygon encloses (winding fill).
TRect PolygonRegionBox(const QPolygon& polygon);
