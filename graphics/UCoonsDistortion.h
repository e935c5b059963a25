#pragma once

#include "core/Geometry.h"
#include "graphics/URotator.h"

#include <QByteArray>
#include <QPointF>
#include <QUuid>

#include <array>
#include <cstdint>
#include <vector>

// An envelope that bends a rectangle into a region bounded by four curves
// (a Coons patch). The sides are point lists in the unit square, (0, 0)
// the top-left and (1, 1) the bottom-right corner of the undistorted
// rectangle: 0 top and 2 bottom run left to right, 1 right and 3 left top
// to bottom. Neighbouring sides share their end points. A smooth point
// rounds the side there into a parabola.
class TCoonsDistortion : public TTransformer {
public:
    enum TSide { sdTop = 0, sdRight = 1, sdBottom = 2, sdLeft = 3 };
    // A side with more points than this is refused when read.
    static constexpr int kMaxPoints = 1000;

    TCoonsDistortion();

    QUuid ID;

    int Count(int side) const { return int(sides_[size_t(side)].points.size()); }
    // Resizes a side; new points are at (0, 0) and not smooth.
    void SetCount(int side, int count);
    // All four sides empty.
    void Clear();

    // A point index below 0 or past the end continues on the neighbouring
    // side around the boundary (as a smooth point at a corner needs).
    QPointF GetPoint(int side, int index) const;
    // Setting an end point moves the neighbour's shared end point too.
    void SetPoint(int side, int index, QPointF point);
    bool IsSmooth(int side, int index) const;
    void SetSmooth(int side, int index, bool smooth);

    const TRect& SourceRect() const { return source_; }
    void SetSourceRect(const TRect& rect) { source_ = rect; }
    const TRect& TargetRect() const { return target_; }
    void SetTargetRect(const TRect& rect) { target_ = rect; }

    bool IsEmpty() const;
    // Not empty, at least two points on every side, and source and target
    // rectangles with a width and a height.
    bool IsActive() const;

    // Moves every point towards its place on the undistorted rectangle:
    // 100 keeps the envelope, 0 makes it the rectangle.
    void SetStrength(double percent);

    // The side's curve at parameter t (0..1; beyond them the first or last
    // segment continues).
    QPointF Evaluate(int side, double t) const;
    // Maps a point of the source rectangle into the envelope over the
    // target rectangle; unchanged while inactive.
    void TransformPoint(QPoint& p) const override;
    QPoint Transform(QPoint p) const
    {
        TransformPoint(p);
        return p;
    }

    void Assign(const TCoonsDistortion& other);

    // The stored form: the ID (16 bytes, the GUID's own byte order), the four
    // point counts (32-bit), every point's x and y (80-bit extended), then a
    // byte per point for the smooth flag; 32 + 21 bytes per point.
    QByteArray SaveData() const;
    // Raises the stream reader's error unless the data is exactly that long
    // with at most kMaxPoints points a side.
    void LoadData(const QByteArray& data);

private:
    struct Side {
        std::vector<QPointF> points;
        std::vector<uint8_t> smooth;
    };
    double param(int side, int index) const;
    void setShared(int side, int index, QPointF point);

    std::array<Side, 4> sides_;
    TRect source_;
    TRect target_;
    bool propagating_ = false;
};
