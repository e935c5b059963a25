#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QTransform>

#include <memory>
#include <optional>

// What a drawing is for. Objects decide by the target, never by probing the
// device: a print band, a PDF page and a printer page are all Print.
enum class TRenderTarget { Screen, Bitmap, Print };

// Everything an object needs to draw itself: the painter (whose transform
// maps label units to device pixels once the scaler has been applied), the
// device resolution, and what the drawing is for.
struct TRenderContext {
    QPainter* painter = nullptr;
    int dpi = 96;
    TRenderTarget target = TRenderTarget::Screen;

    // Printers and PDF output.
    bool IsPrinterLike() const { return target == TRenderTarget::Print; }
};

// Saves the painter's whole state (pen, brush, font, transform, clip,
// composition mode) and restores it when it goes.
class TCanvasSaver {
public:
    explicit TCanvasSaver(QPainter* painter) : painter_(painter) { painter_->save(); }
    ~TCanvasSaver() { painter_->restore(); }
    TCanvasSaver(const TCanvasSaver&) = delete;
    TCanvasSaver& operator=(const TCanvasSaver&) = delete;

private:
    QPainter* painter_;
};

// An image with a painter and an explicit resolution: previews, exports,
// print bands and the off-screen bitmaps objects blend through.
class TMemoryCanvas {
public:
    TMemoryCanvas(QSize pixels, int dpi, TRenderTarget target, QImage::Format format = QImage::Format_RGB32);
    ~TMemoryCanvas();
    TMemoryCanvas(const TMemoryCanvas&) = delete;
    TMemoryCanvas& operator=(const TMemoryCanvas&) = delete;

    QImage& Image() { return image_; }
    QPainter* Painter() { return painter_.get(); }
    TRenderContext& Context() { return context_; }
    // Ends painting and hands the image out.
    QImage Finish();

private:
    QImage image_;
    std::unique_ptr<QPainter> painter_;
    TRenderContext context_;
};

// The device rectangle an off-screen bitmap for a logical rectangle must
// cover: the rectangle's visible part (the clip box widened by a margin of
// device pixels), or nothing when it is not visible at all.
std::optional<QRect> OffscreenDeviceRect(const QPainter* painter, const QRect& logicalRect, int marginPixels);
