#pragma once

#include "core/Geometry.h"

#include <QByteArray>
#include <QImage>
#include <QPainterPath>

#include <functional>
#include <vector>

class TDrawObject;
struct TRenderContext;

// Pictures of a whole face with its objects: the document's previews and
// exports.
namespace FacePreview {

// The one loop that draws objects onto a target already mapped to label
// units: every visible object in stacking order (the first at the bottom),
// each clipped to its bounds. `progress`, when set, is told each index.
// Previews, exports and the draw site's rendering to another canvas all draw
// through it.
void DrawObjects(TRenderContext& context, const std::vector<TDrawObject*>& objects,
                 const std::function<void(int index)>& progress = {});

// Draws the face's content onto the mapped target of a face picture.
using TFacePainter = std::function<void(TRenderContext& context)>;

// The size in pixels of a face rendered at a resolution and scale.
QSize PixelSize(QSize faceUnits, int dpi, int scale);

// Renders the objects of a face (coordinates relative to the face's top-left)
// at the given resolution and zoom into a 24-bit image of the face's size,
// then paints everything outside the face's outline (for example outside a
// disc's outer circle) with the background colour. An empty outline keeps the
// whole rectangle.
QImage Render(const std::vector<TDrawObject*>& objects, QSize faceSize, const QPainterPath& outline, int dpi = 96,
              int scale = 100, QColor background = Qt::white);
// The same with the drawing done by the caller (a draw site holding the
// face's objects).
QImage Render(const TFacePainter& paint, QSize faceSize, const QPainterPath& outline, int dpi = 96, int scale = 100,
              QColor background = Qt::white);

// The stored preview: the picture resampled so that its longer side is 200
// pixels, keeping its aspect ratio, as PNG.
QImage FitPreview(const QImage& face);
QByteArray PreviewPng(const QImage& face);

}  // namespace FacePreview
