/*
 * Exercises TLabelData, a document of named sheets that each hold a paper and per-face object
 * lists, through its sheet operations, face storage, object refresh on load, size adjustment,
 * direct-print paper adaptation and compound-file save and load. The helpers build two papers (a
 * one-face doughnut disc and a grid of rectangular cards) and boxes, and wrap SaveFaceObjects and
 * LoadFaceObjects so a test can pass and receive owned objects. streamsOf reads every stream of a
 * saved file so two saves can be compared byte for byte. The disc print placement is static state
 * shared by every document, so the fixture clears it before and after each test.
 */
#include "canvas/UGrid.h"
#include "core/cfb/StorageWalk.h"
#include "core/ComponentStream.h"
#include "core/DateTime.h"
#include "core/UDocFile.h"
#include "document/ULabelData.h"
#include "graphics/UZLIB.h"
#include "paper/UPaperInfo.h"
#include "paper/UProductInfo.h"
#include "paper/UVelmoraCDPapers.h"
#include "tests/core/MacroFrameFixture.h"
#include "tests/document/DocumentObjects.h"
#include "tests/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>
#include <thread>

namespace {

// One doughnut face of 1180 square centred on a 1400 square paper (110 + 1180 + 110 = 1400) with a
// 150 hole; the group name "Tray" is what TestPlacement treats as direct print paper.
std::unique_ptr<TMatrixPaperInfo> discPaper(const QString& name = QStringLiteral("Disc"))
{
    auto p = std::make_unique<TMatrixPaperInfo>();
    p->PaperName = name;
    p->GroupName = QStringLiteral("Tray");
    p->SetPortraitSize(1400, 1400);
    p->LeftOffset = 110;
    p->TopOffset = 110;
    p->FaceWidth = 1180;
    p->FaceHeight = 1180;
    p->FaceCountX = 1;
    p->FaceCountY = 1;
    p->FaceShape = TFaceShape::fsDoughnut;
    p->CutCenterWidth = 150;
    p->CutCenterHeight = 150;
    return p;
}

// Faces of 900 by 500 from (100, 100) with 50 between them on a 2100 by 2970 portrait paper;
// columns and rows set how many faces exist, so (2, 2) gives faces 0 to 3.
std::unique_ptr<TMatrixPaperInfo> sheetPaper(int columns, int rows, const QString& name = QStringLiteral("Cards"))
{
    auto p = std::make_unique<TMatrixPaperInfo>();
    p->PaperName = name;
    p->SetPortraitSize(2100, 2970);
    p->LeftOffset = 100;
    p->TopOffset = 100;
    p->FaceWidth = 900;
    p->FaceHeight = 500;
    p->RightMargin = 50;
    p->BottomMargin = 50;
    p->FaceCountX = columns;
    p->FaceCountY = rows;
    return p;
}

// A document box at (left, top) of the given size, 100 square unless stated.
std::unique_ptr<TDocBox> box(int left, int top, int width = 100, int height = 100)
{
    auto b = std::make_unique<TDocBox>();
    b->SetObjectRect(TRect::FromSize(left, top, width, height));
    return b;
}

// Only raw pointers reach SaveFaceObjects; the vector keeps ownership, so the objects are
// destroyed when this function returns.
void saveFace(TLabelData& doc, int face, std::vector<std::unique_ptr<TDrawObject>> objects)
{
    std::vector<TDrawObject*> list;
    for (const auto& o : objects)
        list.push_back(o.get());
    doc.SaveFaceObjects(face, list);
}

// LoadFaceObjects fills the list with objects the caller then owns.
std::vector<std::unique_ptr<TDrawObject>> loadFace(TLabelData& doc, int face)
{
    std::vector<std::unique_ptr<TDrawObject>> list;
    doc.LoadFaceObjects(face, list);
    return list;
}

// Converts each owned object to a draw-object pointer, keeping argument order through the comma
// fold.
template <class... T>
std::vector<std::unique_ptr<TDrawObject>> objects(std::unique_ptr<T>... items)
{
    std::vector<std::unique_ptr<TDrawObject>> list;
    (list.push_back(std::move(items)), ...);
    return list;
}

// Every stream of a compound file by its path.
std::map<QString, QByteArray> streamsOf(const QString& fileName)
{
    std::map<QString, QByteArray> streams;
    // Opened read only; ForEachElement gives paths with backslash separators, the form the tests
    // look up.
    const cfb::Storage root = cfb::CompoundFile::Open(fileName, cfb::OpenAccess::Read);
    cfb::ForEachElement(root, [&](const QString& path, const cfb::ElementStat& element, const cfb::Storage& parent) {
        // Storages are only walked through; just streams are read into memory.
        if (element.type == cfb::ElementType::Stream)
            streams[path] = parent.openStream(element.name, false).readAll();
    });
    return streams;
}

class LabelDataTest : public MacroFrameTest {
protected:
    void SetUp() override
    {
        MacroFrameTest::SetUp();
        RegisterDocumentObjects();
        // A placement left by another test would make disc papers adapt unexpectedly.
        TLabelData::SetDiscPrintPlacement(nullptr);
    }
    void TearDown() override { TLabelData::SetDiscPrintPlacement(nullptr); }
    // Every file a test saves goes under the fixture's dir_.
    QString file(const QString& name) const { return dir_.path() + '/' + name; }
};

TEST_F(LabelDataTest, SheetsAreNamedUniquely)
{
    // A new document has one unmodified sheet with the first serial name, designs faces separately
    // and uses a grid of 50.
    TLabelData doc;
    EXPECT_EQ(doc.SheetCount(), 1);
    EXPECT_EQ(doc.CurrentSheet(), 0);
    EXPECT_EQ(doc.SheetName(), QStringLiteral("新規シート1"));
    EXPECT_FALSE(doc.Modified());
    EXPECT_TRUE(doc.SeparatelyDesign);
    EXPECT_EQ(doc.Grid().Size(), 50);

    // NewSheet takes the next serial and marks the document modified.
    doc.NewSheet();
    EXPECT_EQ(doc.SheetName(), QStringLiteral("新規シート2"));
    EXPECT_TRUE(doc.Modified());

    // A name is data, never a pattern.
    doc.SetSheetName(QStringLiteral("100%"));
    // A copy is named after its source with a counter, appended at the end and selected, here
    // index 2.
    doc.CopySheet();
    EXPECT_EQ(doc.SheetName(), QStringLiteral("100%のコピー1"));
    // Copying sheet 1 again skips the counter already taken, giving 2, and the new copy becomes
    // index 3.
    doc.SelectSheet(1);
    doc.CopySheet();
    EXPECT_EQ(doc.SheetName(), QStringLiteral("100%のコピー2"));
    EXPECT_EQ(doc.GetSheetNames(),
              QStringList({"新規シート1", "100%", "100%のコピー1", "100%のコピー2"}));
    EXPECT_EQ(doc.CurrentSheet(), 3);
}

TEST_F(LabelDataTest, CopyingASheetCopiesItsFacesAndPaper)
{
    TLabelData doc;
    doc.SetPaperInfo(*sheetPaper(2, 1));
    saveFace(doc, 1, objects(box(10, 20)));
    doc.CopySheet();
    // CopySheet selects the copy, so these reads see the new sheet's paper and face.
    EXPECT_EQ(doc.PaperInfo()->PaperName, QStringLiteral("Cards"));
    ASSERT_EQ(loadFace(doc, 1).size(), 1u);
    // The copy is independent of its source.
    doc.ClearFace(1);
    // Sheet 0 is the source; its face 1 must still hold the box.
    doc.SelectSheet(0);
    EXPECT_EQ(loadFace(doc, 1).size(), 1u);
}

TEST_F(LabelDataTest, DeletingAndMovingSheets)
{
    // Each case: sheet count, current sheet before deleting, index deleted, then the expected
    // current sheet and remaining names.
    struct Case {
        int sheets;
        int current;
        int deleted;
        int expectedCurrent;
        QStringList expectedNames;
    };
    const Case cases[] = {
        {3, 2, 2, 1, {"新規シート1", "新規シート2"}},                // the last: the new last one
        {3, 1, 1, 1, {"新規シート1", "新規シート3"}},                // a middle one: the one moved up
        {3, 0, 2, 1, {"新規シート1", "新規シート2"}},                // another: its index is selected
        {1, 0, 0, 0, {"新規シート1"}},                                // the only one: a new empty sheet
    };
    for (const Case& c : cases) {
        TLabelData doc;
        doc.SetPaperInfo(*sheetPaper(1, 1));
        // Only sheet 0 gets an object, so in the one-sheet case an empty face 0 proves the
        // replacement sheet is new.
        saveFace(doc, 0, objects(box(10, 10)));
        for (int i = 1; i < c.sheets; ++i)
            doc.NewSheet();
        doc.SelectSheet(c.current);
        // Cleared so the check below proves DeleteSheet itself marks the document modified.
        doc.SetModified(false);
        doc.DeleteSheet(c.deleted);
        EXPECT_EQ(doc.CurrentSheet(), c.expectedCurrent) << c.sheets << "/" << c.deleted;
        EXPECT_EQ(doc.GetSheetNames(), c.expectedNames) << c.sheets << "/" << c.deleted;
        EXPECT_TRUE(doc.Modified());
        if (c.sheets == 1) {
            EXPECT_FALSE(doc.HasFaceData(0));
            // The replacement sheet keeps the paper that was set before the delete.
            EXPECT_EQ(doc.PaperInfo()->PaperName, QStringLiteral("Cards"));
        }
    }

    TLabelData doc;
    doc.NewSheet();
    doc.NewSheet();
    doc.SelectSheet(0);
    // Moving the current sheet 0 to index 2 shifts the others up, and the current index follows
    // the moved sheet.
    doc.MoveSheet(2);
    EXPECT_EQ(doc.CurrentSheet(), 2);
    EXPECT_EQ(doc.GetSheetNames(), QStringList({"新規シート2", "新規シート3", "新規シート1"}));
}

TEST_F(LabelDataTest, FacesFollowThePaper)
{
    TLabelData doc;
    // Four faces on a 2 by 2 sheet, each with one box.
    doc.SetPaperInfo(*sheetPaper(2, 2));
    for (int face = 0; face < 4; ++face)
        saveFace(doc, face, objects(box(10 * face, 10)));
    QImage preview;
    // Face 3 has content, so a preview can be made for it.
    EXPECT_TRUE(doc.GetPreview(3, preview));

    // Going to a 2 by 1 paper drops the data of faces 2 and 3, which no longer exist on it.
    doc.ChangePaper(*sheetPaper(2, 1));
    EXPECT_TRUE(doc.HasFaceData(1));
    EXPECT_FALSE(doc.HasFaceData(2));
    EXPECT_FALSE(doc.HasFaceData(3));
    // Serial names are not given out again.
    saveFace(doc, 2, objects(box(1, 1)));
    // The sheet's NameList stream lists the face stream names; face 2 now gets NameList4 because 0
    // to 3 were already issued.
    TDocStreamList names(&doc.Root(), doc.SheetPath() + "\\NameList");
    EXPECT_EQ(names.Names(), QStringList({"NameList0", "NameList1", "NameList4"}));

    // One design for every face: face 2 is face 0.
    doc.SeparatelyDesign = false;
    saveFace(doc, 2, objects(box(5, 5), box(6, 6)));
    // With SeparatelyDesign off, saving face 2 wrote the two boxes to face 0.
    EXPECT_EQ(loadFace(doc, 0).size(), 2u);
    doc.SeparatelyDesign = true;
    // Face 2's own list from before is untouched.
    EXPECT_EQ(loadFace(doc, 2).size(), 1u);

    // Only a blank background: the face is empty and has no preview.
    auto blank = std::make_unique<TDocBackImage>();
    blank->Blank = true;
    saveFace(doc, 1, objects(std::move(blank)));
    EXPECT_FALSE(doc.HasFaceData(1));
    EXPECT_FALSE(doc.GetPreview(1, preview));
    // Still three names: emptying face 1 neither adds nor drops an entry.
    EXPECT_EQ(names.Count(), 3);
}

TEST_F(LabelDataTest, LoadedObjectsAreRefreshedForTheDocument)
{
    TLabelData doc;
    doc.SetPaperInfo(*sheetPaper(1, 1));
    // Loaded date objects take these times by their update flag (open, print, save), while dufNo
    // keeps its own value.
    doc.OpenTime = 100;
    doc.LastPrint = 200;
    doc.LastSave = 300;
    std::vector<std::unique_ptr<TDrawObject>> stored;
    for (TDateUpdateFlag flag : {TDateUpdateFlag::dufNo, TDateUpdateFlag::dufOpen, TDateUpdateFlag::dufPrint,
                                 TDateUpdateFlag::dufSave}) {
        auto date = std::make_unique<TDocDate>();
        date->SetObjectRect(TRect::FromSize(100, 100, 50, 50));
        date->Date = 1;
        date->UpdateFlag = flag;
        stored.push_back(std::move(date));
    }
    // A background with a 10 square rect; it comes back with the face's full rect.
    auto back = std::make_unique<TDocBackImage2004>();
    back->SetObjectRect(TRect::FromSize(0, 0, 10, 10));
    stored.push_back(std::move(back));
    // Centres closer than 10 to an edge, or outside, come back to 10 inside.
    stored.push_back(box(-80, -80));           // centre (-30, -30)
    stored.push_back(box(870, 470, 40, 40));   // centre (890, 490): exactly 10 inside
    stored.push_back(box(880, 480, 40, 40));   // centre (900, 500)
    stored.push_back(box(2000, 100, 100, 100));
    saveFace(doc, 0, std::move(stored));

    const auto loaded = loadFace(doc, 0);
    // Nine objects: four dates, the background and four boxes.
    ASSERT_EQ(loaded.size(), 9u);
    // Written last object first, read back in that order.
    std::vector<TDrawObject*> list;
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
        list.push_back(it->get());
    // dufNo keeps 1; the others take OpenTime, LastPrint and LastSave.
    const double expectedDates[] = {1, 100, 200, 300};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(static_cast<TDocDate*>(list[i])->Date, expectedDates[i]) << i;
    // The background is read back under the class name TLOBackImage and stretched to the 900 by
    // 500 face.
    EXPECT_EQ(list[4]->ClassName(), QStringLiteral("TLOBackImage"));
    EXPECT_EQ(static_cast<TDocBox*>(list[4])->ObjectRect(), TRect(0, 0, 900, 500));
    // Centre (-30, -30) goes to (10, 10), so the 100 box starts at (-40, -40).
    EXPECT_EQ(static_cast<TDocBox*>(list[5])->ObjectRect(), TRect::FromSize(-40, -40, 100, 100));
    EXPECT_EQ(static_cast<TDocBox*>(list[6])->ObjectRect(), TRect::FromSize(870, 470, 40, 40));
    // Centre (900, 500) goes to (890, 490), the same place as the box before it.
    EXPECT_EQ(static_cast<TDocBox*>(list[7])->ObjectRect(), TRect::FromSize(870, 470, 40, 40));
    // Centre (2050, 150) keeps its y; x becomes 890, so left is 890 - 50 = 840.
    EXPECT_EQ(static_cast<TDocBox*>(list[8])->ObjectRect(), TRect::FromSize(840, 100, 100, 100));
    // None of the loaded objects carries a name.
    for (TDrawObject* o : list)
        EXPECT_TRUE(o->Name().isEmpty());
}

TEST_F(LabelDataTest, SizeAdjustmentIsClamped)
{
    TLabelData doc;
    // Disc face of 1180 with a 150 hole; inner adjusts the hole and outer the disc.
    doc.SetPaperInfo(*discPaper());
    struct Case {
        int inner, outer, expectedInner, expectedOuter;
    };
    // Cases run through the clamps: outer at most 20 (1180 + 20 = 1200), inner at least -150 (hole
    // 0) and at most 100000, and the disc at least 50 wider than the hole, which overrides the cap
    // on outer. E.g. {-150, -1200}: the hole is 0, so outer rises to -1130 for a 50 disc;
    // {2147483647, 0}: the hole is 100150, so the disc must reach 100200 and outer becomes 100200
    // - 1180 = 99020.
    const Case cases[] = {
        {0, 0, 0, 0},
        {0, 40, 0, 20},        // the disc stays at most 120 mm
        {-200, 0, -150, 0},    // the hole cannot shrink below nothing
        {-150, -1200, -150, -1130},  // the ring stays 5 mm wide
        {30, -20, 30, -20},
        {0, 2147483647, 0, 20},           // whatever the registry holds
        {-2147483647 - 1, 0, -150, 0},
        {2147483647, 0, 100000, 99020},   // no more than the longest paper, and the ring rule still holds
        {-150, -2147483647 - 1, -150, -1130},
    };
    for (const Case& c : cases) {
        doc.SetSizeAdjust(c.inner, c.outer);
        int inner = 0, outer = 0;
        doc.GetSizeAdjust(inner, outer);
        EXPECT_EQ(inner, c.expectedInner) << c.inner << "," << c.outer;
        EXPECT_EQ(outer, c.expectedOuter) << c.inner << "," << c.outer;
    }
}

// A fake disc printer: papers of group "Tray" print directly, and PrintArea reports an area
// centred at (600, 700) of 1200 by 1400, succeeding only when placed is set.
class TestPlacement : public IDiscPrintPlacement {
public:
    bool placed = false;
    QString PrinterDriverName() const override { return QStringLiteral("Tray Printer"); }
    bool IsDirectPrintPaper(const TPaperInfo& paper) const override { return paper.GroupName == "Tray"; }
    bool PrintArea(const TPaperInfo&, QPoint& centre, QSize& size) const override
    {
        centre = QPoint(600, 700);
        size = QSize(1200, 1400);
        return placed;
    }
};

TEST_F(LabelDataTest, EffectivePaperAdaptsDirectPrintDiscs)
{
    TLabelData doc;
    auto paper = discPaper();
    // Only read-only paper gets adapted, as the end of this test checks.
    paper->ReadOnly = true;
    doc.SetPaperInfo(*paper);
    // Hole 150 - 20 = 130 and disc 1180 + 10 = 1190.
    doc.SetSizeAdjust(-20, 10);
    // Without a disc printer the paper is drawn as defined.
    EXPECT_EQ(doc.EffectivePaper()->GetFaceRect(0), paper->GetFaceRect(0));

    auto placement = std::make_shared<TestPlacement>();
    TLabelData::SetDiscPrintPlacement(placement);
    doc.SetSizeAdjust(-20, 10);  // drops what was built before
    auto adapted = doc.EffectivePaper();
    auto* m = dynamic_cast<TMatrixPaperInfo*>(adapted.get());
    ASSERT_TRUE(m);
    // No tray position known: the face grows about its own centre.
    EXPECT_EQ(m->GetFaceBounds(0), TRect::FromSize(105, 105, 1190, 1190));
    // Centred at 700, a 1190 face starts at 700 - 595 = 105; the hole takes 130 and the paper
    // keeps its 1400 width.
    EXPECT_EQ(m->CutCenterWidth, 130);
    EXPECT_EQ(m->Width(), 1400);

    placement->placed = true;
    doc.SetSizeAdjust(-20, 10);
    adapted = doc.EffectivePaper();
    m = dynamic_cast<TMatrixPaperInfo*>(adapted.get());
    // Placed: the face centres on the tray point, 600 - 595 = 5 and 700 - 595 = 105, and the paper
    // takes the 1200 by 1400 print area.
    EXPECT_EQ(m->GetFaceBounds(0), TRect::FromSize(600 - 590 - 5, 700 - 590 - 5, 1190, 1190));
    EXPECT_EQ(QSize(m->Width(), m->Height()), QSize(1200, 1400));
    // The document's own paper is untouched; a user paper is never adapted.
    EXPECT_EQ(doc.PaperInfo()->GetFaceBounds(0), paper->GetFaceBounds(0));
    paper->ReadOnly = false;
    doc.SetPaperInfo(*paper);
    EXPECT_EQ(doc.EffectivePaper()->GetFaceBounds(0), paper->GetFaceBounds(0));

    // Loader threads get copies of their own while the paper changes.
    std::vector<std::thread> threads;
    // Four threads of 200 calls each; every paper here has at least one face, so the total reaches
    // 800 only if each call returned a usable paper.
    std::atomic<int> faces{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                faces += doc.EffectivePaper()->GetFaceCount();
        });
    for (int i = 0; i < 50; ++i)
        doc.SetPaperInfo(*(i % 2 ? discPaper() : sheetPaper(2, 2)));
    for (auto& t : threads)
        t.join();
    EXPECT_GE(faces.load(), 800);
}

TEST_F(LabelDataTest, SavedDocumentReopensStreamForStream)
{
    const QString first = file("first.vmd");
    const QString second = file("second.vmd");
    {
        TLabelData doc;
        doc.DataName = QStringLiteral("夏のアルバム");
        doc.SheetMode = true;
        doc.LastSave = 46000.25;
        doc.ProductInfo().SetValue(0, QStringLiteral("タイトル"));
        // Sheet 0: disc paper with extra paper info and one box on face 0.
        doc.SetPaperInfo(*discPaper());
        TExPaperInfo extra;
        extra.PaperName = "Disc";
        extra.Company = QStringLiteral("メーカー");
        doc.SetExPaperInfo(&extra);
        saveFace(doc, 0, objects(box(100, 100, 400, 400)));
        // Sheet 1: 2 by 2 paper without extra info, boxes on faces 0 and 3 and a save-dated date
        // on face 2.
        doc.NewSheet();
        doc.SetPaperInfo(*sheetPaper(2, 2));
        doc.SetExPaperInfo(nullptr);
        saveFace(doc, 0, objects(box(10, 10)));
        saveFace(doc, 3, objects(box(10, 10), box(20, 20)));
        auto date = std::make_unique<TDocDate>();
        date->SetObjectRect(TRect::FromSize(50, 50, 100, 100));
        date->UpdateFlag = TDateUpdateFlag::dufSave;
        saveFace(doc, 2, objects(std::move(date)));
        // Sheet 2 is a copy of sheet 1; sheet 1 is made current before saving.
        doc.CopySheet();
        doc.SelectSheet(1);
        ASSERT_TRUE(doc.Modified());
        doc.SaveToFile(first);
        // Saving clears the modified flag and keeps the current sheet.
        EXPECT_FALSE(doc.Modified());
        EXPECT_EQ(doc.CurrentSheet(), 1);
    }

    const auto stored = streamsOf(first);
    // Streams the file must hold: per-sheet storages under Sheets with header, paper, face list,
    // faces and previews.
    for (const char* path : {"DataInfo", "Sheets\\NameList", "Sheets\\NameList0\\Info", "Sheets\\NameList0\\PaperInfo",
                             "Sheets\\NameList0\\PaperExtraInfo", "Sheets\\NameList0\\NameList",
                             "Sheets\\NameList0\\NameList0", "Sheets\\NameList0\\Preview",
                             "Sheets\\NameList0\\Preview0", "Sheets\\NameList1\\NameList3",
                             "Sheets\\NameList2\\Preview3"})
        EXPECT_TRUE(stored.count(path)) << path;
    // Sheet 1 had its extra info removed, so it has no such stream.
    EXPECT_FALSE(stored.count("Sheets\\NameList1\\PaperExtraInfo"));
    EXPECT_FALSE(stored.count("Sheets\\NameList1\\Preview1"));  // face 1 has nothing
    // Face streams are stored compressed.
    EXPECT_TRUE(UZLIB::IsCompressed(stored.at("Sheets\\NameList1\\NameList3")));
    EXPECT_TRUE(stored.at("Sheets\\NameList0\\Preview0").startsWith("\x09TPNGImage\x89PNG"));

    TLabelData doc;
    doc.LoadFromFile(first);
    // Loading gives an unmodified document on the sheet that was current at save.
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(doc.CurrentSheet(), 1);
    EXPECT_EQ(doc.SheetCount(), 3);
    EXPECT_EQ(doc.DataName, QStringLiteral("夏のアルバム"));
    EXPECT_TRUE(doc.SheetMode);
    EXPECT_EQ(doc.ProductInfo().Value(0), QStringLiteral("タイトル"));
    EXPECT_EQ(doc.PaperInfo()->PaperName, QStringLiteral("Cards"));
    EXPECT_EQ(doc.GetSheetNames(), QStringList({"新規シート1", "新規シート2", "新規シート2のコピー1"}));
    const auto dated = loadFace(doc, 2);
    ASSERT_EQ(dated.size(), 1u);
    // The save-dated object takes the loaded LastSave.
    EXPECT_DOUBLE_EQ(static_cast<TDocDate&>(*dated[0]).Date, 46000.25);
    doc.SelectSheet(0);
    EXPECT_EQ(doc.ExPaperInfo().Company, QStringLiteral("メーカー"));
    QImage preview;
    ASSERT_TRUE(doc.GetPreview(0, preview));
    // The 1180 square disc face gives a 200 by 200 preview.
    EXPECT_EQ(preview.size(), QSize(200, 200));
    // ReadPreviewFromFile reads sheet 2, face 3 straight from the file: a 900 by 500 face gives
    // 200 by about 111 (500 × 200 / 900).
    EXPECT_TRUE(TLabelData::ReadPreviewFromFile(first, 2, 3, preview));
    EXPECT_EQ(preview.width(), 200);
    EXPECT_NEAR(preview.height(), 111, 1);
    // Sheet 1, face 1 had no content and so has no preview.
    EXPECT_FALSE(TLabelData::ReadPreviewFromFile(first, 1, 1, preview));

    // Saving again changes nothing: faces stay compressed as they were and
    // previews are not made again. (The creator records of the metadata are
    // the running program's, not the file's.)
    doc.SelectSheet(1);
    // Saved with the same sheet current as in the first save.
    doc.SaveToFile(second);
    const auto again = streamsOf(second);
    // DataInfo is skipped because of the creator records; every other stream must match byte for
    // byte and none may be added.
    for (const auto& [path, bytes] : stored) {
        if (path == "DataInfo")
            continue;
        EXPECT_TRUE(again.count(path) && again.at(path) == bytes) << path.toStdString();
    }
    EXPECT_EQ(again.size(), stored.size());
}

TEST_F(LabelDataTest, ASheetMissingItsHeaderOrPaperTakesNothingFromAnother)
{
    const QString name = file("damaged.vmd");
    {
        TLabelData doc;
        doc.SetPaperInfo(*discPaper());
        doc.SetSheetName("Named");
        // Label number 2 on sheet 0, to see that it is not carried over to sheet 1.
        doc.CurrentLabelNo = 2;
        doc.NewSheet();
        doc.SetPaperInfo(*sheetPaper(2, 2));
        doc.SelectSheet(0);
        doc.SaveToFile(name);
    }
    {
        // Sheet 1 loses its header and paper streams.
        TFileStorage root(name, FileMode::fmOpenReadWrite);
        TDocStorage second(&root, true, "Sheets\\NameList1");
        second.DeleteElement("Info");
        second.DeleteElement("PaperInfo");
    }
    TLabelData doc;
    doc.LoadFromFile(name);
    ASSERT_EQ(doc.SheetName(), QStringLiteral("Named"));
    doc.SelectSheet(1);
    // The damaged sheet comes back with no name, label number 0 and no paper, not sheet 0's
    // values.
    EXPECT_EQ(doc.SheetName(), QString());
    EXPECT_EQ(doc.CurrentLabelNo, 0);
    EXPECT_EQ(doc.PaperInfo(), nullptr);

    // A document without sheets starts a fresh one, not a copy of the
    // header it had.
    const QString empty = file("nosheets.vmd");
    QFile::copy(name, empty);
    {
        TFileStorage root(empty, FileMode::fmOpenReadWrite);
        // Opened with fmCreate and left unwritten, so the sheet list holds no sheets.
        TDocStream list(&root, FileMode::fmCreate, "Sheets\\NameList");
    }
    // Sheet 0 has label number 2, so the reset after loading is visible.
    doc.SelectSheet(0);
    ASSERT_EQ(doc.CurrentLabelNo, 2);
    doc.LoadFromFile(empty);
    // A list with no sheets loads as one new sheet with the first serial name.
    EXPECT_EQ(doc.SheetCount(), 1);
    EXPECT_EQ(doc.CurrentLabelNo, 0);
    EXPECT_EQ(doc.SheetName(), QStringLiteral("新規シート1"));
}

TEST_F(LabelDataTest, UncompressedFacesLoad)
{
    const QString path = file("plain.vmd");
    {
        TLabelData doc;
        doc.SetPaperInfo(*sheetPaper(1, 1));
        saveFace(doc, 0, objects(box(10, 10), box(30, 30)));
        doc.SaveToFile(path);
    }
    {
        // Replaces the compressed face 0 stream with its decompressed bytes.
        TFileStorage root(path, FileMode::fmOpenReadWrite);
        const QString face = "Sheets\\NameList0\\NameList0";
        QByteArray bytes;
        {
            // Read in its own scope so the stream is closed before the same path is created for
            // writing.
            TDocStream in(&root, FileMode::fmOpenRead, face);
            bytes = UZLIB::DecompressBytes(in.readAll());
        }
        TDocStream out(&root, FileMode::fmCreate, face);
        out.write(bytes);
    }
    TLabelData doc;
    doc.LoadFromFile(path);
    // Both boxes load from the uncompressed stream.
    EXPECT_EQ(loadFace(doc, 0).size(), 2u);
}

TEST_F(LabelDataTest, FailuresLeaveDocumentAndFilesAlone)
{
    const QString good = file("good.vmd");
    TLabelData doc;
    doc.SetPaperInfo(*sheetPaper(1, 1));
    saveFace(doc, 0, objects(box(10, 10)));
    doc.SaveToFile(good);
    // Kept to check later that a failed save leaves this file alone.
    const QByteArray goodBytes = TestSupport::ReadFile(good);

    // Unreadable files: the open document stays as it was.
    QFile notCompound(file("text.vmd"));
    ASSERT_TRUE(notCompound.open(QIODevice::WriteOnly));
    notCompound.write("not a document");
    notCompound.close();
    const QString noDataInfo = file("nodatainfo.vmd");
    {
        TFileStorage root(noDataInfo, FileMode::fmCreate);
        TDocStream s(&root, FileMode::fmCreate, "Sheets\\NameList");
        root.Commit();
    }
    const QString wrongPaper = file("wrongpaper.vmd");
    QFile::copy(good, wrongPaper);
    {
        TFileStorage root(wrongPaper, FileMode::fmOpenReadWrite);
        TExPaperInfo notAPaper;
        TDocStream s(&root, FileMode::fmCreate, "Sheets\\NameList0\\PaperInfo");
        s.write(WriteComponentRes("PAPERINFO", notAPaper));
    }
    // Renamed after saving, so the document is modified and differs from every file.
    doc.SetSheetName("Mine");
    for (const QString& bad : {notCompound.fileName(), noDataInfo, wrongPaper, file("missing.vmd")}) {
        EXPECT_THROW(doc.LoadFromFile(bad), Exception) << bad.toStdString();
        EXPECT_EQ(doc.SheetName(), QStringLiteral("Mine"));
        EXPECT_EQ(doc.PaperInfo()->PaperName, QStringLiteral("Cards"));
        EXPECT_EQ(loadFace(doc, 0).size(), 1u);
        EXPECT_TRUE(doc.Modified());
    }
    // The wrong paper component is reported as EInvalidCast, which the loop above also caught as
    // Exception.
    EXPECT_THROW(doc.LoadFromFile(wrongPaper), EInvalidCast);

    // A save that cannot complete keeps what is in the way and the modified
    // state.
    const QString folder = file("folder.vmd");
    // A folder with content in it stands where the file would go.
    ASSERT_TRUE(QDir().mkpath(folder + "/inside"));
    EXPECT_THROW(doc.SaveToFile(folder), Exception);
    EXPECT_TRUE(QFileInfo(folder + "/inside").isDir());
    EXPECT_TRUE(doc.Modified());
    // The earlier file is byte for byte unchanged.
    EXPECT_EQ(TestSupport::ReadFile(good), goodBytes);
    QImage preview;
    // A missing file makes ReadPreviewFromFile throw rather than return false.
    EXPECT_THROW(TLabelData::ReadPreviewFromFile(noDataInfo + "x", 0, 0, preview), Exception);
}

}  // namespace
