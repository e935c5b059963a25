/*
 * TStroke keeps a figure as two parallel lists, points_ and types_, where each type carries a kind
 * (MoveTo, LineTo or BezierTo) and an optional CloseFigure flag. A MoveTo starts a figure, and a
 * BezierTo is read as three points: two controls and an end. Shapes come in from a QPainterPath, a
 * rectangle, an ellipse or a rounded rectangle. ToPath, Flatten and Draw read that encoding back;
 * Subdivide rewrites long straight segments in place.
 */
#include "objects/UStroke.h"

#include "core/Rounding.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>

// Both lists are resized together so each point keeps its type at the same index.
void TStroke::SetCount(int n)
{
    points_.resize(n);
    types_.resize(n);
}

void TStroke::Clear()
{
    points_.clear();
    types_.clear();
}

void TStroke::Add(int32_t x, int32_t y, uint8_t type)
{
    points_.append(QPoint(x, y));
    types_.append(type);
}

// Element coordinates are rounded half away from zero, so a path at 10.5 lands on 11 and one at
// -10.5 lands on -11.
void TStroke::AppendPath(const QPainterPath& path)
{
    int figureStart = -1;
    auto closeIfReturned = [&] {
        // A figure is marked closed only when it has at least one point after its MoveTo and ends
        // exactly on that MoveTo point after rounding.
        if (figureStart >= 0 && Count() - 1 > figureStart && points_.back() == points_[figureStart])
            types_.back() |= PointType::CloseFigure;
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const int x = Rounding::RoundHalfAway(e.x);
        const int y = Rounding::RoundHalfAway(e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            closeIfReturned();
            figureStart = Count();
            Add(x, y, PointType::MoveTo);
            break;
        case QPainterPath::LineToElement:
            Add(x, y, PointType::LineTo);
            break;
        // A Qt cubic is one CurveToElement followed by two CurveToDataElements, which gives the
        // three consecutive BezierTo points the readers expect.
        case QPainterPath::CurveToElement:
        case QPainterPath::CurveToDataElement:
            Add(x, y, PointType::BezierTo);
            break;
        }
    }
    closeIfReturned();
}

TRect TStroke::BoundingRect() const
{
    // An empty stroke yields a default TRect. Otherwise the box is inclusive, so Right and Bottom
    // are real point coordinates.
    if (points_.isEmpty())
        return {};
    TRect r(points_[0].x(), points_[0].y(), points_[0].x(), points_[0].y());
    for (const QPoint& p : points_) {
        r.Left = std::min(r.Left, p.x());
        r.Top = std::min(r.Top, p.y());
        r.Right = std::max(r.Right, p.x());
        r.Bottom = std::max(r.Bottom, p.y());
    }
    return r;
}

QPainterPath TStroke::ToPath() const
{
    QPainterPath path;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const uint8_t kind = types_[i] & ~PointType::CloseFigure;
        if (kind == PointType::MoveTo) {
            path.moveTo(points_[i]);
        } else if (kind == PointType::BezierTo && i + 2 < n) {
            path.cubicTo(points_[i], points_[i + 1], points_[i + 2]);
            i += 2;
        } else {
            path.lineTo(points_[i]);
        }
        // The flag is tested after any i += 2, so it is read from the curve's end point.
        if (types_[i] & PointType::CloseFigure)
            path.closeSubpath();
    }
    return path;
}

QVector<QPolygon> TStroke::Flatten(QVector<bool>* closed) const
{
    QVector<QPolygon> figures;
    if (closed)
        closed->clear();
    QPolygon current;
    bool currentClosed = false;
    auto flush = [&] {
        if (!current.isEmpty()) {
            figures.append(current);
            if (closed)
                closed->append(currentClosed);
        }
        current.clear();
        currentClosed = false;
    };
    auto addPoint = [&](QPoint p) {
        if (current.isEmpty() || current.back() != p)
            current.append(p);
    };
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const uint8_t kind = types_[i] & ~PointType::CloseFigure;
        if (kind == PointType::MoveTo) {
            flush();
            current.append(points_[i]);
            continue;
        }
        if (kind == PointType::BezierTo && i + 2 < n) {
            // A curve at the very start of a figure has no previous point, so its first control
            // point serves as the start.
            const QPointF p0 = current.isEmpty() ? QPointF(points_[i]) : QPointF(current.back());
            const QPointF p1 = points_[i], p2 = points_[i + 1], p3 = points_[i + 2];
            // Each cubic becomes 62 interior samples at t = j/63. The exact end point is added
            // afterwards, so rounding never moves the figure's endpoints.
            for (int j = 1; j <= 62; ++j) {
                const double t = j / 63.0, u = 1 - t;
                const QPointF q = u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
                addPoint(QPoint(Rounding::RoundHalfAway(q.x()), Rounding::RoundHalfAway(q.y())));
            }
            addPoint(points_[i + 2]);
            // The end point sits at index i + 2. Moving i there lets the CloseFigure test below
            // see that point's flag.
            i += 2;
        } else {
            addPoint(points_[i]);
        }
        if (types_[i] & PointType::CloseFigure) {
            currentClosed = true;
            flush();
        }
    }
    flush();
    return figures;
}

void TStroke::Draw(QPainter* painter) const
{
    // An empty stroke still leaves a mark by drawing a single point at the origin.
    if (points_.isEmpty()) {
        painter->drawPoint(0, 0);
        return;
    }
    QVector<bool> closed;
    const QVector<QPolygon> figures = Flatten(&closed);
    for (int i = 0; i < figures.size(); ++i) {
        // Flatten fills closed with one entry per figure, so the index matches.
        if (closed[i])
            painter->drawPolygon(figures[i]);
        else
            painter->drawPolyline(figures[i]);
    }
}

void TStroke::FromRect(const TRect& r)
{
    Clear();
    // Corners run left-top, right-top, right-bottom, left-bottom, and the last one carries
    // CloseFigure.
    Add(r.Left, r.Top, PointType::MoveTo);
    Add(r.Right, r.Top, PointType::LineTo);
    Add(r.Right, r.Bottom, PointType::LineTo);
    Add(r.Left, r.Bottom, PointType::LineTo | PointType::CloseFigure);
}

void TStroke::Ellipse(const TRect& r)
{
    Clear();
    const QPoint centre = r.Center();
    const int cx = centre.x();
    const int cy = centre.y();
    // Control offsets are kBezierCircle times half the width and half the height. The four quarter
    // arcs start at the right middle and pass through the bottom, the left and the top before
    // returning.
    const int ox = Rounding::RoundHalfAway(r.Width() * kBezierCircle / 2);
    const int oy = Rounding::RoundHalfAway(r.Height() * kBezierCircle / 2);
    const uint8_t b = PointType::BezierTo;
    Add(r.Right, cy, PointType::MoveTo);
    Add(r.Right, cy + oy, b), Add(cx + ox, r.Bottom, b), Add(cx, r.Bottom, b);
    Add(cx - ox, r.Bottom, b), Add(r.Left, cy + oy, b), Add(r.Left, cy, b);
    Add(r.Left, cy - oy, b), Add(cx - ox, r.Top, b), Add(cx, r.Top, b);
    Add(cx + ox, r.Top, b), Add(r.Right, cy - oy, b), Add(r.Right, cy, b | PointType::CloseFigure);
}

void TStroke::RoundedRect(const TRect& r, int32_t d)
{
    Clear();
    // d is the corner diameter, so rad is half of it. With d = 20, each corner spans 10 units
    // along both sides.
    const int rad = d / 2;
    const int c = Rounding::RoundHalfAway(d * kBezierCircle / 2);
    const uint8_t b = PointType::BezierTo, l = PointType::LineTo;
    const int L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
    Add(R, T + rad, PointType::MoveTo);
    // Each side as a line to its start and its end, then the corner after it.
    Add(R, T + rad, l), Add(R, B - rad, l);
    Add(R, B - rad + c, b), Add(R - rad + c, B, b), Add(R - rad, B, b);
    Add(R - rad, B, l), Add(L + rad, B, l);
    Add(L + rad - c, B, b), Add(L, B - rad + c, b), Add(L, B - rad, b);
    Add(L, B - rad, l), Add(L, T + rad, l);
    Add(L, T + rad - c, b), Add(L + rad - c, T, b), Add(L + rad, T, b);
    Add(L + rad, T, l), Add(R - rad, T, l);
    Add(R - rad + c, T, b), Add(R, T + rad - c, b), Add(R, T + rad, b | PointType::CloseFigure);
}

void TStroke::Subdivide()
{
    TStroke out;
    const int n = Count();
    int figureStart = -1;
    auto addLine = [&](QPoint from, QPoint to, uint8_t type) {
        const double len = std::hypot(double(to.x() - from.x()), double(to.y() - from.y()));
        // A line longer than 8 units is cut into ceil(len / 8) equal pieces. For (0,0) to (20,0),
        // len is 20, which gives 3 pieces and inserts points at x 7 and 13 before the end at 20.
        if (len > 8) {
            const int pieces = static_cast<int>(std::ceil(len / 8));
            for (int k = 1; k < pieces; ++k) {
                const double t = double(k) / pieces;
                out.Add(Rounding::RoundHalfAway(from.x() + (to.x() - from.x()) * t),
                        Rounding::RoundHalfAway(from.y() + (to.y() - from.y()) * t), PointType::LineTo);
            }
        }
        out.Add(to.x(), to.y(), type);
    };
    for (int i = 0; i < n; ++i) {
        const uint8_t type = types_[i];
        const uint8_t kind = type & ~PointType::CloseFigure;
        if (kind == PointType::MoveTo) {
            figureStart = i;
            out.Add(points_[i].x(), points_[i].y(), type);
            continue;
        }
        // Only a LineTo with a previous point is split. Bezier points are copied with the flag
        // stripped, so that CloseFigure can be put back after the closing segment.
        if (kind == PointType::LineTo && i > 0) {
            addLine(points_[i - 1], points_[i], PointType::LineTo);
        } else {
            out.Add(points_[i].x(), points_[i].y(), kind);
        }
        if ((type & PointType::CloseFigure) && figureStart >= 0) {
            // The closing segment back to the figure's start is split too; its
            // last piece ends at the start point, which is dropped again.
            const QPoint start = points_[figureStart];
            const QPoint last = points_[i];
            addLine(last, start, PointType::LineTo);
            // If the last point already equals the start, the closing line adds just the start
            // point. Dropping it leaves CloseFigure on the last point.
            out.SetCount(out.Count() - 1);
            out.types_.back() |= PointType::CloseFigure;
        }
    }
    *this = out;
}
