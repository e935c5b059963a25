/*
 * Tests a click against the outline stroked as drawn, widened by the site's device-pixel size, and
 * keeps line widths at least two device pixels thick; without a site both fall back to fixed
 * values.
 */
#include "objects/UStrokeHitTest.h"

#include "objects/UDrawObject.h"

#include <QPainterPathStroker>

#include <algorithm>

namespace StrokeHitTest {

bool HitsStroke(const TDrawObject& object, const QPainterPath& outline, QPoint point, int32_t lineWidth)
{
    const int32_t slack = object.Site() ? std::max(1, object.Site()->LogicalPixels(1)) : 3;
    QPainterPathStroker stroker;
    stroker.setWidth(std::max<int64_t>(1, int64_t(lineWidth) + slack));
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10);
    return stroker.createStroke(outline).contains(QPointF(point));
}

int32_t MinLineWidth(const TDrawObject& object, int32_t width)
{
    if (!object.Site())
        return width;
    return std::max(width, object.Site()->LogicalPixels(2));
}

}  // namespace StrokeHitTest
