#pragma once

#include <QPoint>

// Maps points of outlines and pictures: the family of point transforms that
// turn, bend or otherwise move what objects draw.
class TTransformer {
public:
    virtual ~TTransformer() = default;
    virtual void TransformPoint(QPoint& p) const = 0;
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
