#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

class TPhasedProgressBase;

// Blends a source picture onto a destination through an alpha map (an
// 8-bit coverage bitmap, 0..255): destination and source of the same pixel
// format, 24 or 32 bits. The destination rectangle gives the size; the
// source and the alpha map are read from their rectangles' top-left
// corners. All three are clipped against their bitmaps.
class TGRBlender {
public:
    virtual ~TGRBlender() = default;

    QImage* Dest = nullptr;
    QRect DestRect;
    QImage Source;
    QRect SourceRect;
    QImage AlphaMap;
    QRect AlphaRect;
    TPhasedProgressBase* Progress = nullptr;

    virtual bool CanBlend() const;
    virtual void Execute() = 0;
};

// d := d + α (s − d) / 255 for every byte, the division truncating toward zero.
class TGRBlendAlphaMap : public TGRBlender {
public:
    void Execute() override;

protected:
    // The alpha a coverage value stands for.
    virtual int alphaOf(int coverage) const { return coverage; }
};

// The same with every coverage scaled by a ratio in percent (0..100).
class TGRBlendAlphaMapRatio : public TGRBlendAlphaMap {
public:
    int Ratio = 100;

protected:
    int alphaOf(int coverage) const override;
};
