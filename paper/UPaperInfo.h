#pragma once

#include "core/Exception.h"
#include "core/Geometry.h"
#include "core/Persistent.h"
#include "paper/UFaceInfo.h"
#include "paper/UPurposeInfo.h"

#include <memory>

VELMORA_DECLARE_EXCEPTION(EPaperInfo, Exception);

class TReader;
class TWriter;

// The display names of the face shapes, in order.
QString FaceShapeDisplayNames();
QString FaceShapeDisplayName(TFaceShape shape);

// A paper: a label sheet, an insert or a printable disc, with its faces.
// Defined in portrait; Landscape turns the whole sheet by 90 degrees.
class TPaperInfo : public TComponent {
    VELMORA_PERSISTENT(TPaperInfo)
public:
    bool Landscape = false;
    QString PaperName;
    QString GroupName;
    bool ReadOnly = false;
    TPurposeList PurposeList;
    // When set, the purpose list is written with the paper.
    bool StorePurposeList = false;

    int32_t PortraitWidth() const { return portraitWidth_; }
    int32_t PortraitHeight() const { return portraitHeight_; }
    void SetPortraitSize(int32_t w, int32_t h)
    {
        portraitWidth_ = w;
        portraitHeight_ = h;
    }
    // Orientation-aware sheet size.
    int32_t Width() const { return Landscape ? portraitHeight_ : portraitWidth_; }
    int32_t Height() const { return Landscape ? portraitWidth_ : portraitHeight_; }
    void SetWidth(int32_t v) { (Landscape ? portraitHeight_ : portraitWidth_) = v; }
    void SetHeight(int32_t v) { (Landscape ? portraitWidth_ : portraitHeight_) = v; }

    virtual int GetFaceCount() const = 0;
    virtual TFaceShape GetFaceShape(int index) const = 0;
    // The stored purpose as used today.
    virtual QString GetFacePurpose(int index) const = 0;
    // Portrait coordinates, without margin.
    virtual TRect GetFaceBounds(int index) const = 0;
    virtual int32_t GetFaceMargin(int index) const = 0;
    virtual QSize GetCutCenter(int index) const = 0;
    virtual int32_t GetRoundSize(int index) const = 0;
    virtual TCenterShape GetCenterShape(int index) const = 0;

    // The printed area of a face in sheet coordinates (landscape applied).
    TRect GetFaceRect(int index) const;
    // Portrait to landscape: (L, T, R, B) -> (T, W - R, B, W - L).
    TRect RotateRect(const TRect& r) const;

    virtual void Assign(const TPaperInfo& source);
    // A new paper of the same class, without owner, with the same content.
    std::unique_ptr<TPaperInfo> Clone() const;

    // Refuses geometry no sheet can have (a damaged file): face counts,
    // lengths and list sizes beyond what a paper holds.
    virtual void CheckSane() const;
    void Loaded() override;

private:
    int32_t portraitWidth_ = 0;
    int32_t portraitHeight_ = 0;
};

// Equal faces on a regular grid.
class TMatrixPaperInfo : public TPaperInfo {
    VELMORA_PERSISTENT(TMatrixPaperInfo)
public:
    int32_t LeftOffset = 0;
    int32_t TopOffset = 0;
    int32_t RightMargin = 0;   // horizontal gap between faces
    int32_t BottomMargin = 0;  // vertical gap between faces
    int32_t FaceWidth = 0;
    int32_t FaceHeight = 0;
    int32_t FaceCountX = 0;
    int32_t FaceCountY = 0;
    int32_t FaceMargin = 0;
    TFaceShape FaceShape = TFaceShape::fsRect;
    QString FacePurpose;
    int32_t CutCenterWidth = 410;
    int32_t CutCenterHeight = 410;
    int32_t RoundSize = 100;
    TCenterShape CenterShape = TCenterShape::csEllipse;

    int GetFaceCount() const override;
    TFaceShape GetFaceShape(int) const override { return FaceShape; }
    QString GetFacePurpose(int) const override { return TPurposeList::FacePurposeText(FacePurpose); }
    TRect GetFaceBounds(int index) const override;
    int32_t GetFaceMargin(int) const override { return FaceMargin; }
    QSize GetCutCenter(int) const override { return QSize(CutCenterWidth, CutCenterHeight); }
    int32_t GetRoundSize(int) const override { return RoundSize; }
    TCenterShape GetCenterShape(int) const override { return CenterShape; }

    void Assign(const TPaperInfo& source) override;
    void CheckSane() const override;

private:
    bool holeDiffers() const { return CutCenterWidth != CutCenterHeight; }
    bool hasCutCenter() const { return CutCenterWidth == CutCenterHeight && CutCenterWidth != 410; }
    void readFaceType(TReader& reader);
    void readCutCenter(TReader& reader);
    void writeCutCenter(TWriter& writer) const;
};

// One freely placed face.
class TFaceItem : public TCollectionItem {
    VELMORA_PERSISTENT(TFaceItem)
public:
    TRect Bounds;
    int32_t FaceMargin = 0;
    TFaceShape FaceShape = TFaceShape::fsRect;
    QString FacePurpose;
    int32_t CutCenterWidth = 410;
    int32_t CutCenterHeight = 410;
    int32_t RoundSize = 100;
    TCenterShape CenterShape = TCenterShape::csEllipse;

    int32_t Left() const { return Bounds.Left; }
    void SetLeft(int32_t v) { Bounds = Bounds.Offset(v - Bounds.Left, 0); }
    int32_t Top() const { return Bounds.Top; }
    void SetTop(int32_t v) { Bounds = Bounds.Offset(0, v - Bounds.Top); }
    int32_t Width() const { return Bounds.Width(); }
    void SetWidth(int32_t v) { Bounds.Right = Bounds.Left + v; }
    int32_t Height() const { return Bounds.Height(); }
    void SetHeight(int32_t v) { Bounds.Bottom = Bounds.Top + v; }

    void Assign(const TFaceItem& other);

private:
    bool holeDiffers() const { return CutCenterWidth != CutCenterHeight; }
    bool hasCutCenter() const { return CutCenterWidth == CutCenterHeight && CutCenterWidth != 410; }
    void readFaceType(TReader& reader);
    void readCutCenter(TReader& reader);
    void writeCutCenter(TWriter& writer) const;
};

class TFaces : public TOwnedCollection<TFaceItem> {};

// Faces placed freely.
class TFreePaperInfo : public TPaperInfo {
    VELMORA_PERSISTENT(TFreePaperInfo)
public:
    TFaces Faces;

    int GetFaceCount() const override { return Faces.Count(); }
    TFaceShape GetFaceShape(int i) const override { return Faces.At(i)->FaceShape; }
    QString GetFacePurpose(int i) const override { return TPurposeList::FacePurposeText(Faces.At(i)->FacePurpose); }
    TRect GetFaceBounds(int i) const override { return Faces.At(i)->Bounds; }
    int32_t GetFaceMargin(int i) const override { return Faces.At(i)->FaceMargin; }
    QSize GetCutCenter(int i) const override { return QSize(Faces.At(i)->CutCenterWidth, Faces.At(i)->CutCenterHeight); }
    int32_t GetRoundSize(int i) const override { return Faces.At(i)->RoundSize; }
    TCenterShape GetCenterShape(int i) const override { return Faces.At(i)->CenterShape; }

    void Assign(const TPaperInfo& source) override;
    void CheckSane() const override;
};

// Registers the paper classes for reading by class name.
void RegisterPaperClasses();

// The flat description of one face, landscape applied.
void FillFaceInfo(const TPaperInfo& paper, int index, TFaceInfo& info);
void SetFaceItemFromInfo(TFaceItem& item, const TFaceInfo& info);
// The first face not completely on the sheet, or -1.
int FindFaceOutsidePaper(const TPaperInfo& paper);
// The first face that overlaps one before it, or -1.
int FindOverlappingFace(const TPaperInfo& paper);

// Limits of what a paper can be; larger values come only from damaged files.
namespace PaperLimits {
constexpr int32_t MaxFaces = 1000;
constexpr int32_t MaxLength = 100000;  // 10 m in label units
}  // namespace PaperLimits
