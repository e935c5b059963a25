/*
 * Holds a label document in a temporary compound storage: a sheet list whose entries each hold a
 * header stream, paper streams, a list of face object streams and a list of preview pictures. Only
 * the current sheet lives in memory: storeSheet writes it back and loadSheet reads another, so
 * every operation that changes the current sheet stores first. The effective paper (the document's
 * paper adjusted for disc printing by the placement and by the size adjustment kept in the
 * registry) is cached by paper and printer name under a mutex. Saving writes the document info,
 * draws missing previews, compresses face streams and writes the storage to the file.
 */
#include "document/ULabelData.h"

#include "canvas/UGrid.h"
#include "core/ComponentStream.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/Registry.h"
#include "core/Rounding.h"
#include "core/UAppFrame.h"
#include "core/UDocFile.h"
#include "document/UDataInfo.h"
#include "document/UFaceExport.h"
#include "graphics/UPictureEx.h"
#include "graphics/UZLIB.h"
#include "objects/UDOInterfaces.h"
#include "objects/UDOPlacement.h"
#include "objects/UDrawObject.h"
#include "objects/UFacePreview.h"
#include "objects/ULDObjects.h"
#include "paper/UPaperInfo.h"
#include "paper/UPapers.h"
#include "paper/UProductInfo.h"
#include "paper/UVelmoraCDPapers.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

const QString kSheetList = QStringLiteral("Sheets\\NameList");
const QString kDataInfo = QStringLiteral("DataInfo");
const QString kInfo = QStringLiteral("Info");
const QString kPaperInfo = QStringLiteral("PaperInfo");
const QString kPaperExtraInfo = QStringLiteral("PaperExtraInfo");
const QString kPaperImageInfo = QStringLiteral("PaperImageInfo");
const QString kPaperImages = QStringLiteral("PaperImages");
const QString kFaceList = QStringLiteral("NameList");
const QString kPreviewList = QStringLiteral("Preview");

// Sheet names are made unique by trying numbers up to this one.
constexpr int kLastNameNumber = 1001;

// The placement is shared by every document in the process; this mutex guards replacing and
// reading the shared pointer.
std::mutex& placementMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const IDiscPrintPlacement>& placementSlot()
{
    static std::shared_ptr<const IDiscPrintPlacement> placement;
    return placement;
}

// Returns a copy of the pointer, so a placement replaced meanwhile stays alive while a caller uses
// it.
std::shared_ptr<const IDiscPrintPlacement> currentPlacement()
{
    std::lock_guard lock(placementMutex());
    return placementSlot();
}

// Previews are stored as a picture holding the PNG data FacePreview::PreviewPng makes.
QByteArray previewBytes(const QImage& face)
{
    TPicture picture;
    picture.SetGraphic("TPNGImage", FacePreview::PreviewPng(face));
    return picture.SaveData();
}

// A stored preview: a PNG picture as saves write it, or a plain bitmap as
// older files hold. A kind this build cannot draw gives no picture.
QImage decodePreview(const QByteArray& bytes)
{
    TPictureEx picture;
    picture.ReadData(bytes);
    return picture.Graphic() ? picture.Graphic()->ToImage() : QImage();
}

void registerDocumentClasses()
{
    RegisterPaperClasses();
    RegisterExtraPaperClasses();
    RegisterProductClasses();
}

// Grows a disc face by the size adjustment (outer on the disc, inner on its
// hole) and centres it on `centre`.
void adjustDisc(int& left, int& top, int& width, int& height, int& holeWidth, int& holeHeight, QPoint centre,
                int inner, int outer)
{
    // A paper read from a file may hold any coordinate: the sums are taken
    // wide and brought back into range rather than overflowing.
    const auto narrow = [](int64_t v) { return Rounding::Saturate32(v); };
    // Example: centre x 600, width 1200 and outer 20 give left = 600 - 600 - 10 = -10 and width
    // 1220, so the grown disc stays on the centre.
    left = narrow(int64_t(centre.x()) - width / 2 - outer / 2);
    top = narrow(int64_t(centre.y()) - height / 2 - outer / 2);
    width = narrow(int64_t(width) + outer);
    height = narrow(int64_t(height) + outer);
    holeWidth = narrow(int64_t(holeWidth) + inner);
    holeHeight = narrow(int64_t(holeHeight) + inner);
}

}  // namespace

// ------------------------------------------------------------- TSheetHeader

VELMORA_PROPERTIES(TSheetHeader, TComponent)
{
    d.Object("Guide", &TSheetHeader::Guide);
    d.Object("Grid", &TSheetHeader::Grid);
    d.Integer("CurrentLabelNo", &TSheetHeader::CurrentLabelNo);
    d.Bool("SeparatelyDesign", &TSheetHeader::SeparatelyDesign);
    d.String("SheetName", &TSheetHeader::SheetName, &TSheetHeader::SetSheetName);
}

TSheetHeader::TSheetHeader() : guide_(std::make_unique<TGuide>()), grid_(std::make_unique<TGrid>())
{
    // ResetHeader copies a freshly built header, so this grid size is also what every reset sheet
    // gets.
    grid_->SetSize(50);
}

TSheetHeader::~TSheetHeader() = default;

void TSheetHeader::SetGuide(const TGuide& guide)
{
    *guide_ = guide;
}

void TSheetHeader::SetGrid(const TGrid& grid)
{
    *grid_ = grid;
}

void TSheetHeader::SetSheetName(const QString& name)
{
    // Setting the same name again does not call SheetNameChanged and so marks nothing modified.
    if (name == sheetName_)
        return;
    sheetName_ = name;
    SheetNameChanged();
}

void TSheetHeader::AssignHeader(const TSheetHeader& source)
{
    *guide_ = *source.guide_;
    *grid_ = *source.grid_;
    CurrentLabelNo = source.CurrentLabelNo;
    SeparatelyDesign = source.SeparatelyDesign;
    // Goes through SetSheetName so that a copied name triggers the change hook like any other
    // rename.
    SetSheetName(source.sheetName_);
}

void TSheetHeader::ResetHeader()
{
    // Defaults live only in the constructor and member initialisers; a reset copies them from a
    // new header.
    const TSheetHeader fresh;
    AssignHeader(fresh);
}

// --------------------------------------------------------------- TLabelData

VELMORA_PROPERTIES(TLabelData, TSheetHeader) {}

// key is the paper name and printer driver name joined by a newline; paper is the adapted paper
// last built for that key. The mutex also guards replacing paper_.
struct TLabelData::EffectiveCache {
    mutable std::mutex mutex;
    QString key;
    std::unique_ptr<TPaperInfo> paper;
};

TLabelData::TLabelData(const TProductDB* productDB)
    : root_(std::make_unique<TTemporaryStorage>()),
      exPaper_(std::make_unique<TExPaperInfo>()),
      imagePaper_(std::make_unique<TImagePaperInfo>()),
      productInfo_(std::make_unique<TProductInfo>()),
      creatorE_(TProductInfo::NewCreator()),
      creatorJ_(TProductInfo::NewCreator()),
      effective_(std::make_unique<EffectiveCache>())
{
    registerDocumentClasses();
    // The sheet list needs root_ to exist first; the destructor drops it before root_ goes.
    sheets_ = std::make_unique<TDocStorageList>(root_.get(), kSheetList);
    if (productDB) {
        // With no products the product record keeps its defaults; the creator records are filled
        // either way.
        if (productDB->ProductCount() > 0)
            productDB->GetProduct(0, *productInfo_);
        productDB->GetCreatorE(*creatorE_);
        productDB->GetCreatorJ(*creatorJ_);
    }
    SeparatelyDesign = true;
    LastPrint = LastSave = OpenTime = DateTime::Now();
    NewSheet();
    // NewSheet marks the document modified; a new document starts unmodified.
    modified_ = false;
}

TLabelData::~TLabelData()
{
    // The lists hold streams of the temporary file: they go first.
    sheets_.reset();
}

void TLabelData::SheetNameChanged()
{
    if (!loadingHeader_)
        modified_ = true;
}

// ------------------------------------------------------------- open and save

void TLabelData::LoadFromFile(const QString& fileName)
{
    // The current sheet is written back first, so that a file that cannot be
    // read leaves this document exactly as it was.
    storeSheet();

    // The file and its info are read into local objects first, so a failure here throws before the
    // document is touched.
    auto root = std::make_unique<TTemporaryStorage>();
    root->LoadFromFile(fileName);
    auto sheets = std::make_unique<TDocStorageList>(root.get(), kSheetList);
    TDataInfo info;
    // The address of the record the info starts with; when the stream supplied a product record,
    // adopt replaced it and the address differs.
    TProductInfo* const unreadProduct = &info.ProductInfo();
    ReadComponentRes(ReadWholeStream(*root, kDataInfo), &info);

    // Swapped in so loadSheet reads the new storage; the old root and list stay in the locals for
    // a rollback.
    std::swap(root_, root);
    std::swap(sheets_, sheets);
    const int previousSheet = currentSheet_;
    // loadSheet may replace or clear paper_; a document that had no paper must end a rollback
    // without one.
    const bool hadPaper = paper_ != nullptr;
    dropEffectivePaper();
    try {
        if (sheets_->Count() == 0) {
            // A document always has a sheet to show: a fresh one, on the
            // paper it had, as when the last sheet is deleted.
            currentSheet_ = -1;
            const bool wasModified = modified_;
            ResetHeader();
            NewSheet();
            modified_ = wasModified;
        } else {
            // A stored sheet number out of range is clamped: 7 with three sheets selects sheet 2,
            // a negative one selects sheet 0.
            currentSheet_ = std::clamp(int(info.CurrentSheetNo), 0, sheets_->Count() - 1);
            loadSheet();
        }
    } catch (...) {
        // Rollback: the old storage comes back, the new one is freed, and the previous sheet is
        // read again from the storage it was written to at the start.
        std::swap(root_, root);
        std::swap(sheets_, sheets);
        currentSheet_ = previousSheet;
        sheets.reset();
        if (!hadPaper) {
            std::lock_guard lock(effective_->mutex);
            paper_.reset();
        }
        dropEffectivePaper();
        loadSheet();
        throw;
    }
    sheets.reset();

    DataName = info.DataName;
    LastPrint = info.LastPrint;
    LastSave = info.LastSave;
    SheetMode = info.SheetMode;
    // The product is replaced only when the file supplied one; otherwise the current product
    // stays.
    if (&info.ProductInfo() != unreadProduct) {
        productInfo_->Assign(info.ProductInfo());
        productInfo_->CompleteItems();
    }
    OpenTime = DateTime::Now();
    modified_ = false;
}

QByteArray TLabelData::writeDataInfo() const
{
    TDataInfo info;
    info.DataName = DataName;
    // The current sheet number is stored, so the file reopens on the same sheet.
    info.CurrentSheetNo = currentSheet_;
    info.ProductInfo().Assign(*productInfo_);
    info.CreatorInfoE().Assign(*creatorE_);
    info.CreatorInfoJ().Assign(*creatorJ_);
    info.LastPrint = LastPrint;
    info.LastSave = LastSave;
    info.SheetMode = SheetMode;
    return WriteComponentRes(TDataInfo::ResourceName(), info);
}

void TLabelData::SaveToFile(const QString& fileName)
{
    storeSheet();
    WriteWholeStream(*root_, kDataInfo, writeDataInfo());

    // Faces are compressed through each sheet's own path; a sheet is only
    // selected (its paper loaded) when one of its faces needs a preview drawn.
    // Whichever sheet was current comes back however the save ends.
    struct Reselect {
        TLabelData& doc;
        int sheet;
        ~Reselect()
        {
            try {
                doc.SelectSheet(sheet);
            } catch (...) {
                // Every visited sheet was read from the storage and left as
                // it was; a failure here leaves whichever sheet was loaded.
            }
        }
    } reselect{*this, currentSheet_};

    for (int sheet = 0; sheet < SheetCount(); ++sheet) {
        const QString sheetPath = sheets_->FullPath(sheet);
        const QString namesPath = sheetPath + QLatin1Char('\\') + kFaceList;
        // A sheet without a face list has nothing to preview or compress.
        if (!root_->StreamExists(namesPath))
            continue;
        // Checked from the storage first, so sheets whose previews are all present are never
        // loaded.
        if (lacksPreview(sheetPath)) {
            SelectSheet(sheet);
            makeMissingPreviews();
        }
        // Selecting a sheet may drop faces its paper does not have.
        if (!root_->StreamExists(namesPath))
            continue;
        TDocStreamList names(root_.get(), namesPath);
        // Each face stream is compressed in place unless it is empty or already compressed.
        for (int face = 0; face < names.Count(); ++face)
            compressFace(names, face);
    }
    // The whole temporary storage goes to the file; modified_ clears only when that does not
    // throw.
    root_->SaveToFile(fileName);
    modified_ = false;
}

// ------------------------------------------------------------------- sheets

int TLabelData::SheetCount() const
{
    return sheets_->Count();
}

QString TLabelData::SheetPath() const
{
    // -1 means no current sheet, for instance between deleting a sheet and selecting the next.
    return currentSheet_ < 0 ? QString() : sheets_->FullPath(currentSheet_);
}

void TLabelData::SelectSheet(int index)
{
    // Selecting the current sheet does nothing: it is neither stored nor read again.
    if (index == currentSheet_)
        return;
    // The index is checked before anything is stored, so a bad index leaves the current sheet
    // untouched.
    sheets_->CheckIndex(index);
    storeSheet();
    currentSheet_ = index;
    loadSheet();
}

void TLabelData::NewSheet()
{
    addSheet(false);
}

void TLabelData::CopySheet()
{
    addSheet(true);
}

void TLabelData::addSheet(bool copy)
{
    // The new entry is added before the current sheet is stored, and the header in memory is still
    // the old sheet's when storeSheet writes it.
    const int index = sheets_->AddNew();
    storeSheet();
    const int previous = currentSheet_;
    currentSheet_ = index;
    // The name is data: a "%" in it must stay as it is.
    const QString base = SheetName();
    // A copy tries the base with the copy suffix and 1, 2 and so on; a new sheet formats each
    // number into the template.
    const QString name = copy ? uniqueSheetName([&base](int j) { return base + QStringLiteral("のコピー") + QString::number(j); })
                              : uniqueSheetName([](int j) { return Format(QStringLiteral("新規シート%d"), {j}); });
    SetSheetName(name);
    modified_ = true;
    // Copies the previous sheet's streams, faces included, into the new one; the new name reaches
    // its Info stream at the next storeSheet.
    if (copy && previous >= 0) {
        TDocStorage from(root_.get(), false, sheets_->FullPath(previous));
        TDocStorage to(root_.get(), true, sheets_->FullPath(index));
        from.CopyTo(&to);
    }
}

QString TLabelData::uniqueSheetName(const std::function<QString(int)>& candidate)
{
    const QStringList names = GetSheetNames();
    QString name;
    // When every number up to kLastNameNumber is taken, the loop ends with the last candidate.
    for (int j = 1; j <= kLastNameNumber; ++j) {
        name = candidate(j);
        if (!names.contains(name))
            break;
    }
    return name;
}

QString TLabelData::storedSheetName(int index) const
{
    const QString path = sheets_->FullPath(index) + QLatin1Char('\\') + kInfo;
    // A sheet without an Info stream counts as having an empty name.
    if (!root_->StreamExists(path))
        return {};
    TSheetHeader header;
    ReadComponentRes(ReadWholeStream(*root_, path), &header);
    return header.SheetName();
}

QStringList TLabelData::GetSheetNames()
{
    // Only the headers are read: selecting every sheet would load its paper.
    QStringList names;
    for (int i = 0; i < SheetCount(); ++i)
        names.append(i == currentSheet_ ? SheetName() : storedSheetName(i));
    return names;
}

void TLabelData::DeleteSheet(int index)
{
    sheets_->CheckIndex(index);
    // Another sheet than the current one may go: the current one keeps what
    // it holds in memory.
    if (index != currentSheet_)
        storeSheet();
    sheets_->RemoveElement(index);
    // With currentSheet_ at -1, SelectSheet below does not store: deleting sheet 2 of four selects
    // the new sheet 2, and deleting the last of three selects sheet 1.
    currentSheet_ = -1;
    if (SheetCount() == 0) {
        // The last sheet went: a fresh one takes its place on the same paper.
        ResetHeader();
        NewSheet();
    } else {
        SelectSheet(std::min(index, SheetCount() - 1));
    }
    modified_ = true;
}

void TLabelData::MoveSheet(int newIndex)
{
    // Without a current sheet there is nothing to move.
    if (newIndex == currentSheet_ || currentSheet_ < 0)
        return;
    sheets_->CheckIndex(newIndex);
    storeSheet();
    sheets_->Move(currentSheet_, newIndex);
    // -1 keeps SelectSheet from storing the sheet in memory under its old index, which now belongs
    // to another sheet.
    currentSheet_ = -1;
    SelectSheet(newIndex);
    modified_ = true;
}

void TLabelData::storeSheet()
{
    if (currentSheet_ < 0)
        return;
    TDocStorage sheet(root_.get(), true, SheetPath());
    WriteWholeStream(sheet, kInfo, WriteComponentRes(QStringLiteral("INFO"), *this));
    // Without a paper the stored PaperInfo stream is left as it was.
    if (paper_)
        WriteWholeStream(sheet, kPaperInfo, WriteComponentRes(QStringLiteral("PAPERINFO"), *paper_));
    // Empty extras remove their streams, so reading the sheet again gives cleared records.
    if (exPaper_->IsEmpty())
        sheet.DeleteElement(kPaperExtraInfo);
    else
        WriteWholeStream(sheet, kPaperExtraInfo, WriteComponentRes(QStringLiteral("PAPEREXTRAINFO"), *exPaper_));
    if (imagePaper_->IsEmpty()) {
        sheet.DeleteElement(kPaperImageInfo);
        sheet.DeleteElement(kPaperImages);
    } else {
        WriteWholeStream(sheet, kPaperImageInfo, WriteComponentRes(QStringLiteral("PAPERIMAGEINFO"), *imagePaper_));
        TDocStorage images(&sheet, true, kPaperImages);
        imagePaper_->SaveFacesToStorage(images);
    }
}

void TLabelData::loadSheet()
{
    if (currentSheet_ < 0)
        return;
    // Reading a sheet calls setters that mark the document modified; the guard puts the flag back
    // however loadSheet ends.
    const bool wasModified = modified_;
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{modified_, wasModified};

    TDocStorage sheet(root_.get(), true, SheetPath());
    // Whatever a sheet leaves out (its header or any of its fields, its
    // paper) is the value of a new sheet, never the previous sheet's: a
    // damaged sheet must not take on another's name or paper and store it.
    loadingHeader_ = true;
    try {
        ResetHeader();
        if (sheet.StreamExists(kInfo))
            ReadComponentRes(ReadWholeStream(sheet, kInfo), this);
    } catch (...) {
        loadingHeader_ = false;
        throw;
    }
    loadingHeader_ = false;
    if (sheet.StreamExists(kPaperInfo)) {
        std::unique_ptr<TPaperInfo> paper =
            ReadRoot<TPaperInfo>(TPapers::ReadStoredComponent(ReadWholeStream(sheet, kPaperInfo)));
        // Checked before SetPaperInfo, so the current paper is replaced only after the check has
        // run.
        paper->CheckSane();
        SetPaperInfo(*paper);
    } else {
        // No paper stream: the paper and the cached effective paper are cleared together under the
        // cache's lock.
        std::lock_guard lock(effective_->mutex);
        paper_.reset();
        effective_->paper.reset();
        effective_->key.clear();
    }
    if (sheet.StreamExists(kPaperExtraInfo)) {
        std::unique_ptr<TExPaperInfo> extra =
            ReadRoot<TExPaperInfo>(TPapers::ReadStoredComponent(ReadWholeStream(sheet, kPaperExtraInfo)));
        SetExPaperInfo(extra.get());
    } else {
        SetExPaperInfo(nullptr);
    }
    if (sheet.StreamExists(kPaperImageInfo)) {
        std::unique_ptr<TImagePaperInfo> image =
            ReadRoot<TImagePaperInfo>(TPapers::ReadStoredComponent(ReadWholeStream(sheet, kPaperImageInfo)));
        if (sheet.StorageExists(kPaperImages)) {
            TDocStorage images(&sheet, false, kPaperImages);
            image->LoadFacesFromStorage(images);
        }
        SetImagePaperInfo(image.get());
    } else {
        SetImagePaperInfo(nullptr);
    }
}

// -------------------------------------------------------------------- paper

void TLabelData::SetPaperInfo(const TPaperInfo& paper)
{
    // Cloned outside the lock; the paper is replaced and the cache emptied under it, so
    // EffectivePaper never pairs the new paper with an adapted old one.
    std::unique_ptr<TPaperInfo> copy = paper.Clone();
    {
        std::lock_guard lock(effective_->mutex);
        paper_ = std::move(copy);
        effective_->paper.reset();
        effective_->key.clear();
    }
    // Face streams beyond the new paper's face count go: five faces on a two-face paper keep faces
    // 0 and 1.
    deleteSurplusFaces();
    modified_ = true;
}

void TLabelData::ChangePaper(const TPaperInfo& paper)
{
    SetPaperInfo(paper);
    // The remaining faces' previews were drawn on the old paper and are dropped.
    for (int face = 0; face < paper_->GetFaceCount(); ++face)
        deletePreview(face);
}

void TLabelData::SetExPaperInfo(const TExPaperInfo* info)
{
    if (info)
        exPaper_->Assign(*info);
    else
        exPaper_->Clear();
    modified_ = true;
}

void TLabelData::SetImagePaperInfo(const TImagePaperInfo* info)
{
    if (info)
        imagePaper_->Assign(*info);
    else
        imagePaper_->Clear();
    modified_ = true;
}

void TLabelData::deleteSurplusFaces()
{
    std::unique_ptr<TDocStreamList> names = faceList(false);
    // No face list or no paper: nothing to trim.
    if (!names || !paper_)
        return;
    while (names->Count() > paper_->GetFaceCount())
        names->RemoveElement(names->Count() - 1);
}

void TLabelData::dropEffectivePaper()
{
    std::lock_guard lock(effective_->mutex);
    effective_->paper.reset();
    effective_->key.clear();
}

void TLabelData::SetDiscPrintPlacement(std::shared_ptr<const IDiscPrintPlacement> placement)
{
    std::lock_guard lock(placementMutex());
    placementSlot() = std::move(placement);
}

std::unique_ptr<TPaperInfo> TLabelData::EffectivePaper() const
{
    std::lock_guard lock(effective_->mutex);
    if (!paper_)
        return nullptr;
    const std::shared_ptr<const IDiscPrintPlacement> placement = currentPlacement();
    // Example: paper "A" with driver "P" gives "A\nP"; another paper or printer rebuilds the
    // cache. The size adjustment is not in the key, so SetSizeAdjust drops the cache itself.
    const QString key = paper_->PaperName + QLatin1Char('\n') + (placement ? placement->PrinterDriverName() : QString());
    // Callers always get their own clone; the cached paper itself is never handed out.
    if (effective_->paper && effective_->key == key)
        return effective_->paper->Clone();

    std::unique_ptr<TPaperInfo> adapted = paper_->Clone();
    // Only read-only papers that the placement prints directly and that have faces are adapted;
    // any other paper is a plain clone.
    if (placement && paper_->ReadOnly && placement->IsDirectPrintPaper(*paper_) && paper_->GetFaceCount() > 0) {
        int inner = 0, outer = 0;
        GetSizeAdjust(inner, outer);
        QPoint centre;
        QSize size;
        const bool placed = placement->PrintArea(*paper_, centre, size);
        // With no print area, each disc keeps its own centre and grows in place.
        if (placed) {
            adapted->SetWidth(size.width());
            adapted->SetHeight(size.height());
        }
        if (auto* matrix = dynamic_cast<TMatrixPaperInfo*>(adapted.get())) {
            const QPoint own(matrix->LeftOffset + matrix->FaceWidth / 2, matrix->TopOffset + matrix->FaceHeight / 2);
            adjustDisc(matrix->LeftOffset, matrix->TopOffset, matrix->FaceWidth, matrix->FaceHeight,
                       matrix->CutCenterWidth, matrix->CutCenterHeight, placed ? centre : own, inner, outer);
        } else if (auto* free = dynamic_cast<TFreePaperInfo*>(adapted.get())) {
            // Each face is grown around the print area's centre or its own, and its bounds are
            // rebuilt from the results.
            for (int i = 0; i < free->Faces.Count(); ++i) {
                TFaceItem& item = *free->Faces.At(i);
                int left = item.Left(), top = item.Top(), width = item.Width(), height = item.Height();
                const QPoint own(left + width / 2, top + height / 2);
                adjustDisc(left, top, width, height, item.CutCenterWidth, item.CutCenterHeight, placed ? centre : own,
                           inner, outer);
                item.Bounds = TRect::FromSize(left, top, width, height);
            }
        }
    }
    effective_->key = key;
    effective_->paper = std::move(adapted);
    return effective_->paper->Clone();
}

namespace {

// The registry key of a paper's size adjustment; empty when none is kept.
QString sizeAdjustKey(const TPaperInfo& paper)
{
    // Example: a base "K" and paper "P" give "K\.P". An empty base or one still holding an
    // unexpanded macro means no adjustment is kept.
    const QString base = ExpandMacros(QStringLiteral("$(SizeAdjustKey)"));
    if (base.isEmpty() || base.contains(QLatin1String("$(")))
        return {};
    return base + QStringLiteral("\\.") + paper.PaperName;
}

}  // namespace

void TLabelData::GetSizeAdjust(int& inner, int& outer) const
{
    // Both values stay 0 on every early return: no paper or no key.
    inner = outer = 0;
    if (!paper_)
        return;
    const QString key = sizeAdjustKey(*paper_);
    if (key.isEmpty())
        return;
    const TRegistryKey registry(key);
    // The registry may hold any number: nothing beyond the longest length a
    // paper may have can mean anything.
    const auto bounded = [](int v) { return std::clamp(v, -PaperLimits::MaxLength, PaperLimits::MaxLength); };
    // Values are read per paper group and first limited to the longest length a paper may have.
    inner = bounded(registry.ReadInteger(paper_->GroupName + QStringLiteral(".Inner"), 0));
    outer = bounded(registry.ReadInteger(paper_->GroupName + QStringLiteral(".Outer"), 0));
    // Without a face there is nothing to measure the limits below against, so the values stay as
    // read.
    if (paper_->GetFaceCount() == 0)
        return;
    // The printable ring stays at least 5 mm wide and the disc at most 120 mm.
    const int64_t hole = paper_->GetCutCenter(0).width();
    const int64_t width = paper_->GetFaceBounds(0).Width();
    int64_t in = inner, out = outer;
    // Example: a 1180-unit disc with outer 40 would reach 1220, so outer becomes 1200 - 1180 = 20.
    if (width + out > 1200)
        out = 1200 - width;
    if (hole + in < 0)
        in = -hole;
    // Example: hole 150, inner 0, width 190, outer 0 leave a ring of 40 < 50, so outer becomes 150
    // - 190 + 50 = 10.
    if ((width + out) - (hole + in) < 50)
        out = hole + in - width + 50;
    // The sums were taken in 64 bits and are saturated back into int range.
    inner = Rounding::Saturate32(in);
    outer = Rounding::Saturate32(out);
}

void TLabelData::SetSizeAdjust(int inner, int outer)
{
    if (!paper_)
        return;
    const QString key = sizeAdjustKey(*paper_);
    // Without a key nothing is written, but the cache is still dropped.
    if (!key.isEmpty()) {
        TRegistryKey registry(key);
        registry.WriteInteger(paper_->GroupName + QStringLiteral(".Inner"), inner);
        registry.WriteInteger(paper_->GroupName + QStringLiteral(".Outer"), outer);
        registry.Commit();
    }
    dropEffectivePaper();
}

// -------------------------------------------------------------------- faces

int TLabelData::faceIndex(int face) const
{
    // With one design for every face, each face reads and writes slot 0.
    return SeparatelyDesign ? face : 0;
}

std::unique_ptr<TDocStreamList> TLabelData::faceList(bool create) const
{
    const QString path = SheetPath() + QLatin1Char('\\') + kFaceList;
    // Null when there is no current sheet, or, unless create is set, when the list stream is not
    // there yet.
    if (currentSheet_ < 0 || (!create && !root_->StreamExists(path)))
        return nullptr;
    return std::make_unique<TDocStreamList>(root_.get(), path);
}

std::unique_ptr<TDocStreamList> TLabelData::previewList(bool create) const
{
    const QString path = SheetPath() + QLatin1Char('\\') + kPreviewList;
    if (currentSheet_ < 0 || (!create && !root_->StreamExists(path)))
        return nullptr;
    return std::make_unique<TDocStreamList>(root_.get(), path);
}

void TLabelData::LoadFaceObjects(int face, std::vector<std::unique_ptr<TDrawObject>>& list)
{
    face = faceIndex(face);
    std::unique_ptr<TDocStreamList> names = faceList(false);
    if (!names || !names->ElementExists(face))
        return;
    const QByteArray bytes = ReadWholeStream(*root_, names->FullPath(face));
    // The reader hands over objects nobody owns, which is what a copy would
    // give; they are refreshed in place.
    std::vector<std::unique_ptr<TDrawObject>> objects = FaceStream::Read(bytes);

    const std::unique_ptr<TPaperInfo> paper = EffectivePaper();
    // When the effective paper lacks the face, objects are neither resized nor kept inside the
    // page.
    const bool hasFace = paper && face < paper->GetFaceCount();
    const TRect faceRect = hasFace ? paper->GetFaceRect(face) : TRect();
    // The area is face-relative from the top-left: a face of 1200 × 1200 units gives 0,0 to
    // 1200,1200.
    const TRect area(0, 0, faceRect.Width(), faceRect.Height());

    for (std::unique_ptr<TDrawObject>& object : objects) {
        object->SetName(QString());
        // Date objects take the document's open, print or save time as their flag asks; dufNo
        // keeps the stored date.
        if (auto* date = Supports<IDODocumentDate>(object.get())) {
            switch (date->GetUpdateFlag()) {
            case TDateUpdateFlag::dufOpen: date->SetDate(OpenTime); break;
            case TDateUpdateFlag::dufPrint: date->SetDate(LastPrint); break;
            case TDateUpdateFlag::dufSave: date->SetDate(LastSave); break;
            case TDateUpdateFlag::dufNo: break;
            }
        }
        if (object->ClassName() == QLatin1String("TLOBackImage2004")) {
            // Faces show the plain background; the newer class only serves
            // the background editor.
            const TClassInfo* plain = FindClass("TLOBackImage");
            // When the plain class is not registered or cannot be created, the object stays as
            // read.
            std::unique_ptr<TPersistent> made = plain && plain->create ? plain->create() : nullptr;
            if (auto* replacement = dynamic_cast<TDrawObject*>(made.get())) {
                // Released only after the cast succeeded; reset then hands the replacement to the
                // list's slot and frees the original object.
                made.release();
                replacement->Assign(*object);
                object.reset(replacement);
            }
        }
        // Backgrounds are stretched to the face's size.
        if (hasFace && Supports<IDOBackground>(object.get())) {
            if (auto* position = Supports<IDOPosition>(object.get())) {
                position->SetWidth(faceRect.Width());
                position->SetHeight(faceRect.Height());
            }
        }
        // Nothing loaded may be lost outside the page.
        if (hasFace)
            DOPlacement::KeepInside({object.get()}, area);
        list.push_back(std::move(object));
    }
}

void TLabelData::SaveFaceObjects(int face, const std::vector<TDrawObject*>& list)
{
    face = faceIndex(face);
    std::unique_ptr<TDocStreamList> names = faceList(true);
    // Missing slots are added up to the face: saving face 3 into a list of one adds three entries.
    while (names->Count() <= face)
        names->AddNew();
    WriteWholeStream(*root_, names->FullPath(face), FaceStream::Write(list));
    modified_ = true;
    // The stale preview goes; GetPreview or the next save draws it again.
    deletePreview(face);
}

void TLabelData::ClearFace(int face)
{
    face = faceIndex(face);
    // Only an existing slot is deleted; the preview at the same index goes either way.
    if (std::unique_ptr<TDocStreamList> names = faceList(false); names && face < names->Count())
        names->DeleteElement(face);
    deletePreview(face);
    modified_ = true;
}

bool TLabelData::HasFaceData(int face)
{
    std::unique_ptr<TDocStreamList> names = faceList(false);
    return names && hasFaceData(*names, faceIndex(face));
}

bool TLabelData::hasFaceData(TDocStreamList& names, int face) const
{
    if (face < 0 || face >= names.Count() || !root_->StreamExists(names.FullPath(face)))
        return false;
    // A stream that exists but is empty counts as no data.
    return names.OpenStream(face, FileMode::fmOpenRead)->Size() > 0;
}

void TLabelData::deletePreview(int face)
{
    if (std::unique_ptr<TDocStreamList> previews = previewList(false); previews && face < previews->Count())
        previews->DeleteElement(face);
}

bool TLabelData::makePreview(int face)
{
    // The adapted paper has the faces of the document's own.
    if (!paper_ || face < 0 || face >= paper_->GetFaceCount())
        return false;
    // Drawn as the export at screen size draws it; a face without objects
    // gets no preview.
    int objects = 0;
    // The count of drawn objects comes back through objects.
    const QImage image = FaceExport::RenderFace(*this, face, FaceExport::ScreenDpi, 100, &objects);
    if (objects == 0)
        return false;
    std::unique_ptr<TDocStreamList> previews = previewList(true);
    // Slots are padded up to the face, as for face streams.
    while (previews->Count() <= face)
        previews->AddNew();
    WriteWholeStream(*root_, previews->FullPath(face), previewBytes(image));
    return true;
}

bool TLabelData::lacksPreview(const QString& sheetPath)
{
    // Works from the storage alone, without selecting the sheet; a face with data but no preview
    // entry counts as missing.
    TDocStreamList names(root_.get(), sheetPath + QLatin1Char('\\') + kFaceList);
    const QString previewPath = sheetPath + QLatin1Char('\\') + kPreviewList;
    std::unique_ptr<TDocStreamList> previews =
        root_->StreamExists(previewPath) ? std::make_unique<TDocStreamList>(root_.get(), previewPath) : nullptr;
    for (int face = 0; face < names.Count(); ++face) {
        if (hasFaceData(names, face) && !(previews && previews->ElementExists(face)))
            return true;
    }
    return false;
}

void TLabelData::makeMissingPreviews()
{
    std::unique_ptr<TDocStreamList> names = faceList(false);
    if (!names)
        return;
    std::unique_ptr<TDocStreamList> previews = previewList(false);
    // With one design for every face, face 0 stands for all of them.
    const int faces = !paper_ ? 0 : SeparatelyDesign ? paper_->GetFaceCount() : std::min(1, paper_->GetFaceCount());
    for (int face = 0; face < faces; ++face) {
        if (!hasFaceData(*names, face) || (previews && previews->ElementExists(face)))
            continue;
        try {
            makePreview(face);
        } catch (const Exception&) {
            // A face this build cannot read keeps its stored bytes; it only
            // goes without a preview.
        }
        // Opened again after each face, since makePreview may have created the list.
        previews = previewList(false);
    }
}

void TLabelData::compressFace(TDocStreamList& names, int face)
{
    const QString path = names.FullPath(face);
    if (!root_->StreamExists(path))
        return;
    {
        std::unique_ptr<TDocStream> stream = names.OpenStream(face, FileMode::fmOpenRead);
        // A face compressed by an earlier save is left as it is.
        if (stream->Size() == 0 || UZLIB::IsCompressed(stream->peek(UZLIB::HeaderSize)))
            return;
    }
    WriteWholeStream(*root_, path, UZLIB::CompressBytes(ReadWholeStream(*root_, path)));
}

bool TLabelData::GetPreview(int face, QImage& picture)
{
    // Cleared first, so every false return leaves a null picture.
    picture = QImage();
    face = faceIndex(face);
    if (!HasFaceData(face))
        return false;
    std::unique_ptr<TDocStreamList> previews = previewList(false);
    if (!previews || !previews->ElementExists(face)) {
        // A missing preview is drawn on demand; when makePreview draws nothing (no objects, or a
        // face outside the paper) the answer is false.
        makePreview(face);
        previews = previewList(false);
        if (!previews || !previews->ElementExists(face))
            return false;
    }
    picture = decodePreview(ReadWholeStream(*root_, previews->FullPath(face)));
    // A stored picture of a kind that cannot be drawn gives false.
    return !picture.isNull();
}

bool TLabelData::ReadPreviewFromFile(const QString& fileName, int sheet, int face, QImage& picture)
{
    picture = QImage();
    // Reads a preview straight from a saved file, read-only, without loading a document; only
    // previews stored in the file can be answered.
    TFileStorage root(fileName, FileMode::fmOpenRead);
    TDocStorageList sheets(&root, kSheetList);
    if (sheet < 0 || sheet >= sheets.Count())
        return false;
    const QString listPath = sheets.FullPath(sheet) + QLatin1Char('\\') + kPreviewList;
    if (!root.StreamExists(listPath))
        return false;
    TDocStreamList previews(&root, listPath);
    if (!previews.ElementExists(face))
        return false;
    picture = decodePreview(ReadWholeStream(root, previews.FullPath(face)));
    return !picture.isNull();
}
