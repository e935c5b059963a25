/*
 * Describes label sheets in two forms, a regular grid of equal faces and a list of freely placed
 * faces, both answering the same per-index face queries of TPaperInfo. Sizes are kept in portrait:
 * Landscape swaps Width and Height, and RotateRect maps face rectangles into sheet coordinates for
 * GetFaceRect and FillFaceInfo. The property tables declare what is streamed, including a
 * read-only legacy "FaceType" number and a one-value "CutCenter" form for square holes. CheckSane
 * refuses values beyond PaperLimits, Assign and Clone copy content, and the free functions flatten
 * faces into TFaceInfo and look for faces that leave the sheet or overlap.
 */
#include "paper/UPaperInfo.h"

#include "core/ComponentStream.h"
#include "core/Format.h"

#include <cstdlib>

namespace {

// Checks magnitude only, so negative values pass too: -100000 and 100000 are accepted, 100001 is
// not. Callers widen to int64_t first, so llabs never sees a value it cannot negate.
bool lengthOk(int64_t v)
{
    return std::llabs(v) <= PaperLimits::MaxLength;
}

// The legacy "FaceType" number and the short "CutCenter" form, shared by
// matrix papers and free faces.
void readLegacyFaceType(TReader& reader, TFaceShape& shape, QString& purpose)
{
    // One legacy integer yields both outputs: the decoder sets the shape and the purpose together.
    TFaceInfo::DecodeFaceType(int(reader.ReadInteger()), shape, purpose);
}

void readCutCenterValue(TReader& reader, int32_t& width, int32_t& height)
{
    // Only one value is read, so this form always gives a square hole; a stored 0 falls back to
    // the default 410. Example: 0 gives 410 x 410, 300 gives 300 x 300.
    int32_t v = int32_t(reader.ReadInteger());
    if (v == 0)
        v = 410;
    width = height = v;
}

// Throws EPaperInfo naming the paper; being noreturn, the CheckSane methods can use it to end any
// failed test.
[[noreturn]] void insane(const TPaperInfo& paper)
{
    throw EPaperInfo(Format(QStringLiteral("用紙「%s」の定義が正しくありません"), {paper.PaperName}));
}

}  // namespace

QString FaceShapeDisplayNames()
{
    // The order must follow the TFaceShape values, because FaceShapeDisplayName indexes this list
    // by int(shape).
    return QStringLiteral("角ラベル,CDラベル,丸ラベル,角丸ラベル,名刺CDラベル,樽CDラベル");
}

QString FaceShapeDisplayName(TFaceShape shape)
{
    // QStringList::value returns an empty string for an index outside the list, so an unknown
    // shape gives an empty name rather than a crash.
    return FaceShapeDisplayNames().split(QLatin1Char(',')).value(int(shape));
}

// ---------------------------------------------------------------------------

VELMORA_PROPERTIES(TPaperInfo, TComponent)
{
    // SetWidth and SetHeight choose the portrait field by Landscape, so Width and Height land in
    // the right field only when Landscape already holds its final value.
    d.Bool("Landscape", &TPaperInfo::Landscape);
    d.Integer("Width", &TPaperInfo::Width, &TPaperInfo::SetWidth);
    d.Integer("Height", &TPaperInfo::Height, &TPaperInfo::SetHeight);
    d.String("PaperName", &TPaperInfo::PaperName);
    d.String("GroupName", &TPaperInfo::GroupName);
    d.Bool("ReadOnly", &TPaperInfo::ReadOnly);
    // The purpose list goes into the stream only when StorePurposeList is set on the paper.
    d.Collection("PurposeList", &TPaperInfo::PurposeList).Stored([](const TPaperInfo& p) { return p.StorePurposeList; });
    // Components the paper owns travel with it as children.
    d.Children([](const TPaperInfo& p, const TChildProc& proc) {
        for (int i = 0; i < p.ComponentCount(); ++i)
            proc(p.Component(i));
    });
    // A child read while owned by another component is moved into this paper; a child with no
    // owner, or already owned here, is left as it is.
    d.AdoptChild([](TPaperInfo& p, TComponent& child) {
        if (child.Owner() != &p && child.Owner())
            p.InsertComponent(child.Owner()->RemoveComponent(&child));
    });
}

TRect TPaperInfo::RotateRect(const TRect& r) const
{
    // Uses the portrait width W. Example: W = 2100 and (100, 200, 600, 500) gives (200, 1500, 500,
    // 2000), a 300 x 500 face turned from 500 x 300.
    const int32_t w = portraitWidth_;
    return TRect(r.Top, w - r.Right, r.Bottom, w - r.Left);
}

TRect TPaperInfo::GetFaceRect(int index) const
{
    // The margin is applied by Inflated in portrait, before any rotation, so the rotated rectangle
    // already includes it.
    const int32_t m = GetFaceMargin(index);
    const TRect r = GetFaceBounds(index).Inflated(m, m);
    return Landscape ? RotateRect(r) : r;
}

// Copies only the base fields: StorePurposeList and owned components are not copied. Derived
// classes call this first and then add their own fields.
void TPaperInfo::Assign(const TPaperInfo& source)
{
    portraitWidth_ = source.portraitWidth_;
    portraitHeight_ = source.portraitHeight_;
    PaperName = source.PaperName;
    GroupName = source.GroupName;
    ReadOnly = source.ReadOnly;
    Landscape = source.Landscape;
    PurposeList.Assign(source.PurposeList);
}

std::unique_ptr<TPaperInfo> TPaperInfo::Clone() const
{
    // Creating through ClassInfo gives an object of the same dynamic class, and the virtual Assign
    // then copies the derived fields as well.
    std::unique_ptr<TPersistent> created = ClassInfo().create();
    auto* paper = dynamic_cast<TPaperInfo*>(created.get());
    // While created still owns the object, throwing here frees it; release happens only once the
    // cast has succeeded and clone takes ownership.
    if (!paper)
        throw EPaperInfo(Format(QStringLiteral("用紙「%s」の定義が正しくありません"), {PaperName}));
    created.release();
    std::unique_ptr<TPaperInfo> clone(paper);
    clone->Assign(*this);
    return clone;
}

void TPaperInfo::CheckSane() const
{
    // Negative sheet sizes are refused here, while the face lengths below are only limited in
    // magnitude.
    if (portraitWidth_ < 0 || portraitHeight_ < 0 || !lengthOk(portraitWidth_) || !lengthOk(portraitHeight_))
        insane(*this);
}

void TPaperInfo::Loaded()
{
    // Without a validator the purpose list is kept unchecked.
    if (const TPurposeValidator* v = PurposeValidator())
        v->Validate(PurposeList);
}

// ---------------------------------------------------------------------------

VELMORA_PROPERTIES(TMatrixPaperInfo, TPaperInfo)
{
    d.Integer("TopOffset", &TMatrixPaperInfo::TopOffset);
    d.Integer("LeftOffset", &TMatrixPaperInfo::LeftOffset);
    d.Integer("BottomMargin", &TMatrixPaperInfo::BottomMargin);
    d.Integer("RightMargin", &TMatrixPaperInfo::RightMargin);
    d.Integer("FaceWidth", &TMatrixPaperInfo::FaceWidth);
    d.Integer("FaceHeight", &TMatrixPaperInfo::FaceHeight);
    d.Integer("FaceCountX", &TMatrixPaperInfo::FaceCountX);
    d.Integer("FaceCountY", &TMatrixPaperInfo::FaceCountY);
    d.Enum("FaceShape", &TMatrixPaperInfo::FaceShape, FaceShapeNames());
    d.String("FacePurpose", &TMatrixPaperInfo::FacePurpose);
    d.Integer("FaceMargin", &TMatrixPaperInfo::FaceMargin);
    // Defaults are not written. The hole is written as two separate properties only for a
    // non-square hole, as the one-value CutCenter for a square hole other than 410, and not at all
    // for 410 x 410. Example: 300 x 200 writes both, 300 x 300 writes CutCenter = 300.
    d.Integer("RoundSize", &TMatrixPaperInfo::RoundSize).Default(100);
    d.Enum("CenterShape", &TMatrixPaperInfo::CenterShape, CenterShapeNames()).Default(TCenterShape::csEllipse);
    d.Integer("CutCenterWidth", &TMatrixPaperInfo::CutCenterWidth).Default(410).Stored(&TMatrixPaperInfo::holeDiffers);
    d.Integer("CutCenterHeight", &TMatrixPaperInfo::CutCenterHeight).Default(410).Stored(&TMatrixPaperInfo::holeDiffers);
    // FaceType is never written, since its stored test is always false and its writer does
    // nothing; old streams can still set shape and purpose through it.
    d.Defined("FaceType", [](const TMatrixPaperInfo&) { return false; }, &TMatrixPaperInfo::readFaceType,
              [](const TMatrixPaperInfo&, TWriter&) {});
    d.Defined("CutCenter", &TMatrixPaperInfo::hasCutCenter, &TMatrixPaperInfo::readCutCenter,
              &TMatrixPaperInfo::writeCutCenter);
}

int TMatrixPaperInfo::GetFaceCount() const
{
    // A non-positive count in either direction means an empty sheet.
    if (FaceCountX <= 0 || FaceCountY <= 0)
        return 0;
    // The product is formed in 64 bits and capped. Example: 40 x 30 = 1200 gives 1000 faces.
    return int(std::min<int64_t>(int64_t(FaceCountX) * FaceCountY, PaperLimits::MaxFaces));
}

TRect TMatrixPaperInfo::GetFaceBounds(int index) const
{
    // Faces are numbered row by row. Example: FaceCountX = 2 and index 5 give column 1, row 2, so
    // left = FaceWidth + RightMargin + LeftOffset. With FaceCountX <= 0 every index maps to the
    // first cell.
    const int column = FaceCountX > 0 ? index % FaceCountX : 0;
    const int row = FaceCountX > 0 ? index / FaceCountX : 0;
    const int32_t left = column * (FaceWidth + RightMargin) + LeftOffset;
    const int32_t top = row * (FaceHeight + BottomMargin) + TopOffset;
    return TRect::FromSize(left, top, FaceWidth, FaceHeight);
}

void TMatrixPaperInfo::Assign(const TPaperInfo& source)
{
    TPaperInfo::Assign(source);
    // A source of another class copies only the base part and leaves the grid fields of this paper
    // unchanged.
    const auto* m = dynamic_cast<const TMatrixPaperInfo*>(&source);
    if (!m)
        return;
    LeftOffset = m->LeftOffset;
    TopOffset = m->TopOffset;
    RightMargin = m->RightMargin;
    BottomMargin = m->BottomMargin;
    FaceWidth = m->FaceWidth;
    FaceHeight = m->FaceHeight;
    FaceCountX = m->FaceCountX;
    FaceCountY = m->FaceCountY;
    FaceMargin = m->FaceMargin;
    FaceShape = m->FaceShape;
    FacePurpose = m->FacePurpose;
    CutCenterWidth = m->CutCenterWidth;
    CutCenterHeight = m->CutCenterHeight;
    RoundSize = m->RoundSize;
    CenterShape = m->CenterShape;
}

void TMatrixPaperInfo::CheckSane() const
{
    TPaperInfo::CheckSane();
    // Unlike GetFaceCount, which caps, a grid with more than MaxFaces cells is refused outright.
    if (FaceCountX < 0 || FaceCountY < 0 || int64_t(FaceCountX) * FaceCountY > PaperLimits::MaxFaces)
        insane(*this);
    // Each length is checked on its own; the far-corner test below catches grids whose lengths are
    // each in range but whose sum is not.
    for (int64_t v : {LeftOffset, TopOffset, RightMargin, BottomMargin, FaceWidth, FaceHeight, FaceMargin,
                      CutCenterWidth, CutCenterHeight, RoundSize}) {
        if (!lengthOk(v))
            insane(*this);
    }
    // The far corner of the grid must stay a sensible coordinate as well.
    if (!lengthOk(LeftOffset + int64_t(FaceCountX) * (int64_t(FaceWidth) + RightMargin)) ||
        !lengthOk(TopOffset + int64_t(FaceCountY) * (int64_t(FaceHeight) + BottomMargin)))
        insane(*this);
}

void TMatrixPaperInfo::readFaceType(TReader& reader)
{
    readLegacyFaceType(reader, FaceShape, FacePurpose);
}

void TMatrixPaperInfo::readCutCenter(TReader& reader)
{
    readCutCenterValue(reader, CutCenterWidth, CutCenterHeight);
}

void TMatrixPaperInfo::writeCutCenter(TWriter& writer) const
{
    // Writing only the width is enough, because hasCutCenter allows this form only for square
    // holes.
    writer.WriteInteger(CutCenterWidth);
}

// ---------------------------------------------------------------------------

VELMORA_PROPERTIES(TFaceItem, TCollectionItem)
{
    // SetLeft and SetTop move the whole rectangle and keep its size, while SetWidth and SetHeight
    // move only Right or Bottom, so the four properties can be read in any order.
    d.Integer("Left", &TFaceItem::Left, &TFaceItem::SetLeft);
    d.Integer("Top", &TFaceItem::Top, &TFaceItem::SetTop);
    d.Integer("Width", &TFaceItem::Width, &TFaceItem::SetWidth);
    d.Integer("Height", &TFaceItem::Height, &TFaceItem::SetHeight);
    d.Integer("FaceMargin", &TFaceItem::FaceMargin);
    d.Enum("FaceShape", &TFaceItem::FaceShape, FaceShapeNames());
    d.String("FacePurpose", &TFaceItem::FacePurpose);
    d.Integer("RoundSize", &TFaceItem::RoundSize).Default(100);
    d.Enum("CenterShape", &TFaceItem::CenterShape, CenterShapeNames()).Default(TCenterShape::csEllipse);
    d.Integer("CutCenterWidth", &TFaceItem::CutCenterWidth).Default(410).Stored(&TFaceItem::holeDiffers);
    d.Integer("CutCenterHeight", &TFaceItem::CutCenterHeight).Default(410).Stored(&TFaceItem::holeDiffers);
    d.Defined("FaceType", [](const TFaceItem&) { return false; }, &TFaceItem::readFaceType,
              [](const TFaceItem&, TWriter&) {});
    d.Defined("CutCenter", &TFaceItem::hasCutCenter, &TFaceItem::readCutCenter, &TFaceItem::writeCutCenter);
}

// Copies every streamed field of the item; collection membership is not touched.
void TFaceItem::Assign(const TFaceItem& other)
{
    Bounds = other.Bounds;
    FaceMargin = other.FaceMargin;
    FaceShape = other.FaceShape;
    FacePurpose = other.FacePurpose;
    CutCenterWidth = other.CutCenterWidth;
    CutCenterHeight = other.CutCenterHeight;
    RoundSize = other.RoundSize;
    CenterShape = other.CenterShape;
}

void TFaceItem::readFaceType(TReader& reader)
{
    readLegacyFaceType(reader, FaceShape, FacePurpose);
}

void TFaceItem::readCutCenter(TReader& reader)
{
    readCutCenterValue(reader, CutCenterWidth, CutCenterHeight);
}

void TFaceItem::writeCutCenter(TWriter& writer) const
{
    writer.WriteInteger(CutCenterWidth);
}

// ---------------------------------------------------------------------------

VELMORA_PROPERTIES(TFreePaperInfo, TPaperInfo)
{
    d.Collection("Faces", &TFreePaperInfo::Faces);
}

void TFreePaperInfo::Assign(const TPaperInfo& source)
{
    TPaperInfo::Assign(source);
    const auto* f = dynamic_cast<const TFreePaperInfo*>(&source);
    if (!f)
        return;
    // The faces are rebuilt as new items of this paper's own collection, each filled by
    // TFaceItem::Assign, and the source's items stay with the source.
    Faces.Clear();
    for (int i = 0; i < f->Faces.Count(); ++i)
        Faces.Add()->Assign(*f->Faces.At(i));
}

void TFreePaperInfo::CheckSane() const
{
    TPaperInfo::CheckSane();
    // Width and Height are checked as well as the corners, because two corners in range can still
    // span too far. Example: Left = -100000 and Right = 100000 pass, but their width of 200000
    // fails.
    if (Faces.Count() > PaperLimits::MaxFaces)
        insane(*this);
    for (int i = 0; i < Faces.Count(); ++i) {
        const TFaceItem* f = Faces.At(i);
        for (int64_t v : {int64_t(f->Bounds.Left), int64_t(f->Bounds.Top), int64_t(f->Bounds.Right),
                          int64_t(f->Bounds.Bottom), int64_t(f->Bounds.Width()), int64_t(f->Bounds.Height()),
                          int64_t(f->FaceMargin), int64_t(f->CutCenterWidth), int64_t(f->CutCenterHeight),
                          int64_t(f->RoundSize)}) {
            if (!lengthOk(v))
                insane(*this);
        }
    }
}

// ---------------------------------------------------------------------------

void RegisterPaperClasses()
{
    // Registration lets stored papers be created again by their class name.
    RegisterClass(TMatrixPaperInfo::StaticClass());
    RegisterClass(TFreePaperInfo::StaticClass());
    RegisterClass(TPLStreamer::StaticClass());
}

void FillFaceInfo(const TPaperInfo& paper, int index, TFaceInfo& info)
{
    // The values are gathered in portrait: bounds without the margin, and the hole in portrait
    // width and height.
    info.Margin = paper.GetFaceMargin(index);
    info.Bounds = paper.GetFaceBounds(index);
    info.Shape = paper.GetFaceShape(index);
    info.Purpose = paper.GetFacePurpose(index);
    info.CenterShape = paper.GetCenterShape(index);
    info.RoundSize = paper.GetRoundSize(index);
    const QSize hole = paper.GetCutCenter(index);
    info.CutCenterWidth = hole.width();
    info.CutCenterHeight = hole.height();
    // Turning the face by 90 degrees moves its bounds into sheet coordinates and exchanges the
    // hole's width and height; the margin is a single value and stays as it is.
    if (paper.Landscape) {
        info.Bounds = paper.RotateRect(info.Bounds);
        std::swap(info.CutCenterWidth, info.CutCenterHeight);
    }
}

// Copies the values as given, with no turn back to portrait, so an info from a landscape paper
// keeps landscape coordinates.
void SetFaceItemFromInfo(TFaceItem& item, const TFaceInfo& info)
{
    item.Bounds = info.Bounds;
    item.FaceMargin = info.Margin;
    item.FaceShape = info.Shape;
    item.FacePurpose = info.Purpose;
    item.CutCenterWidth = info.CutCenterWidth;
    item.CutCenterHeight = info.CutCenterHeight;
    item.RoundSize = info.RoundSize;
    item.CenterShape = info.CenterShape;
}

int FindFaceOutsidePaper(const TPaperInfo& paper)
{
    // Uses the orientation-aware size, matching GetFaceRect, which includes margin and landscape.
    const TRect sheet(0, 0, paper.Width(), paper.Height());
    for (int i = 0; i < paper.GetFaceCount(); ++i) {
        const TRect r = paper.GetFaceRect(i);
        // A face lying exactly on the sheet edge still counts as on the sheet.
        if (r.Left < sheet.Left || r.Top < sheet.Top || r.Right > sheet.Right || r.Bottom > sheet.Bottom)
            return i;
    }
    return -1;
}

int FindOverlappingFace(const TPaperInfo& paper)
{
    // Each face's region is tested against the union of all earlier faces and then added to it, so
    // the index returned is the later face of the first overlapping pair.
    QRegion united;
    for (int i = 0; i < paper.GetFaceCount(); ++i) {
        TFaceInfo info;
        FillFaceInfo(paper, i, info);
        const QRegion region = info.CreateRegion(true);
        if (!united.intersected(region).isEmpty())
            return i;
        united += region;
    }
    return -1;
}
