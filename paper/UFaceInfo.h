#pragma once

#include "canvas/UCanvas.h"
#include "core/Geometry.h"
#include "core/Persistent.h"
#include "paper/UPurposeInfo.h"

#include <QPainterPath>
#include <QRegion>

// One face as every drawing, clipping and measuring routine sees it: its
// rectangle on the sheet (without margin), shape, hole and margin, in label
// units.
class TFaceInfo : public TPersistent {
    VELMORA_PERSISTENT(TFaceInfo)
public:
    TRect Bounds;
    int32_t CutCenterWidth = 410;
    int32_t CutCenterHeight = 410;
    TFaceShape Shape = TFaceShape::fsRect;
    QString Purpose;
    int32_t Margin = 0;
    TCenterShape CenterShape = TCenterShape::csEllipse;
    int32_t RoundSize = 100;

    bool operator==(const TFaceInfo& o) const
    {
        return Bounds == o.Bounds && CutCenterWidth == o.CutCenterWidth && CutCenterHeight == o.CutCenterHeight &&
               Shape == o.Shape && Purpose == o.Purpose && Margin == o.Margin && CenterShape == o.CenterShape &&
               RoundSize == o.RoundSize;
    }

    // The printed area: the bounds widened by the margin.
    TRect OuterRect() const { return Bounds.Inflated(Margin, Margin); }
    // The hole, centred in the bounds (offsets truncated toward zero).
    TRect HoleRect() const;
    // The hole shrunk by the margin: printing reaches into the hole.
    TRect PrintableHoleRect() const { return HoleRect().Inflated(-Margin, -Margin); }
    void SetBoundsFromOuter(const TRect& outer) { Bounds = outer.Inflated(-Margin, -Margin); }
    bool HasCenterHole() const { return ShapeHasHole(Shape); }
    bool HasRoundCorners() const { return ShapeHasRoundCorners(Shape); }
    void SetCutCenter(int32_t size) { CutCenterWidth = CutCenterHeight = size; }

    static bool ShapeHasHole(TFaceShape s)
    {
        return s == TFaceShape::fsDoughnut || s == TFaceShape::fsRectCD || s == TFaceShape::fsBarrelCD;
    }
    static bool ShapeHasRoundCorners(TFaceShape s) { return s == TFaceShape::fsRoundRect || s == TFaceShape::fsRectCD; }

    // The outer shape in a rectangle, and the hole shape in a rectangle.
    QPainterPath OuterPath(const TRect& r) const;
    QPainterPath HolePath(const TRect& r) const;
    // The printed area: the outer shape on OuterRect less the hole on
    // PrintableHoleRect (when the shape has one). With toOrigin the face is
    // moved so that OuterRect starts at (0, 0).
    QPainterPath FacePath(bool withHole = true, bool toOrigin = false) const;
    // The same as a region of whole label units, for overlap tests.
    QRegion CreateRegion(bool withHole) const;

    // Outer shape filled and outlined with the painter's pen and brush, then
    // the hole; with crossMark a cross of 50-unit arms at the centre of the
    // last shape drawn.
    void DrawFace(TRenderContext& context, bool toOrigin, bool crossMark) const;
    // The cut line (the shape without margin) when there is a margin.
    void DrawCutLine(TRenderContext& context, bool toOrigin) const;

    // Shape and purpose of the legacy face-type number.
    static void DecodeFaceType(int value, TFaceShape& shape, QString& purpose);

private:
    QPoint originOffset(bool toOrigin) const
    {
        return toOrigin ? QPoint(-OuterRect().Left, -OuterRect().Top) : QPoint();
    }
};

// The barrel: the part of the circle over the longer side that lies inside
// the rectangle (a circle for a square).
QPainterPath BarrelPath(const TRect& r);

// Appends a circular arc from the path's current point through `middle` to
// `end`; a straight line when the points are almost on one line or the
// radius exceeds 7999 units.
void ThreePointArcTo(QPainterPath& path, QPointF middle, QPointF end);
