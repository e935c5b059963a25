#pragma once

#include "core/Geometry.h"

#include <QPainterPath>
#include <QPoint>
#include <QVector>

#include <cstdint>

class QPainter;

// Point types of a point list, after the platform's path convention.
namespace PointType {
constexpr uint8_t CloseFigure = 1;
constexpr uint8_t LineTo = 2;
constexpr uint8_t BezierTo = 4;  // control, control, end: they come in threes
constexpr uint8_t MoveTo = 6;
}  // namespace PointType

// A point list: points in label units with one type byte each. The geometry
// every object uses for outlines, clip paths, hit areas and transformed
// shapes.
class TStroke {
public:
    int Count() const { return static_cast<int>(points_.size()); }
    void SetCount(int n);
    void Clear();

    QPoint Point(int i) const { return points_[i]; }
    uint8_t Type(int i) const { return types_[i]; }
    void SetPoint(int i, QPoint p) { points_[i] = p; }
    void Add(int32_t x, int32_t y, uint8_t type);
    const QVector<QPoint>& Points() const { return points_; }
    const QVector<uint8_t>& Types() const { return types_; }

    // Appends a painter path's figures (curves as Bézier triples; a figure
    // that ends where it started is closed).
    void AppendPath(const QPainterPath& path);

    // The smallest rectangle holding every point (Right and Bottom are the
    // largest coordinates); empty for no points.
    TRect BoundingRect() const;

    // The figures as a painter path, curves exact.
    QPainterPath ToPath() const;
    // Replays the figures with the program's own Bézier flattening; an empty
    // list draws a single point at (0, 0).
    void Draw(QPainter* painter) const;
    // The figure's points as drawn: Bézier triples flattened into 63 steps,
    // points rounded to whole units, repeated points dropped. One polygon per
    // figure; `closed` tells which figures are closed.
    QVector<QPolygon> Flatten(QVector<bool>* closed = nullptr) const;

    void FromRect(const TRect& r);
    // Four Bézier quarter arcs, 13 points, from and back to (Right, centre y).
    void Ellipse(const TRect& r);
    // Four sides and four Bézier corners of radius d div 2, 21 points,
    // starting at (Right, Top + radius).
    void RoundedRect(const TRect& r, int32_t d);
    // Splits every straight segment longer than 8 units (closing segments
    // too) into pieces of at most 8 units, before non-linear transforms.
    void Subdivide();

    bool operator==(const TStroke&) const = default;

private:
    QVector<QPoint> points_;
    QVector<uint8_t> types_;
};

// Bézier control-point factor for a quarter circle.
inline constexpr double kBezierCircle = 0.5522847;
