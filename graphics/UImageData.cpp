/*
 * Keeps a picture together with its crop, blur, tint and light filters and a transparent colour,
 * and produces the picture as drawn. One listener hears every part. A new picture resets the crop
 * and broadcasts the picture notifications, an emptied crop is widened back to the whole picture,
 * and any other change only invalidates the cache. GetProcessedPicture rebuilds the cache on
 * demand through process, which crops, records the transparent pixels, runs the pixel filters and
 * then puts the transparency back.
 */
#include "graphics/UImageData.h"

#include "core/Rounding.h"
#include "graphics/ColorToRGB.h"

#include <cstdlib>

VELMORA_PROPERTIES(TImageData, TPersistent)
{
    // The picture and the four filters are stored as nested objects, and TransparentColor is left
    // out while it is clNone.
    d.Object("Picture", [](TImageData& i) -> TPictureEx& { return i.picture_; });
    d.Object("ClipFilter", [](TImageData& i) -> TClipFilter& { return i.clip_; });
    d.Object("BlurFilter", [](TImageData& i) -> TBlurFilter& { return i.blur_; });
    d.Object("LightFilter", [](TImageData& i) -> TLightFilter& { return i.light_; });
    d.Object("MonotoneFilter", [](TImageData& i) -> TMonotoneFilter& { return i.monotone_; });
    d.Color("TransparentColor", &TImageData::TransparentColor, &TImageData::SetTransparentColor).Default(clNone);
}

TImageData::TImageData()
    : listener_([this](const void* sender, const QUuid& id) {
          // Only GUID_Modified matters; the sender tells which part changed.
          if (id != Notification::GUID_Modified)
              return;
          if (sender == &picture_) {
              pictureChanged();
          } else if (sender == static_cast<const TImageFilter*>(&clip_)) {
              clipChanged();
          } else {
              // Blur, light and monotone changes need no work beyond invalidating the cache.
              dropProcessed();
              notify_.Changed();
          }
      })
{
    // The picture and each filter report to this same listener.
    picture_.Notify().AddListener(&listener_);
    for (TImageFilter* f : std::initializer_list<TImageFilter*>{&clip_, &blur_, &light_, &monotone_})
        f->Notify().AddListener(&listener_);
}

// Delegating to the default constructor builds a fresh listener whose lambda captures this object
// and is attached to its own parts; Assign then copies the values.
TImageData::TImageData(const TImageData& other) : TImageData()
{
    Assign(other);
}

TImageData& TImageData::operator=(const TImageData& other)
{
    Assign(other);
    return *this;
}

TImageData::~TImageData() = default;

void TImageData::Assign(const TImageData& other)
{
    if (this == &other)
        return;
    // Each part's Assign fires the listener, and the update scope gathers those changes into one
    // update of this holder.
    TUpdateScope update(notify_);
    picture_.Assign(other.picture_);
    clip_.Assign(other.clip_);
    blur_.Assign(other.blur_);
    light_.Assign(other.light_);
    monotone_.Assign(other.monotone_);
    // The setter is used so that an actual change of colour also invalidates the cache.
    SetTransparentColor(other.transparentColor_);
}

void TImageData::SetTransparentColor(TColor colour)
{
    if (colour == transparentColor_)
        return;
    transparentColor_ = colour;
    dropProcessed();
    notify_.Changed();
}

bool TImageData::TransparencyActive() const
{
    const TGraphic* g = picture_.Graphic();
    if (transparentColor_ == clNone || !picture_.HasGraphic())
        return false;
    // Only bitmaps, PNG and JPEG are keyed; GIF and any other kind, such as a metafile, never are.
    if (dynamic_cast<const TGIFImage*>(g))
        return false;
    return dynamic_cast<const TSafetyBitmap*>(g) || dynamic_cast<const TPNGImage*>(g) ||
           dynamic_cast<const TSafetyJPEGImage*>(g);
}

void TImageData::pictureChanged()
{
    TUpdateScope update(notify_);
    const int w = picture_.Width(), h = picture_.Height();
    if (w != lastWidth_ && h != lastHeight_) {
        // The crop goes back to the whole new picture, and SetClipRect notifies the listener,
        // which runs clipChanged inside this update.
        clip_.SetClipRect(TRect(0, 0, w, h));
        notify_.Broadcast(this, Notification::GUID_PictureSizeChanged);
    }
    // The size is remembered for comparison with the next picture.
    lastWidth_ = w;
    lastHeight_ = h;
    notify_.Broadcast(this, Notification::GUID_PictureChanged);
    dropProcessed();
    notify_.Changed();
}

void TImageData::clipChanged()
{
    TUpdateScope update(notify_);
    // An emptied rectangle is widened to the whole picture; that SetClipRect re-enters clipChanged
    // once, finds the rectangle no longer empty and stops.
    if (clip_.ClipRect().IsEmpty() && picture_.HasGraphic())
        clip_.SetClipRect(TRect(0, 0, picture_.Width(), picture_.Height()));
    dropProcessed();
    notify_.Changed();
}

void TImageData::SetCropToAspect(int width, int height)
{
    const int pw = picture_.Width(), ph = picture_.Height();
    // Negative sizes count as their magnitude; a zero side or no usable picture resets the crop to
    // the whole picture.
    width = std::abs(width);
    height = std::abs(height);
    if (width == 0 || height == 0 || !picture_.HasGraphic() || pw <= 0 || ph <= 0) {
        clip_.SetClipRect(TRect(0, 0, pw, ph));
        return;
    }
    int w, h;
    // Products are 64-bit. When pw·height ≥ ph·width the picture is wider than the aspect, so the
    // full height is kept and the width cut: 400 × 300 at 1 : 1 gives 400 ≥ 300, h = 300, w = 300.
    if (int64_t(pw) * height >= int64_t(ph) * width) {
        h = ph;
        w = Rounding::MulDiv(ph, width, height);
    } else {
        w = pw;
        h = Rounding::MulDiv(pw, height, width);
    }
    // The cut is centred: in the example, left = (400 − 300) / 2 = 50 and top = 0.
    clip_.SetClipRect(TRect::FromSize((pw - w) / 2, (ph - h) / 2, w, h));
}

const TPictureEx& TImageData::GetProcessedPicture() const
{
    if (!picture_.HasGraphic()) {
        if (processed_.Graphic())
            processed_.Clear();
        return processed_;
    }
    if (!processedValid_) {
        try {
            process();
        } catch (const EInvalidGraphic&) {
            // Damaged picture data draws nothing rather than stopping the paint.
            processed_.Clear();
        }
        // Marked valid even after a failure, so damaged data is not processed again on every paint
        // until something changes.
        processedValid_ = true;
    }
    return processed_;
}

void TImageData::process() const
{
    // Each step writes into a fresh picture that then replaces the working copy; the stored
    // picture is never touched.
    TPictureEx work(picture_);
    TRect result;
    auto apply = [&](const TImageFilter& filter) {
        TPictureEx out;
        filter.Apply(work, out, result);
        work.Assign(out);
    };

    const bool transparent = TransparencyActive();
    // A local copy takes this run's background and fill without changing, or notifying from, the
    // stored filter.
    TClipFilter crop(clip_);
    // With transparency the area outside the picture is filled with the transparent colour so it
    // is keyed too, and fill turns non-bitmap pictures into a bitmap that can be keyed.
    crop.SetBackgroundColor(transparent ? transparentColor_ : clWhite);
    crop.SetFill(transparent);
    if (crop.IsActiveFor(work))
        apply(crop);

    // The transparent pixels are found before the filters run, so that
    // blurring or tinting never changes which pixels are transparent.
    QImage mask;
    const QRgb key = ColorToQRgb(transparentColor_);
    if (transparent && work.HasGraphic()) {
        // A bitmap is keyed on a copy so the working bitmap keeps its own settings; other graphics
        // are decoded first.
        if (const auto* bitmap = dynamic_cast<const TSafetyBitmap*>(work.Graphic())) {
            TSafetyBitmap keyed(*bitmap);
            keyed.SetTransparentColor(key);
            mask = keyed.Mask();
        } else {
            TSafetyBitmap keyed(work.Graphic()->ToImage());
            keyed.SetTransparentColor(key);
            mask = keyed.Mask();
        }
    }

    // The pixel filters run in this order: blur or sharpen, then tint, then brightness and
    // contrast.
    for (const TImageFilter* filter : std::initializer_list<const TImageFilter*>{&blur_, &monotone_, &light_})
        if (filter->IsActive() && filter->CanApply(work))
            apply(*filter);

    if (!mask.isNull()) {
        // The mask is attached to the working bitmap with the key colour and transparency switched
        // on.
        TSafetyBitmap& bitmap = work.AsBitmap();
        bitmap.SetTransparentColor(key);
        bitmap.SetTransparent(true);
        bitmap.AttachMask(mask);
    }
    processed_.Assign(work);
}
