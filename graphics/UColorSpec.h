#pragma once

#include "canvas/UCanvas.h"
#include "canvas/UChangeNotify.h"
#include "core/Geometry.h"
#include "core/Persistent.h"
#include "core/PersistentTypes.h"
#include "graphics/UGradationColors.h"
#include "graphics/UImageData.h"
#include "graphics/URectGrad.h"

#include <functional>

// The brush patterns of a solid fill.
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

enum TColorSpecKind { cskSolid, cskBitmap, cskGradation };

// The direction a simple or box gradient runs, as the colour panels offer it.
enum rgGradationDir {
    rgdLeftToRight,
    rgdRightToLeft,
    rgdTopToBottom,
    rgdBottomToTop,
    rgdLeftTopToRightBottom,
    rgdRightTopToLeftBottom,
    rgdRightBottomToLeftTop,
    rgdLeftBottomToRightTop,
    rgdCenterToRim,
    rgdRimToCenter,
};

// How an area is filled: a colour with a brush pattern, a picture
// (stretched or tiled) or a gradient of several colours. Text, shapes and
// backgrounds each own theirs; every change is announced once, at its end.
class TColorSpec : public TPersistent {
    VELMORA_PERSISTENT(TColorSpec)
public:
    // Hatch patterns repeat every 8 pixels at 96 dpi, 100 %: in label units,
    // so paper shows what the screen showed.
    static constexpr double kHatchPixel = double(kLabelUnitsPerInch) / 96.0;

    TColorSpec();
    TColorSpec(const TColorSpec& other);
    TColorSpec& operator=(const TColorSpec& other);
    ~TColorSpec() override;

    TColor Color() const { return color_; }
    void SetColor(TColor colour);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle style);
    // The picture as a bitmap; an empty bitmap leaves the picture as it is.
    QImage Bitmap() const;
    void SetBitmap(const QImage& bitmap);
    bool Tile() const { return tile_; }
    void SetTile(bool tile);
    // A picture kind without a picture reads as solid.
    TColorSpecKind Kind() const;
    void SetKind(TColorSpecKind kind);
    bool TileShift() const { return tileShift_; }
    void SetTileShift(bool shift);
    TImageData& ImageData() { return imageData_; }
    const TImageData& ImageData() const { return imageData_; }
    void SetImageData(const TImageData& data) { imageData_.Assign(data); }
    int GradAngle() const { return gradAngle_; }
    void SetGradAngle(int angle);
    rgGradationKind GradKind() const { return gradKind_; }
    void SetGradKind(rgGradationKind kind);
    TGradationColors& GradColors() { return gradColors_; }
    const TGradationColors& GradColors() const { return gradColors_; }
    void SetGradColors(const TGradationColors& colours) { gradColors_.Assign(colours); }

    rgGradationDir GradDir() const;
    void SetGradDir(rgGradationDir dir);
    int GradColNum() const { return gradColors_.Count(); }
    void SetGradColNum(int count) { gradColors_.SetCount(count); }
    // Raises ERangeError for an index outside the list; setting one is ignored.
    TColor GradColor(int index) const { return gradColors_.Color(index); }
    void SetGradColor(int index, TColor colour) { gradColors_.SetColor(index, colour); }

    // Called at the end of every change.
    std::function<void()> OnChange;

    // Paints the rectangle (in the painter's logical units), XOR-ed onto
    // what is there in XOR mode. The painter's state is kept.
    void Fill(TRenderContext& context, const TRect& rect, bool xorMode = false) const;
    // A swatch: the specification over a checkerboard.
    void FillPreview(TRenderContext& context, const TRect& rect) const;
    // A plain solid colour the device shows as it is.
    bool IsExactSolid(const TRenderContext& context) const;

    // Kind, colour, style, picture and tiling; the gradient only when the
    // source is one. One change at the end.
    void Assign(const TColorSpec& source);

    TChangeNotify& Notify() { return notify_; }

private:
    void fillSolid(QPainter& painter, const TRect& rect, bool xorMode) const;
    void fillTiled(QPainter& painter, const TRect& rect) const;

    TColor color_ = clBlack;
    TBrushStyle style_ = bsSolid;
    bool tile_ = false;
    TColorSpecKind kind_ = cskSolid;
    bool tileShift_ = false;
    TImageData imageData_;
    int gradAngle_ = 270;
    rgGradationKind gradKind_ = rgkSimple;
    TGradationColors gradColors_;
    TChangeNotify notify_;
    TListener listener_;
};

// A component holding one colour specification: how the colour history
// stores an entry.
class TColorSpecWrapper : public TComponent {
    VELMORA_PERSISTENT(TColorSpecWrapper)
public:
    TColorSpec& ColorSpec() { return spec_; }

private:
    TColorSpec spec_;
};
