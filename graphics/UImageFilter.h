#pragma once

#include "canvas/UChangeNotify.h"
#include "core/Geometry.h"
#include "core/Persistent.h"
#include "core/PersistentTypes.h"

#include <memory>

class TPictureEx;
class TGREffector;
class TReader;
class TWriter;

// A stored step of a picture's processing (crop, blur, light, tint). The
// picture holder applies its filters in a fixed order; each filter tells
// its holder when it changed.
class TImageFilter : public TPersistent {
    VELMORA_PERSISTENT(TImageFilter)
public:
    TImageFilter() = default;
    TImageFilter(const TImageFilter&) : TPersistent() {}
    TImageFilter& operator=(const TImageFilter&) { return *this; }

    // Whether the filter can work on this picture.
    virtual bool CanApply(const TPictureEx& picture) const;
    // Writes the processed source into the target; resultRect receives the
    // target's size.
    virtual void Apply(const TPictureEx& source, TPictureEx& target, TRect& resultRect) const;
    virtual bool IsActive() const { return false; }
    // The pixel effect the filter runs, or none.
    virtual std::unique_ptr<TGREffector> CreateEffect() const;

    TChangeNotify& Notify() { return notify_; }

protected:
    void changed() { notify_.Changed(); }

private:
    TChangeNotify notify_{this};
};

// Crops the picture to a rectangle. Stored as "ClipRect" (left, top, right,
// bottom), left out while the rectangle is empty; the background colour
// and the fill switch are set by the picture holder.
class TClipFilter : public TImageFilter {
    VELMORA_PERSISTENT(TClipFilter)
public:
    TClipFilter() = default;
    TClipFilter(const TClipFilter& other);
    TClipFilter& operator=(const TClipFilter& other);

    const TRect& ClipRect() const { return clipRect_; }
    void SetClipRect(const TRect& rect);
    TColor BackgroundColor() const { return background_; }
    void SetBackgroundColor(TColor colour) { background_ = colour; }
    // With the fill switch, the crop always yields a bitmap filled with the
    // background colour where the rectangle leaves the picture.
    bool Fill() const { return fill_; }
    void SetFill(bool fill) { fill_ = fill; }

    // The rectangle that is cut out of a picture of this size: the whole
    // picture for an empty rectangle, or one too large to be allocated.
    TRect EffectiveRect(int width, int height) const;
    // Active for a picture of this kind and size.
    bool IsActiveFor(const TPictureEx& picture) const;

    bool IsActive() const override { return !clipRect_.IsEmpty(); }
    bool CanApply(const TPictureEx& picture) const override;
    void Apply(const TPictureEx& source, TPictureEx& target, TRect& resultRect) const override;

    void Assign(const TClipFilter& other);

private:
    bool hasClipRect() const { return !clipRect_.IsEmpty(); }
    void readClipRect(TReader& reader);
    void writeClipRect(TWriter& writer) const;

    TRect clipRect_;
    TColor background_ = clWhite;
    bool fill_ = false;
};

// The pixel filters: each runs its effect on bitmaps, JPEG, PNG and GIF
// pictures, whose result becomes a bitmap.
class TGREFilter : public TImageFilter {
    VELMORA_PERSISTENT(TGREFilter)
public:
    bool CanApply(const TPictureEx& picture) const override;
    void Apply(const TPictureEx& source, TPictureEx& target, TRect& resultRect) const override;
};

// BlurCount > 0 blurs that many times; < 0 sharpens with that strength.
class TBlurFilter : public TGREFilter {
    VELMORA_PERSISTENT(TBlurFilter)
public:
    int BlurCount() const { return blurCount_; }
    void SetBlurCount(int count);
    bool IsActive() const override { return blurCount_ != 0; }
    std::unique_ptr<TGREffector> CreateEffect() const override;
    void Assign(const TBlurFilter& other) { SetBlurCount(other.blurCount_); }

private:
    int blurCount_ = 0;
};

// Brightness and contrast in percent.
class TLightFilter : public TGREFilter {
    VELMORA_PERSISTENT(TLightFilter)
public:
    int Contrast() const { return contrast_; }
    void SetContrast(int contrast);
    int Brightness() const { return brightness_; }
    void SetBrightness(int brightness);
    bool IsActive() const override { return contrast_ != 0 || brightness_ != 0; }
    std::unique_ptr<TGREffector> CreateEffect() const override;
    void Assign(const TLightFilter& other);

private:
    int contrast_ = 0;
    int brightness_ = 0;
};

// Tints the picture in RefColor (none: inactive).
class TMonotoneFilter : public TGREFilter {
    VELMORA_PERSISTENT(TMonotoneFilter)
public:
    TColor RefColor() const { return refColor_; }
    void SetRefColor(TColor colour);
    bool IsActive() const override { return refColor_ != clNone; }
    std::unique_ptr<TGREffector> CreateEffect() const override;
    void Assign(const TMonotoneFilter& other) { SetRefColor(other.refColor_); }

private:
    TColor refColor_ = clNone;
};
