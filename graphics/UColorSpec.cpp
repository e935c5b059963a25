/*
 * TColorSpec describes how an area is filled: a solid or hatched colour, a picture stretched or
 * tiled, or a gradient. Its properties are declared for reading and writing documents; GradDir,
 * GradColNum and GradColorN are read but never written. Every setter, and every Modified notice
 * from the image data or gradient colours, goes through one notifier that calls OnChange. Fill
 * dispatches on the stored kind. FillPreview draws a checkerboard and then fills over it,
 * shrinking a tiled picture so several tiles show.
 */
#include "graphics/UColorSpec.h"

#include "graphics/ColorToRGB.h"
#include "graphics/UResample.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

// Properties marked Stored(false) are accepted when a document is read but never written; the
// stored kind and angle hold their meaning.
VELMORA_PROPERTIES(TColorSpec, TPersistent)
{
    d.Color("Color", &TColorSpec::Color, &TColorSpec::SetColor).Default(clBlack);
    d.Enum("Style", &TColorSpec::Style, &TColorSpec::SetStyle,
           {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"})
        .Default(bsSolid);
    // The picture as a bitmap is reached through Bitmap(); it is never
    // stored, the image data below holds the picture.
    d.Bool("Tile", &TColorSpec::Tile, &TColorSpec::SetTile).Default(false);
    // The value written comes from Kind(), so a picture fill without its picture is written as
    // cskSolid.
    d.Enum("Kind", &TColorSpec::Kind, &TColorSpec::SetKind, {"cskSolid", "cskBitmap", "cskGradation"}).Default(cskSolid);
    d.Bool("TileShift", &TColorSpec::TileShift, &TColorSpec::SetTileShift).Default(false);
    d.Object("ImageData", [](TColorSpec& s) -> TImageData& { return s.imageData_; });
    d.Integer("GradAngle", &TColorSpec::GradAngle, &TColorSpec::SetGradAngle).Default(270);
    d.Enum("GradKind", &TColorSpec::GradKind, &TColorSpec::SetGradKind,
           {"rgkSimple", "rgkBoxToRim", "rgkBoxToCenter", "rgkCircleToRim", "rgkCircleToCenter", "rgkConeClockwise",
            "rgkConeCounterClockwise"})
        .Default(rgkSimple);
    d.Object("GradColors", [](TColorSpec& s) -> TGradationColors& { return s.gradColors_; });
    // Documents never hold a handler; one that does is read and dropped.
    d.Method("OnChange", [](const TColorSpec&) { return QString(); }, [](TColorSpec&, const QString&) {});
    // Reading a direction sets GradKind and GradAngle through SetGradDir.
    d.Enum("GradDir", &TColorSpec::GradDir, &TColorSpec::SetGradDir,
           {"rgdLeftToRight", "rgdRightToLeft", "rgdTopToBottom", "rgdBottomToTop", "rgdLeftTopToRightBottom",
            "rgdRightTopToLeftBottom", "rgdRightBottomToLeftTop", "rgdLeftBottomToRightTop", "rgdCenterToRim",
            "rgdRimToCenter"})
        .Stored(false);
    d.Integer("GradColNum", &TColorSpec::GradColNum, &TColorSpec::SetGradColNum).Stored(false);
    static const char* const names[] = {"GradColor0", "GradColor1", "GradColor2", "GradColor3",
                                        "GradColor4", "GradColor5", "GradColor6", "GradColor7"};
    // A colour past GradColNum reads as black; writes always go to SetGradColor.
    for (int i = 0; i < 8; ++i)
        d.Color(
             names[i], [i](const TColorSpec& s) { return i < s.GradColNum() ? s.GradColor(i) : clBlack; },
             [i](TColorSpec& s, TColor c) { s.SetGradColor(i, c); })
            .Stored(false);
}

VELMORA_PROPERTIES(TColorSpecWrapper, TComponent)
{
    d.Object("ColorSpec", [](TColorSpecWrapper& w) -> TColorSpec& { return w.spec_; });
}

// The listener forwards only Modified notices, so a change inside the image data or gradient
// colours counts as a change of the spec.
TColorSpec::TColorSpec()
    : notify_(this, [this] {
          if (OnChange)
              OnChange();
      }),
      listener_([this](const void*, const QUuid& id) {
          if (id == Notification::GUID_Modified)
              notify_.Changed();
      })
{
    imageData_.Notify().AddListener(&listener_);
    gradColors_.Notify().AddListener(&listener_);
}

// Delegating first registers the copy's own listener with its own sub-objects; copying then goes
// through operator=.
TColorSpec::TColorSpec(const TColorSpec& other) : TColorSpec()
{
    *this = other;
}

TColorSpec& TColorSpec::operator=(const TColorSpec& other)
{
    // A whole copy, unlike Assign, which leaves the gradient of a
    // non-gradient source alone.
    if (this == &other)
        return *this;
    TUpdateScope update(notify_);
    Assign(other);
    SetGradAngle(other.gradAngle_);
    SetGradKind(other.gradKind_);
    gradColors_.Assign(other.gradColors_);
    // The raw kind is set last. Assign used Kind(), which turns a picture-less picture fill into
    // solid; this puts back the stored kind.
    SetKind(other.kind_);
    return *this;
}

TColorSpec::~TColorSpec() = default;

// Each setter returns quietly on an equal value, so only real changes notify.
#define VELMORA_SPEC_SETTER(Name, field, Type) \
    void TColorSpec::Set##Name(Type value)     \
    {                                          \
        if (field == value)                    \
            return;                            \
        field = value;                         \
        notify_.Changed();                     \
    }

VELMORA_SPEC_SETTER(Color, color_, TColor)
VELMORA_SPEC_SETTER(Style, style_, TBrushStyle)
VELMORA_SPEC_SETTER(Tile, tile_, bool)
VELMORA_SPEC_SETTER(Kind, kind_, TColorSpecKind)
VELMORA_SPEC_SETTER(TileShift, tileShift_, bool)
VELMORA_SPEC_SETTER(GradAngle, gradAngle_, int)
VELMORA_SPEC_SETTER(GradKind, gradKind_, rgGradationKind)
#undef VELMORA_SPEC_SETTER

TColorSpecKind TColorSpec::Kind() const
{
    // Only the reported kind changes; kind_ keeps cskBitmap, and Fill goes by kind_.
    if (kind_ == cskBitmap && !imageData_.Picture().HasGraphic())
        return cskSolid;
    return kind_;
}

QImage TColorSpec::Bitmap() const
{
    const TPictureEx& picture = imageData_.Picture();
    if (!picture.HasGraphic())
        return {};
    // A stored bitmap returns its image as it is; any other graphic is decoded. FillPreview guards
    // this call against EInvalidGraphic.
    if (const auto* bitmap = dynamic_cast<const TSafetyBitmap*>(picture.Graphic()))
        return bitmap->Image();
    return picture.Graphic()->ToImage();
}

void TColorSpec::SetBitmap(const QImage& bitmap)
{
    // A null image is ignored and the picture stays as it was.
    if (bitmap.isNull())
        return;
    imageData_.Picture().SetGraphic(std::make_unique<TSafetyBitmap>(bitmap));
}

rgGradationDir TColorSpec::GradDir() const
{
    // The box kinds map to centre-to-rim or rim-to-centre; the other non-simple kinds report
    // left-to-right; a simple gradient maps eight angles, for example 315 to LeftTopToRightBottom.
    // Any other angle also gives left-to-right.
    switch (gradKind_) {
    case rgkBoxToRim: return rgdCenterToRim;
    case rgkBoxToCenter: return rgdRimToCenter;
    case rgkSimple: break;
    default: return rgdLeftToRight;
    }
    switch (gradAngle_) {
    case 270: return rgdLeftToRight;
    case 90: return rgdRightToLeft;
    case 0: return rgdTopToBottom;
    case 180: return rgdBottomToTop;
    case 315: return rgdLeftTopToRightBottom;
    case 45: return rgdRightTopToLeftBottom;
    case 135: return rgdRightBottomToLeftTop;
    case 225: return rgdLeftBottomToRightTop;
    default: return rgdLeftToRight;
    }
}

void TColorSpec::SetGradDir(rgGradationDir dir)
{
    // Angles follow the direction enum's order. For example, rgdBottomToTop sets a simple gradient
    // at 180. The centre and rim directions take angle 0 with a box kind.
    static constexpr int kAngles[] = {270, 90, 0, 180, 315, 45, 135, 225, 0, 0};
    TUpdateScope update(notify_);
    SetGradKind(dir == rgdCenterToRim ? rgkBoxToRim : dir == rgdRimToCenter ? rgkBoxToCenter : rgkSimple);
    // An out-of-range direction leaves a simple gradient at angle 0.
    SetGradAngle(dir >= 0 && dir <= rgdRimToCenter ? kAngles[dir] : 0);
}

void TColorSpec::Assign(const TColorSpec& source)
{
    if (this == &source)
        return;
    TUpdateScope update(notify_);
    SetKind(source.Kind());
    SetColor(source.color_);
    SetStyle(source.style_);
    imageData_.Assign(source.imageData_);
    SetTile(source.tile_);
    SetTileShift(source.tileShift_);
    // The gradient is copied only from a gradient source; otherwise this spec keeps its own.
    if (source.Kind() == cskGradation) {
        SetGradAngle(source.gradAngle_);
        SetGradKind(source.gradKind_);
        gradColors_.Assign(source.gradColors_);
    }
}

// ---------------------------------------------------------------- filling

namespace {

// One 8 × 8 hatch pattern in the colour, clear between its lines.
QImage HatchPattern(TBrushStyle style, QRgb colour)
{
    // The hatch is 8 × 8 with the colour forced opaque. bsBDiagonal, for example, sets (7,0),
    // (6,1) … (0,7); bsCross sets the left column and the bottom row.
    QImage pattern(8, 8, QImage::Format_ARGB32);
    pattern.fill(Qt::transparent);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (style) {
            case bsHorizontal: on = y == 7; break;
            case bsVertical: on = x == 0; break;
            case bsFDiagonal: on = x == y; break;
            case bsBDiagonal: on = x + y == 7; break;
            case bsCross: on = x == 0 || y == 7; break;
            case bsDiagCross: on = x == y || x + y == 7; break;
            default: break;
            }
            if (on)
                pattern.setPixel(x, y, colour | 0xFF000000);
        }
    return pattern;
}

// The part of the painter's device that can be seen, in logical units.
QRectF VisibleLogical(const QPainter& painter)
{
    // Without a device the rectangle stays empty. Clipping is mapped into device space,
    // intersected with the device, and the result is mapped back. A transform that cannot be
    // inverted gives an empty rectangle.
    const QPaintDevice* device = painter.device();
    QRectF visible = device ? QRectF(0, 0, device->width(), device->height()) : QRectF();
    if (painter.hasClipping())
        visible = visible.intersected(painter.worldTransform().mapRect(painter.clipBoundingRect()));
    bool invertible = false;
    const QTransform back = painter.worldTransform().inverted(&invertible);
    return invertible ? back.mapRect(visible) : QRectF();
}

}  // namespace

void TColorSpec::Fill(TRenderContext& context, const TRect& rect, bool xorMode) const
{
    QPainter* painter = context.painter;
    if (!painter || rect.IsEmpty())
        return;
    // A picture fill without its picture paints nothing (it only reads as
    // solid to those who ask).
    switch (kind_) {
    case cskGradation:
        DrawGradient(context, rect, gradColors_.Expanded(), xorMode, gradAngle_, gradKind_);
        break;
    case cskBitmap: {
        const TPictureEx& picture = imageData_.GetProcessedPicture();
        if (!picture.HasGraphic())
            return;
        TCanvasSaver saver(painter);
        // A picture fill in XOR mode combines its pixels with what is underneath instead of
        // covering it.
        painter->setCompositionMode(xorMode ? QPainter::RasterOp_SourceXorDestination
                                            : QPainter::CompositionMode_SourceOver);
        try {
            if (tile_) {
                fillTiled(*painter, rect);
            } else {
                // Stretched as the program's pictures are drawn: pixels
                // dropped or repeated, never smoothed.
                painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
                painter->drawImage(rect.ToQRectF(), picture.Graphic()->ToImage());
            }
        } catch (const EInvalidGraphic&) {
            // Damaged picture data inside a document draws nothing rather
            // than stopping the paint.
        }
        break;
    }
    case cskSolid: {
        TCanvasSaver saver(painter);
        fillSolid(*painter, rect, xorMode);
        break;
    }
    }
}

void TColorSpec::fillSolid(QPainter& painter, const TRect& rect, bool xorMode) const
{
    // bsClear or clNone paints nothing.
    if (style_ == bsClear || color_ == clNone)
        return;
    painter.setCompositionMode(xorMode ? QPainter::RasterOp_SourceXorDestination : QPainter::CompositionMode_SourceOver);
    const QRgb colour = ColorToQRgb(color_);
    if (style_ == bsSolid) {
        painter.fillRect(rect.ToQRectF(), QColor::fromRgb(colour));
        return;
    }
    QBrush brush(HatchPattern(style_, colour));
    // The hatch is scaled by kHatchPixel with smoothing off, so its lines keep hard edges.
    brush.setTransform(QTransform::fromScale(kHatchPixel, kHatchPixel));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.fillRect(rect.ToQRectF(), brush);
}

void TColorSpec::fillTiled(QPainter& painter, const TRect& rect) const
{
    const QImage picture = imageData_.GetProcessedPicture().Graphic()->ToImage();
    const int w = picture.width(), h = picture.height();
    if (w <= 0 || h <= 0)
        return;
    // Every second row starts half a tile further left. A pattern two rows
    // high holds both kinds of row, so one brush anchored at the
    // rectangle's corner paints them all.
    const int shift = tileShift_ ? (w + 1) / 2 : 0;
    // Using 32-bit pixels lets the shifted copy move whole QRgb values, one per pixel.
    QImage pattern = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                       : QImage::Format_RGB32);
    if (shift != 0) {
        QImage two(w, 2 * h, pattern.format());
        for (int y = 0; y < h; ++y) {
            const QRgb* src = reinterpret_cast<const QRgb*>(pattern.constScanLine(y));
            QRgb* upper = reinterpret_cast<QRgb*>(two.scanLine(y));
            QRgb* lower = reinterpret_cast<QRgb*>(two.scanLine(h + y));
            for (int x = 0; x < w; ++x) {
                upper[x] = src[x];
                // The lower half starts shift pixels into the tile. Anchored at the rectangle's
                // left edge, it matches tiles that begin shift pixels further left.
                lower[x] = src[(x + shift) % w];
            }
        }
        pattern = std::move(two);
    }
    QBrush brush(pattern);
    brush.setTransform(QTransform::fromTranslate(rect.Left, rect.Top));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setPen(Qt::NoPen);

    // Tiles run on past the right and bottom edges to whole tiles: the
    // canvas clips them, not the rectangle.
    const int64_t rows = (int64_t(rect.Bottom) - rect.Top + h - 1) / h;
    auto extent = [&](int64_t row) {
        const int64_t left = rect.Left - ((row & 1) ? shift : 0);
        // For example, Left 0, Right 23, width 10, shift 5: even rows run 0..30 and odd rows
        // −5..25.
        const int64_t count = (int64_t(rect.Right) - left + w - 1) / w;
        return std::pair<int64_t, int64_t>(left, left + count * w);
    };
    const auto [evenLeft, evenRight] = extent(0);
    // With a single row there is no odd row, so both extents are the even one.
    const auto [oddLeft, oddRight] = rows > 1 ? extent(1) : extent(0);
    // Only the rows that can be seen are visited: a tiny tile over a huge
    // rectangle must not keep the program busy.
    const QRectF visible = VisibleLogical(painter);
    int64_t first = 0, last = rows;
    if (!visible.isEmpty()) {
        first = std::clamp<int64_t>(int64_t(std::floor((visible.top() - rect.Top) / h)) - 1, 0, rows);
        last = std::clamp<int64_t>(int64_t(std::ceil((visible.bottom() - rect.Top) / h)) + 1, first, rows);
    } else if (painter.device()) {
        // A device with nothing visible needs no painting. Only a painter without a device goes on
        // and draws every row.
        return;
    }
    if (first >= last)
        return;
    // Pieces are cut to what shows (with a tile to spare): the brush is
    // anchored by its own transform, so cutting never moves the pattern.
    const double visLeft = visible.isEmpty() ? -1e18 : std::floor(visible.left()) - w;
    // Without a visible area the cut is effectively open on both sides.
    const double visRight = visible.isEmpty() ? 1e18 : std::ceil(visible.right()) + w;
    auto fill = [&](int64_t left, int64_t top, int64_t right, int64_t bottom) {
        left = int64_t(std::max(double(left), visLeft));
        right = int64_t(std::min(double(right), visRight));
        if (right > left && bottom > top)
            painter.fillRect(QRectF(double(left), double(top), double(right - left), double(bottom - top)), brush);
    };
    const int64_t top = rect.Top + first * h, bottom = rect.Top + last * h;
    // The band shared by even and odd rows is filled in one call; in the example above that is
    // 0..25.
    const int64_t innerLeft = std::max(evenLeft, oddLeft), innerRight = std::min(evenRight, oddRight);
    fill(innerLeft, top, innerRight, bottom);
    // With no shift the rows match and the one fill covers everything.
    if (evenLeft == oddLeft && evenRight == oddRight)
        return;
    for (int64_t row = first; row < last; ++row) {
        const int64_t rowTop = rect.Top + row * h;
        // Each row fills only its leftover ends. In the example, even rows add 25..30 and odd rows
        // add −5..0.
        const auto [left, right] = (row & 1) ? std::pair(oddLeft, oddRight) : std::pair(evenLeft, evenRight);
        fill(left, rowTop, std::min(right, innerLeft), rowTop + h);
        fill(std::max(left, innerRight), rowTop, right, rowTop + h);
    }
}

void TColorSpec::FillPreview(TRenderContext& context, const TRect& rect) const
{
    QPainter* painter = context.painter;
    if (!painter || rect.IsEmpty())
        return;
    {
        TCanvasSaver saver(painter);
        painter->setClipRect(rect.ToQRectF(), Qt::IntersectClip);
        painter->fillRect(rect.ToQRectF(), Qt::white);
        const QColor grey(192, 192, 192);
        int row = 0;
        // A checkerboard of 8-pixel grey and white squares, each row offset by 8, shows through
        // clear parts of the fill.
        for (int64_t y = rect.Top; y < rect.Bottom; y += 8, ++row)
            for (int64_t x = rect.Left + ((row & 1) ? 8 : 0); x < rect.Right; x += 16)
                painter->fillRect(QRectF(double(x), double(y), 8, 8), grey);
    }
    if (kind_ != cskBitmap || !tile_) {
        Fill(context, rect);
        return;
    }
    // A tiled picture shows a few tiles: its larger side becomes two fifths
    // of the swatch.
    const TPictureEx& picture = imageData_.Picture();
    const int pw = picture.Width(), ph = picture.Height();
    if (pw <= 0 || ph <= 0)
        return;
    // The picture's larger side becomes two fifths of the matching swatch side. For example, a
    // 100-wide swatch and a 200 × 100 picture give f = 0.2, so a 40 × 20 tile.
    const double f = (pw >= ph ? rect.Width() : rect.Height()) * 2.0 / 5.0 / std::max(pw, ph);
    const int sw = std::max(1, int(std::lround(pw * f))), sh = std::max(1, int(std::lround(ph * f)));
    QImage source;
    try {
        source = Bitmap();
    } catch (const EInvalidGraphic&) {
        return;
    }
    if (source.isNull())
        return;
    // Any depth other than 8, 24 or 32 bits is turned into 24-bit before resampling.
    if (source.depth() != 8 && source.depth() != 24 && source.depth() != 32)
        source = source.convertToFormat(QImage::Format_BGR888);
    QImage scaled(sw, sh, source.format());
    UResample::ResampleBitmap(scaled, source, UResample::rmCubic);
    TColorSpec copy(*this);
    copy.SetBitmap(scaled);
    // The clip rectangle is scaled by the same factor, so the small copy crops the same part of
    // the picture.
    const TRect clip = imageData_.ClipFilter().ClipRect();
    copy.ImageData().ClipFilter().SetClipRect(
        TRect(int(std::lround(clip.Left * f)), int(std::lround(clip.Top * f)), int(std::lround(clip.Right * f)),
              int(std::lround(clip.Bottom * f))));
    copy.Fill(context, rect);
}

bool TColorSpec::IsExactSolid(const TRenderContext& context) const
{
    if (Kind() != cskSolid || style_ != bsSolid || color_ == clNone)
        return false;
    // Paletted bitmaps show only their table's colours; every other device
    // shows any colour.
    const QPaintDevice* device = context.painter ? context.painter->device() : nullptr;
    // A paletted image (other than 8-bit grey) can show the colour only if its colour table holds
    // that exact value.
    if (const auto* image = dynamic_cast<const QImage*>(device); image && image->depth() <= 8 &&
                                                              image->format() != QImage::Format_Grayscale8)
        return image->colorTable().contains(ColorToQRgb(color_));
    // An 8-bit grey image can show only colours whose three channels are equal.
    if (const auto* image = dynamic_cast<const QImage*>(device); image && image->format() == QImage::Format_Grayscale8) {
        const QRgb c = ColorToQRgb(color_);
        return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
    }
    return true;
}
