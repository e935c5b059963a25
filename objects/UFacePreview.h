#pragma once

#include "core/Geometry.h"

#include <QByteArray>
#include <QImage>
#include <QPainterPath>

#include <vector>

class TDrawObject;

// Pictures of a whole face with its objects: the document's previews and
// exports.
namespace FacePreview {

// The size in pixels of a face rendered at a resolution and scale.
QSize PixelSize(QSize faceUnits, int dpi, int scale);

// Renders the objects of a face (coordinates relative to the face's top-left)
// at the given resolution and zoom into a 24-bit image of the face's size,
// then paints everything outside the face's outline (for example outside a
// disc's outer circle) with the background colour. An empty outline keeps the
// whole rectangle.
QImage Render(const std::vector<TDrawObject*>& objects, QSize faceSize, const QPainterPath& outline, int dpi = 96,
              int scale = 100, QColor background = Qt::white);

// The stored preview: the picture resampled so that its longer side is 200
// pixels, keeping its aspect ratio, as PNG.
QImage FitPreview(const QImage& face);
QByteArray PreviewPng(const QImage& face);

}  // namespace FacePreview
