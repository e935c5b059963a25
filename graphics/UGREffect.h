#pragma once

#include "core/PersistentTypes.h"

#include <QImage>
#include <QRect>

#include <array>
#include <cstdint>

class TPhasedProgressBase;

// Pixel effects on 24-bit (blue, green, red) and 32-bit bitmaps. An effect
// reads the source rectangle of the source and writes the target, which it
// makes the source's pixel format and the rectangle's size. In 32-bit
// pixels the fourth byte is padding (or alpha): the colour effects compare
// and change only the three colour bytes and copy the fourth.
class TGREffector {
public:
    virtual ~TGREffector() = default;

    QImage Source;
    QImage Target;
    // Empty: the whole source. Clipped to the source.
    QRect SourceRect;
    TPhasedProgressBase* Progress = nullptr;

    // Does nothing unless the source is 24 or 32 bits per pixel.
    virtual void Execute() = 0;

    static bool CanProcess(const QImage& image);

protected:
    // Sizes the target; false when the source cannot be processed.
    bool prepareTarget();
    QRect rect() const;
    // Progress every 64 rows of a phase of (rows div 64 + 1 + extra) steps.
    void beginRows(int extraSteps = 0);
    void rowDone(int row);
    void endRows();
};

// Tints the picture in one colour: each pixel's luminance picks the colour
// of that lightness with the reference colour's hue and saturation.
class TGREffectMonoTone : public TGREffector {
public:
    explicit TGREffectMonoTone(TColor reference = clBlack) : Reference(reference) {}
    TColor Reference;
    void Execute() override;

    // The 256 colours by lightness (index = (29 b + 150 g + 77 r) >> 8).
    static std::array<QRgb, 256> Table(TColor reference);
};

// Brightness and contrast in percent (-100..100; brightness may go lower).
class TGREffectBrightnessContrast : public TGREffector {
public:
    TGREffectBrightnessContrast(int brightness = 0, int contrast = 0) : Brightness(brightness), Contrast(contrast) {}
    int Brightness;
    int Contrast;
    void Execute() override;

    // The level each input level becomes.
    static std::array<uint8_t, 256> Table(int brightness, int contrast);
};

// A 3 × 3 box blur, repeated; edge pixels are repeated outwards.
class TGREffectBlur : public TGREffector {
public:
    explicit TGREffectBlur(int repeat = 1) : Repeat(repeat) {}
    int Repeat;
    void Execute() override;

    // More passes than this change nothing a user could see, and a damaged
    // document must not keep the program busy for hours.
    static constexpr int kMaxRepeat = 100;
};

// Every pixel of exactly the from-colour becomes the to-colour.
class TGREffectColorChange : public TGREffector {
public:
    TGREffectColorChange(TColor from = clBlack, TColor to = clBlack) : From(from), To(to) {}
    TColor From;
    TColor To;
    void Execute() override;
};

// Sharpens: the picture minus its blur (blurred Strength times, rounded).
class TGREffectUnsharpMask : public TGREffector {
public:
    explicit TGREffectUnsharpMask(double strength = 1.0) : Strength(strength) {}
    double Strength;
    void Execute() override;
};
