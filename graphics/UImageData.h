#pragma once

#include "canvas/UChangeNotify.h"
#include "core/Persistent.h"
#include "core/PersistentTypes.h"
#include "graphics/UImageFilter.h"
#include "graphics/UPictureEx.h"

#include <QUuid>

namespace Notification {
// The picture of an image holder was replaced by one of another width and height.
inline constexpr QUuid GUID_PictureSizeChanged{0x386FA8F1, 0x5C4E, 0x11D3, 0xAD, 0x57, 0x00, 0x50, 0x04, 0x63, 0x09, 0x8A};
// The picture of an image holder changed.
inline constexpr QUuid GUID_PictureChanged{0x3C2CDFD1, 0x5C80, 0x11D3, 0xAD, 0x58, 0x00, 0x50, 0x04, 0x63, 0x09, 0x8A};
}  // namespace Notification

// A picture with its processing: crop, blur or sharpen, tint, brightness
// and contrast, and a transparent colour. What is drawn is the processed
// picture, computed when first asked for and kept until the picture, a
// filter or the transparent colour changes.
class TImageData : public TPersistent {
    VELMORA_PERSISTENT(TImageData)
public:
    TImageData();
    TImageData(const TImageData& other);
    TImageData& operator=(const TImageData& other);
    ~TImageData() override;

    TPictureEx& Picture() { return picture_; }
    const TPictureEx& Picture() const { return picture_; }
    void SetPicture(const TPictureEx& picture) { picture_.Assign(picture); }
    TClipFilter& ClipFilter() { return clip_; }
    const TClipFilter& ClipFilter() const { return clip_; }
    void SetClipFilter(const TClipFilter& filter) { clip_.Assign(filter); }
    TBlurFilter& BlurFilter() { return blur_; }
    const TBlurFilter& BlurFilter() const { return blur_; }
    void SetBlurFilter(const TBlurFilter& filter) { blur_.Assign(filter); }
    TLightFilter& LightFilter() { return light_; }
    const TLightFilter& LightFilter() const { return light_; }
    void SetLightFilter(const TLightFilter& filter) { light_.Assign(filter); }
    TMonotoneFilter& MonotoneFilter() { return monotone_; }
    const TMonotoneFilter& MonotoneFilter() const { return monotone_; }
    void SetMonotoneFilter(const TMonotoneFilter& filter) { monotone_.Assign(filter); }
    TColor TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(TColor colour);

    // A bitmap, PNG or JPEG picture with a transparent colour.
    bool TransparencyActive() const;

    // The picture as drawn. Damaged picture data gives an empty picture.
    const TPictureEx& GetProcessedPicture() const;

    // Crops to the largest rectangle of the aspect width : height centred in
    // the picture; the whole picture for a width or height of 0 or an empty
    // picture.
    void SetCropToAspect(int width, int height);

    // Copies the picture, the filters and the transparent colour in one update.
    void Assign(const TImageData& other);

    // GUID_Modified after every change; the picture notifications too.
    TChangeNotify& Notify() { return notify_; }

private:
    void pictureChanged();
    void clipChanged();
    void dropProcessed() { processedValid_ = false; }
    void process() const;

    TPictureEx picture_;
    TClipFilter clip_;
    TBlurFilter blur_;
    TLightFilter light_;
    TMonotoneFilter monotone_;
    TColor transparentColor_ = clNone;
    int lastWidth_ = 0;
    int lastHeight_ = 0;
    mutable TPictureEx processed_;
    mutable bool processedValid_ = false;
    TChangeNotify notify_{this};
    TListener listener_;
};
