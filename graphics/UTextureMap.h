#pragma once

#include "core/Geometry.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>

#include <functional>

class TSafetyBitmap;

// A polygon vertex for scan conversion: a position in pixel units ((0, 0)
// is the top-left corner of the top-left pixel) and up to three values
// interpolated across the polygon.
struct TScanVertex {
    double x = 0;
    double y = 0;
    double attr[3] = {0, 0, 0};
};

// Which attributes of the vertices are in use (bits 0, 1, 2).
enum : unsigned { svAttr0 = 1, svAttr1 = 2, svAttr2 = 4 };

// Called for every span: the row, its first and last pixel (inclusive),
// the attributes' steps per pixel and their values at the first pixel's
// centre.
using TSpanProc = std::function<void(int y, int firstX, const double* steps, const double* values, int lastX)>;

// Scan-converts a convex polygon of lastIndex + 1 vertices (nothing for
// fewer than three) within clipRect (inclusive bounds). A pixel belongs to
// the polygon when its centre lies inside, or on a left or top edge, so
// polygons sharing an edge paint each pixel once.
void ScanConvexPolygon(const TScanVertex* vertices, int lastIndex, unsigned attributeFlags, const TSpanProc& spanProc,
                       const QRect& clipRect);

// Maps sourceRect of the source onto the quadrilateral of four integer
// points (its corners going to top-left, top-right, bottom-right,
// bottom-left) with nearest-pixel sampling. dest becomes the points'
// bounding box in the source's pixel format and palette, filled with the
// background where the quadrilateral does not reach; placement receives
// that box in the points' coordinates. 8-, 16-, 24- and 32-bit sources are
// mapped; for any other (1-bit) source, or an empty one, dest is left as
// it is.
void MapRectToQuad(QImage& dest, const QImage& source, const QRect& sourceRect, QPoint topLeft, QPoint topRight,
                   QPoint bottomRight, QPoint bottomLeft, QRgb background, TRect* placement = nullptr);

// Scales the whole source to `size` and turns it by `angle` degrees
// (clockwise) about its top-left corner, into the turned rectangle's box.
void RotatePicture(const QImage& source, QImage& dest, int angle, QRgb background, QSize size);

// The same on white; a transparent bitmap keeps its transparency, its mask
// turned the same way.
void RotateMaskedPicture(const TSafetyBitmap& source, TSafetyBitmap& dest, int angle, QSize size);
