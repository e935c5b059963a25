/*
 * Renders a face's objects into a 24-bit image and shrinks that image into the stored PNG preview.
 * The object-list Render wraps DrawObjects in a painter callback that applies the scaler's
 * label-unit mapping, then hands it to the painter-based Render. That Render sizes a memory canvas
 * with PixelSize, fills it with the background and runs the callback inside a saved painter state.
 * It then maps the painter again to cover everything outside the outline. FitPreview and
 * PreviewPng work only on the finished image.
 */
#include "objects/UFacePreview.h"

#include "canvas/UScaler.h"
#include "graphics/UResample.h"
#include "objects/UDrawObject.h"

#include <QBuffer>
#include <QPainter>

namespace FacePreview {

QSize PixelSize(QSize faceUnits, int dpi, int scale)
{
    // The face rectangle is mapped to device pixels at this dpi and zoom, and each side is clamped
    // to at least one pixel so the canvas is never empty.
    const TScaler scaler(kLabelUnitsPerInch, scale);
    const TRect pixels = scaler.LogRectToDev(dpi, TRect(0, 0, faceUnits.width(), faceUnits.height()));
    return {std::max(1, pixels.Width()), std::max(1, pixels.Height())};
}

void DrawObjects(TRenderContext& context, const std::vector<TDrawObject*>& objects,
                 const std::function<void(int)>& progress)
{
    // Progress is told the index of every object, hidden or drawn, so the last index reported is
    // always objects.size()-1.
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->Visible())
            objects[i]->DrawTo(context);
        if (progress)
            progress(int(i));
    }
}

QImage Render(const std::vector<TDrawObject*>& objects, QSize faceSize, const QPainterPath& outline, int dpi,
              int scale, QColor background)
{
    const TScaler scaler(kLabelUnitsPerInch, scale);
    return Render(
        [&](TRenderContext& context) {
            // The mapping is applied inside the paint callback, so the saver in the painter-based
            // Render undoes it before the outline mask maps the painter again.
            scaler.ApplyTo(context);
            DrawObjects(context, objects);
        },
        faceSize, outline, dpi, scale, background);
}

QImage Render(const TFacePainter& paint, QSize faceSize, const QPainterPath& outline, int dpi, int scale,
              QColor background)
{
    const TScaler scaler(kLabelUnitsPerInch, scale);
    TMemoryCanvas canvas(PixelSize(faceSize, dpi, scale), dpi, TRenderTarget::Bitmap);
    canvas.Image().fill(background);
    QPainter* p = canvas.Painter();
    p->setRenderHint(QPainter::Antialiasing);
    {
        // The painter's state is restored after the callback, so any mapping or clip the caller
        // set is gone before the mask is drawn.
        TCanvasSaver saver(p);
        paint(canvas.Context());
    }
    scaler.ApplyTo(canvas.Context());
    if (!outline.isEmpty()) {
        QPainterPath outside;
        // The outer rectangle reaches one label unit beyond each edge of the face, and subtracting
        // the outline leaves only what lies outside the face.
        outside.addRect(QRectF(-1, -1, faceSize.width() + 2, faceSize.height() + 2));
        outside = outside.subtracted(outline);
        p->setPen(Qt::NoPen);
        p->setBrush(background);
        p->drawPath(outside);
    }
    // Converting to RGB888 drops any alpha channel the canvas image had.
    return canvas.Finish().convertToFormat(QImage::Format_RGB888);
}

QImage FitPreview(const QImage& face)
{
    if (face.isNull())
        return face;
    // Every preview is made to fill the 200-pixel box on its longer side, so
    // browsers show small faces as large as big ones.
    const int w = face.width(), h = face.height();
    // Example: a 400×100 face first gives width 800, which is over 200, so height becomes
    // 100*200/400 = 50 and width 200. A 100×400 face keeps height 200 and gets width 50.
    int width = w * 200 / h;
    int height = 200;
    if (width > 200) {
        height = h * 200 / w;
        width = 200;
    }
    // Integer division can reach zero for very thin faces: 1000×1 gives height 1*200/1000 = 0.
    // Each side is therefore clamped to one pixel.
    QImage fitted(std::max(1, width), std::max(1, height), face.format());
    UResample::ResampleBitmap(fitted, face, UResample::rmCubic);
    return fitted;
}

QByteArray PreviewPng(const QImage& face)
{
    QByteArray bytes;
    // The PNG bytes go straight into the returned array through a buffer device.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    FitPreview(face).save(&buffer, "PNG");
    return bytes;
}

}  // namespace FacePreview
