#pragma once

#include "core/Persistent.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QStringList>

#include <functional>

#include <memory>
#include <mutex>
#include <vector>

class TDocStorage;
class TDocStorageList;
class TDocStreamList;
class TDrawObject;
class TExPaperInfo;
class TGrid;
class TGuide;
class TImagePaperInfo;
class TPaperInfo;
class TProductDB;
class TProductInfo;
class TTemporaryStorage;

// How the disc printer in use places a printable disc. The printing side
// installs one; without it every paper is drawn as it is defined.
class IDiscPrintPlacement {
public:
    virtual ~IDiscPrintPlacement() = default;
    // Part of the key the effective paper is cached under.
    virtual QString PrinterDriverName() const = 0;
    // A system paper printed directly on discs by a disc printer.
    virtual bool IsDirectPrintPaper(const TPaperInfo& paper) const = 0;
    // The disc's centre and the printable size on the printer's page, in
    // label units; false while the printer does not say (each face then keeps
    // its own centre).
    virtual bool PrintArea(const TPaperInfo& paper, QPoint& centre, QSize& size) const = 0;
};

// The header of one sheet, stored as the sheet's "Info" stream: its guides,
// grid, the face shown in the editor, whether faces have designs of their
// own, and its name.
class TSheetHeader : public TComponent {
    VELMORA_PERSISTENT(TSheetHeader)
public:
    TSheetHeader();
    ~TSheetHeader() override;

    TGuide& Guide() const { return *guide_; }
    TGrid& Grid() const { return *grid_; }
    void SetGuide(const TGuide& guide);
    void SetGrid(const TGrid& grid);
    int32_t CurrentLabelNo = 0;
    bool SeparatelyDesign = true;
    const QString& SheetName() const { return sheetName_; }
    void SetSheetName(const QString& name);

    void AssignHeader(const TSheetHeader& source);
    // The values of a header that was never stored.
    void ResetHeader();

protected:
    virtual void SheetNameChanged() {}

private:
    std::unique_ptr<TGuide> guide_;
    std::unique_ptr<TGrid> grid_;
    QString sheetName_;
};

// The label document: sheets, each with its paper and the objects of every
// face, previews and the document's metadata. Everything lives in a
// temporary compound file laid out exactly as the saved file; only the
// current sheet's header and paper are held as objects.
class TLabelData : public TSheetHeader {
    VELMORA_PERSISTENT(TLabelData)
public:
    // A new document with one empty sheet and no paper. The product records
    // are filled from the database when one is given.
    explicit TLabelData(const TProductDB* productDB = nullptr);
    ~TLabelData() override;

    // Opening copies the file aside and reads it there; a file that cannot
    // be read raises and leaves this document as it was.
    void LoadFromFile(const QString& fileName);
    // Writes a new file beside the target and renames it into place; a failed
    // save leaves the previous file and the modified state untouched.
    void SaveToFile(const QString& fileName);

    bool Modified() const { return modified_; }
    void SetModified(bool on) { modified_ = on; }

    // ---- sheets
    int SheetCount() const;
    int CurrentSheet() const { return currentSheet_; }
    void SelectSheet(int index);
    void NewSheet();
    void CopySheet();
    void DeleteSheet(int index);
    void MoveSheet(int newIndex);
    QStringList GetSheetNames();
    // "Sheets\NameList<n>" of the current sheet.
    QString SheetPath() const;

    // ---- the sheet's paper
    TPaperInfo* PaperInfo() const { return paper_.get(); }
    // Takes a copy; surplus face streams go.
    void SetPaperInfo(const TPaperInfo& paper);
    // As SetPaperInfo, and every face's preview goes.
    void ChangePaper(const TPaperInfo& paper);
    TExPaperInfo& ExPaperInfo() const { return *exPaper_; }
    void SetExPaperInfo(const TExPaperInfo* info);
    TImagePaperInfo& ImagePaperInfo() const { return *imagePaper_; }
    void SetImagePaperInfo(const TImagePaperInfo* info);
    // The paper as it is drawn and printed: a copy, safe to ask for from any
    // thread. Null while the sheet has no paper.
    std::unique_ptr<TPaperInfo> EffectivePaper() const;
    // The disc size adjustment of the sheet's paper, tenths of a millimetre.
    void GetSizeAdjust(int& inner, int& outer) const;
    void SetSizeAdjust(int inner, int outer);

    // Installs how disc printers place discs, for every document.
    static void SetDiscPrintPlacement(std::shared_ptr<const IDiscPrintPlacement> placement);

    // ---- faces (every face is face 0 unless SeparatelyDesign)
    // Appends copies of the face's objects, refreshed for this document.
    void LoadFaceObjects(int face, std::vector<std::unique_ptr<TDrawObject>>& list);
    void SaveFaceObjects(int face, const std::vector<TDrawObject*>& list);
    void ClearFace(int face);
    bool HasFaceData(int face);
    // The face's preview (made when missing); false when the face is empty.
    bool GetPreview(int face, QImage& picture);
    // Reads a stored preview straight from a document file, for browsers.
    static bool ReadPreviewFromFile(const QString& fileName, int sheet, int face, QImage& picture);

    // ---- document metadata
    QString DataName;
    bool SheetMode = false;
    double LastPrint = 0;  // days since 1899-12-30
    double LastSave = 0;
    double OpenTime = 0;
    TProductInfo& ProductInfo() const { return *productInfo_; }
    TProductInfo& CreatorInfoE() const { return *creatorE_; }
    TProductInfo& CreatorInfoJ() const { return *creatorJ_; }

    // The backing compound file (for the storage views of tools).
    TTemporaryStorage& Root() const { return *root_; }

private:
    struct EffectiveCache;

    int faceIndex(int face) const;
    void storeSheet();
    void loadSheet();
    void addSheet(bool copy);
    QString uniqueSheetName(const std::function<QString(int)>& candidate);
    QString storedSheetName(int index) const;
    void SheetNameChanged() override;
    void deleteSurplusFaces();
    void dropEffectivePaper();
    std::unique_ptr<TDocStreamList> faceList(bool create) const;
    std::unique_ptr<TDocStreamList> previewList(bool create) const;
    void deletePreview(int face);
    bool makePreview(int face);
    // Whether a face of the sheet at `sheetPath` holds data but no preview.
    bool lacksPreview(const QString& sheetPath);
    // Draws the previews the current sheet's faces lack.
    void makeMissingPreviews();
    void compressFace(TDocStreamList& names, int face);
    bool hasFaceData(TDocStreamList& names, int face) const;
    QByteArray writeDataInfo() const;

    std::unique_ptr<TTemporaryStorage> root_;
    std::unique_ptr<TDocStorageList> sheets_;
    int currentSheet_ = -1;
    bool modified_ = false;
    bool loadingHeader_ = false;
    std::unique_ptr<TPaperInfo> paper_;
    std::unique_ptr<TExPaperInfo> exPaper_;
    std::unique_ptr<TImagePaperInfo> imagePaper_;
    std::unique_ptr<TProductInfo> productInfo_;
    std::unique_ptr<TProductInfo> creatorE_;
    std::unique_ptr<TProductInfo> creatorJ_;
    std::unique_ptr<EffectiveCache> effective_;
};
