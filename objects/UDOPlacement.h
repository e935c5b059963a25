#pragma once

#include "core/Geometry.h"

#include <QPoint>
#include <QSize>

#include <vector>

class TDrawObject;

// Placing objects on a face.
namespace DOPlacement {

// Z-order within layer bands. `order` is the drawing order of a face.
// Bring-to-front puts the object just before the first object of a higher
// LayerGroup (or at the end); send-to-back just after the last object of a
// lower group (or at the start). The object announces a change when it moved.
bool BringToFront(std::vector<TDrawObject*>& order, TDrawObject* object);
bool SendToBack(std::vector<TDrawObject*>& order, TDrawObject* object);
// Where a newly registered object goes: the top of its band.
void InsertOnTopOfBand(std::vector<TDrawObject*>& order, TDrawObject* object);

// Keeps pasted objects on the face: each object whose bounds' centre is less
// than 1 mm inside the rectangle is moved to exactly 1 mm inside.
void KeepInside(const std::vector<TDrawObject*>& objects, const TRect& target);
// The offset that brings the centre of `bounds` at least 1 mm inside the
// rectangle, per axis (0 where it already is).
QPoint KeepInsideOffset(const TRect& bounds, const TRect& target);

// Maps objects proportionally from rectangle A to rectangle B (a resized
// group, a design moved to a face of another size). An axis along which A
// has no extent is left as it is.
void ScaleObjects(const std::vector<TDrawObject*>& objects, const TRect& from, const TRect& to);

// A picture's natural size on a label: taken at 180 dots per inch, at least
// 3 mm each way.
QSize NaturalPictureSize(QSize pixels);

// Fits a new object into the face (proportionally when it keeps its aspect)
// and centres its bounds on the given point.
void FitAndCentre(TDrawObject& object, QSize logicalSize, QPoint centre);

}  // namespace DOPlacement
