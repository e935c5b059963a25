/*
 * Implements the stored processing steps of a picture. The base filter copies its source
 * unchanged. The crop filter cuts bitmaps by copying their rows into a background-filled bitmap of
 * the crop size, paints other pictures onto such a background, and passes metafiles through. The
 * pixel filters convert the picture to 32-bit ARGB or 24-bit BGR pixels, run the effect
 * CreateEffect chooses, and put the result in as a bitmap while keeping the picture's other
 * settings. Each setter notifies listeners only when its value actually changes.
 */
#include "graphics/UImageFilter.h"

#include "core/ComponentStream.h"
#include "graphics/ColorToRGB.h"
#include "graphics/UGREffect.h"
#include "graphics/UPictureEx.h"

#include <QPainter>

#include <cstring>

namespace {

// The pixels a filter works on: a bitmap's own (not its transparent
// rendering, which the picture holder keeps aside), anything else decoded.
QImage PixelsOf(const TGraphic& graphic)
{
    if (const auto* bitmap = dynamic_cast<const TSafetyBitmap*>(&graphic))
        return bitmap->Image();
    return graphic.ToImage();
}

// The index of the palette entry nearest to the colour.
int NearestIndex(const QList<QRgb>& table, QRgb colour)
{
    // Distance is the squared RGB difference, ties keep the lower index, and an empty table gives
    // 0. For the table {black, white} and grey 200, black is 120000 away and white 9075, so the
    // result is 1.
    int best = 0;
    int bestDistance = INT_MAX;
    for (int k = 0; k < table.size(); ++k) {
        const int dr = qRed(table[k]) - qRed(colour), dg = qGreen(table[k]) - qGreen(colour),
                  db = qBlue(table[k]) - qBlue(colour);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = k;
        }
    }
    return best;
}

// A bitmap of the clip's size and the source's own pixel format, filled
// with the background and holding the source's pixels where they overlap.
QImage CropBitmap(const QImage& source, const TRect& clip, QRgb background)
{
    // Pixels the source does not cover stay background, so a clip that hangs off the picture gets
    // a background border.
    QImage out(clip.Width(), clip.Height(), source.format());
    // The palette is copied so indexed pixels keep their meaning.
    out.setColorTable(source.colorTable());
    switch (source.format()) {
    case QImage::Format_Mono:
    case QImage::Format_Indexed8:
        // Indexed images are filled with the palette entry nearest the background, grey images
        // with its grey level.
        out.fill(uint(NearestIndex(source.colorTable(), background)));
        break;
    case QImage::Format_Grayscale8:
        out.fill(uint(qGray(background)));
        break;
    default:
        out.fill(QColor::fromRgb(background));
        break;
    }
    // The overlap is in source coordinates; subtracting the clip's left and top maps it into the
    // output.
    const QRect overlap = clip.ToQRect().intersected(source.rect());
    if (overlap.isEmpty())
        return out;
    // One-bit pixels cannot be moved at arbitrary bit offsets with memcpy, so they are copied one
    // by one.
    if (source.format() == QImage::Format_Mono) {
        for (int y = overlap.top(); y <= overlap.bottom(); ++y)
            for (int x = overlap.left(); x <= overlap.right(); ++x)
                out.setPixel(x - clip.Left, y - clip.Top, uint(source.pixelIndex(x, y)));
        return out;
    }
    // Byte-aligned rows are copied in one memcpy each: with 3-byte pixels and a clip starting at x
    // = −5, the overlap starts at 0 and lands 15 bytes into the output row.
    const int bpp = source.depth() / 8;
    for (int y = overlap.top(); y <= overlap.bottom(); ++y)
        std::memcpy(out.scanLine(y - clip.Top) + qsizetype(overlap.left() - clip.Left) * bpp,
                    source.constScanLine(y) + qsizetype(overlap.left()) * bpp, size_t(overlap.width()) * size_t(bpp));
    return out;
}

void SetResult(TPictureEx& target, const TPictureEx& source, std::unique_ptr<TGraphic> graphic)
{
    // The target takes all of the source's settings first, then its graphic is replaced by the
    // processed one.
    target.Assign(source);
    target.SetGraphic(std::move(graphic));
}

}  // namespace

// ---------------------------------------------------------------- TImageFilter

VELMORA_PROPERTIES(TImageFilter, TPersistent) {}

std::unique_ptr<TGREffector> TImageFilter::CreateEffect() const
{
    return nullptr;
}

bool TImageFilter::CanApply(const TPictureEx& picture) const
{
    return picture.HasGraphic();
}

void TImageFilter::Apply(const TPictureEx& source, TPictureEx& target, TRect& resultRect) const
{
    // The base step copies the source unchanged, and the result is its full size.
    target.Assign(source);
    resultRect = TRect(0, 0, target.Width(), target.Height());
}

// ---------------------------------------------------------------- TClipFilter

VELMORA_PROPERTIES(TClipFilter, TImageFilter)
{
    // Written only while the rectangle is non-empty, as a list of four integers.
    d.Defined("ClipRect", &TClipFilter::hasClipRect, &TClipFilter::readClipRect, &TClipFilter::writeClipRect);
}

TClipFilter::TClipFilter(const TClipFilter& other)
    : TImageFilter(other), clipRect_(other.clipRect_), background_(other.background_), fill_(other.fill_)
{
}

TClipFilter& TClipFilter::operator=(const TClipFilter& other)
{
    Assign(other);
    return *this;
}

void TClipFilter::Assign(const TClipFilter& other)
{
    // Background and fill change silently; only a different rectangle notifies.
    background_ = other.background_;
    fill_ = other.fill_;
    SetClipRect(other.clipRect_);
}

void TClipFilter::SetClipRect(const TRect& rect)
{
    if (rect == clipRect_)
        return;
    clipRect_ = rect;
    changed();
}

TRect TClipFilter::EffectiveRect(int width, int height) const
{
    // Stored rectangles may hold any 32-bit values: their sizes are taken wide.
    const qint64 w = qint64(clipRect_.Right) - clipRect_.Left, h = qint64(clipRect_.Bottom) - clipRect_.Top;
    // Left −2,000,000,000 and Right 2,000,000,000 give a width of 4,000,000,000, which fits no int
    // and exceeds MaxImageSide, so the whole picture is used. A rectangle lying wholly outside the
    // picture is kept and crops to pure background.
    if (clipRect_.IsEmpty() || !UGraphic::SizeAcceptable(w, h))
        return TRect(0, 0, width, height);
    return clipRect_;
}

bool TClipFilter::IsActiveFor(const TPictureEx& picture) const
{
    if (!picture.HasGraphic())
        return false;
    // With fill on, every non-bitmap graphic is converted even when the rectangle covers it
    // exactly, so the result is always a bitmap.
    if (fill_ && !dynamic_cast<const TSafetyBitmap*>(picture.Graphic()))
        return true;
    return !clipRect_.IsEmpty() && EffectiveRect(picture.Width(), picture.Height()) !=
                                       TRect(0, 0, picture.Width(), picture.Height());
}

bool TClipFilter::CanApply(const TPictureEx& picture) const
{
    return picture.HasGraphic();
}

void TClipFilter::Apply(const TPictureEx& source, TPictureEx& target, TRect& resultRect) const
{
    const int w = source.Width(), h = source.Height();
    const TRect whole(0, 0, w, h);
    const TRect clip = EffectiveRect(w, h);
    const TGraphic* graphic = source.Graphic();
    const bool metafile = dynamic_cast<const TMetafile*>(graphic) != nullptr;
    // Passed through: no graphic, a metafile, or no fill with a crop equal to the whole picture.
    if (!source.HasGraphic() || metafile || (!fill_ && clip == whole)) {
        // Metafiles cannot be drawn on this platform: they pass unchanged.
        target.Assign(source);
    } else if (const auto* bitmap = dynamic_cast<const TSafetyBitmap*>(graphic)) {
        // The crop keeps the bitmap's own pixel format and its transparent colour and switch.
        auto cropped = std::make_unique<TSafetyBitmap>(CropBitmap(bitmap->Image(), clip, ColorToQRgb(background_)));
        cropped->SetTransparentColor(bitmap->TransparentColor());
        cropped->SetTransparent(bitmap->Transparent());
        SetResult(target, source, std::move(cropped));
    } else {
        // Other pictures are drawn at their own size onto the background.
        QImage out(clip.Width(), clip.Height(), QImage::Format_BGR888);
        out.fill(ColorToQColor(background_));
        {
            QPainter painter(&out);
            // The whole picture is drawn shifted by the crop's corner: clip (10, 20, 110, 220) on
            // a 300 × 400 PNG gives a 100 × 200 image with the picture at (−10, −20).
            graphic->Draw(painter, QRect(-clip.Left, -clip.Top, w, h));
        }
        SetResult(target, source, std::make_unique<TSafetyBitmap>(out));
    }
    resultRect = TRect(0, 0, target.Width(), target.Height());
}

void TClipFilter::readClipRect(TReader& reader)
{
    reader.ReadListBegin();
    int32_t v[4] = {};
    int n = 0;
    while (!reader.EndOfList()) {
        // Values beyond the fourth are read and counted but dropped, and each kept value is
        // truncated to 32 bits.
        const int64_t value = reader.ReadInteger();
        if (n < 4)
            v[n] = int32_t(value);
        ++n;
    }
    reader.ReadListEnd();
    // The whole list is consumed before a count other than four is rejected.
    if (n != 4)
        throw EReadError(StreamMessages::InvalidPropertyValue());
    // Loading goes through SetClipRect, so it notifies like any other change.
    SetClipRect(TRect(v[0], v[1], v[2], v[3]));
}

void TClipFilter::writeClipRect(TWriter& writer) const
{
    writer.WriteListBegin();
    // Left, top, right, bottom: the order readClipRect expects.
    for (int32_t v : {clipRect_.Left, clipRect_.Top, clipRect_.Right, clipRect_.Bottom})
        writer.WriteInteger(v);
    writer.WriteListEnd();
}

// ---------------------------------------------------------------- pixel filters

VELMORA_PROPERTIES(TGREFilter, TImageFilter) {}

bool TGREFilter::CanApply(const TPictureEx& picture) const
{
    const TGraphic* g = picture.Graphic();
    // Only bitmaps, JPEG and PNG pass; Apply copies any other graphic unchanged.
    return picture.HasGraphic() && (dynamic_cast<const TSafetyBitmap*>(g) || dynamic_cast<const TSafetyJPEGImage*>(g) ||
                                    dynamic_cast<const TPNGImage*>(g));
}

void TGREFilter::Apply(const TPictureEx& source, TPictureEx& target, TRect& resultRect) const
{
    // A picture that does not qualify, or an inactive filter, yields no effect, and the source is
    // copied unchanged.
    std::unique_ptr<TGREffector> effect = CanApply(source) ? CreateEffect() : nullptr;
    if (!effect) {
        TImageFilter::Apply(source, target, resultRect);
        return;
    }
    // Pictures with an alpha channel keep it in the fourth byte; the
    // others are worked on as 24-bit pixels.
    const QImage pixels = PixelsOf(*source.Graphic());
    effect->Source = pixels.convertToFormat(pixels.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_BGR888);
    effect->Execute();
    // The effect's output becomes a new bitmap that replaces the graphic.
    auto bitmap = std::make_unique<TSafetyBitmap>(std::move(effect->Target));
    SetResult(target, source, std::move(bitmap));
    resultRect = TRect(0, 0, target.Width(), target.Height());
}

VELMORA_PROPERTIES(TBlurFilter, TGREFilter)
{
    d.Integer("BlurCount", &TBlurFilter::BlurCount, &TBlurFilter::SetBlurCount).Default(0);
}

void TBlurFilter::SetBlurCount(int count)
{
    // An unchanged count sends no notification.
    if (count == blurCount_)
        return;
    blurCount_ = count;
    changed();
}

std::unique_ptr<TGREffector> TBlurFilter::CreateEffect() const
{
    // Positive counts blur that many passes; negative ones sharpen with an unsharp mask of
    // strength −count, so −3 gives 3.0.
    if (blurCount_ > 0)
        return std::make_unique<TGREffectBlur>(blurCount_);
    if (blurCount_ < 0)
        return std::make_unique<TGREffectUnsharpMask>(-double(blurCount_));
    return nullptr;
}

VELMORA_PROPERTIES(TLightFilter, TGREFilter)
{
    d.Integer("Contrast", &TLightFilter::Contrast, &TLightFilter::SetContrast).Default(0);
    d.Integer("Brightness", &TLightFilter::Brightness, &TLightFilter::SetBrightness).Default(0);
}

void TLightFilter::SetContrast(int contrast)
{
    if (contrast == contrast_)
        return;
    contrast_ = contrast;
    changed();
}

void TLightFilter::SetBrightness(int brightness)
{
    if (brightness == brightness_)
        return;
    brightness_ = brightness;
    changed();
}

void TLightFilter::Assign(const TLightFilter& other)
{
    // Both values change within one update, so listeners see one change.
    TUpdateScope update(Notify());
    SetContrast(other.contrast_);
    SetBrightness(other.brightness_);
}

std::unique_ptr<TGREffector> TLightFilter::CreateEffect() const
{
    // Inactive when both contrast and brightness are 0.
    if (!IsActive())
        return nullptr;
    return std::make_unique<TGREffectBrightnessContrast>(brightness_, contrast_);
}

VELMORA_PROPERTIES(TMonotoneFilter, TGREFilter)
{
    d.Color("RefColor", &TMonotoneFilter::RefColor, &TMonotoneFilter::SetRefColor).Default(clNone);
}

void TMonotoneFilter::SetRefColor(TColor colour)
{
    if (colour == refColor_)
        return;
    refColor_ = colour;
    changed();
}

std::unique_ptr<TGREffector> TMonotoneFilter::CreateEffect() const
{
    // No tint while the reference colour is clNone.
    if (!IsActive())
        return nullptr;
    return std::make_unique<TGREffectMonoTone>(refColor_);
}
