#pragma once

#include "core/Geometry.h"
#include "objects/UStroke.h"

#include <QPoint>

// Transforms points of a point list in place.
class TTransformer {
public:
    virtual ~TTransformer() = default;
    virtual void TransformPoint(QPoint& p) const = 0;
    void TransformStroke(TStroke& stroke) const;
};

// Turns points by whole degrees about a centre: positive angles turn
// clockwise on screen (y grows downwards); results are rounded half away
// from zero.
class TRotator : public TTransformer {
public:
    TRotator() = default;
    TRotator(int angle, QPoint center) : center_(center) { SetAngle(angle); }

    int Angle() const { return angle_; }
    void SetAngle(int angle);
    QPoint Center() const { return center_; }
    void SetCenter(QPoint c) { center_ = c; }

    void TransformPoint(QPoint& p) const override;
    QPoint Rotated(QPoint p) const
    {
        TransformPoint(p);
        return p;
    }

private:
    int angle_ = 0;
    QPoint center_;
    // Extended precision, so that exact halves (3 at 30 degrees gives 1.5)
    // round the way stored designs were laid out.
    long double sin_ = 0.0L;
    long double cos_ = 1.0L;
};

// The bounds of a rectangle turned about its centre: the box of the region
// its four turned corners enclose (right and bottom exclusive).
TRect RotatedBounds(const TRect& r, int angle);

// The box of the region a closed polygon encloses (winding fill).
TRect PolygonRegionBox(const QPolygon& polygon);
