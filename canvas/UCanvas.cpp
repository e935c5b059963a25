/*
 * TMemoryCanvas ties three things together: a white image at a given resolution, a painter drawing
 * into it, and a render context that points at that painter. Finish ends painting and hands out
 * the image. OffscreenDeviceRect maps a logical rectangle through the painter's world transform
 * into device pixels. It then trims the result to the clip, widened by a margin, and to the device
 * bounds.
 */
#include "canvas/UCanvas.h"

TMemoryCanvas::TMemoryCanvas(QSize pixels, int dpi, TRenderTarget target, QImage::Format format)
    : image_(pixels, format)
{
    // Converts dots per inch to dots per metre, rounded; for example 96 dpi gives 96 / 0.0254 =
    // 3779.5, which rounds to 3780.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image_.setDotsPerMeterX(dotsPerMeter);
    image_.setDotsPerMeterY(dotsPerMeter);
    // A QImage built from a size and format starts with undefined pixels, so it is filled before
    // anything draws on it.
    image_.fill(Qt::white);
    // The painter begins painting on the image here. Because image_ is declared before painter_,
    // the painter is destroyed first and never outlives its device.
    painter_ = std::make_unique<QPainter>(&image_);
    context_.painter = painter_.get();
    context_.dpi = dpi;
    context_.target = target;
}

TMemoryCanvas::~TMemoryCanvas() = default;

QImage TMemoryCanvas::Finish()
{
    // The painter is ended so all drawing lands in the image. The null check makes a second Finish
    // harmless; after Finish, Painter() returns null.
    if (painter_ && painter_->isActive())
        painter_->end();
    painter_.reset();
    // The context is cleared so nobody draws through a painter that no longer exists.
    context_.painter = nullptr;
    return image_;
}

std::optional<QRect> OffscreenDeviceRect(const QPainter* painter, const QRect& logicalRect, int marginPixels)
{
    // toAlignedRect gives the smallest whole-pixel rectangle that covers the mapped floating-point
    // one.
    const QRect device = painter->worldTransform().mapRect(QRectF(logicalRect)).toAlignedRect();
    QRect visible = device;
    if (painter->hasClipping()) {
        // The clip box is mapped through the same world transform, so it is in device pixels
        // before the margin is added.
        const QRect clip = painter->clipBoundingRect().isEmpty()
                               ? QRect()
                               : painter->worldTransform().mapRect(painter->clipBoundingRect()).toAlignedRect();
        visible = device.intersected(clip.adjusted(-marginPixels, -marginPixels, marginPixels, marginPixels));
    }
    // Whatever the clip allows is still cut to the device's own pixel area.
    if (const QPaintDevice* d = painter->device())
        visible = visible.intersected(QRect(0, 0, d->width(), d->height()));
    if (visible.isEmpty())
        return std::nullopt;
    return visible;
}
