// The draw site headless: stacking, selection by clicks, handles, zoom,
// rendering to other targets and the notifications it passes on.
#include "editor/UDrawSite.h"

#include "canvas/UCanvas.h"
#include "document/ULabelData.h"
#include "editor/FaceSite.h"
#include "editor/UDSNotifyCatcher.h"
#include "objects/UFacePreview.h"
#include "objects/ULDObjects.h"
#include "objects/UStrokeHitTest.h"
#include "tests/editor/EditorObjects.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh site with the editor kinds registered and a 1200 by 1200 unit page; the
// helpers read it back as names, with order() following Objects() and selected() following
// CollectObjects(true).
class DrawSiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterEditorObjects();
        site.SetLogSize(1200, 1200);
    }
    TEdBox* add(const QString& name, const TRect& r, int layer = 0)
    {
        // AddObject takes ownership of the box and hands back a raw pointer to it; the cast holds
        // because MakeBox only builds TEdBox.
        return static_cast<TEdBox*>(site.AddObject(MakeBox(name, r, layer)));
    }
    QStringList order() const
    {
        QStringList names;
        // Objects() runs from the bottom of the stack to the top, so "Back" comes first in the
        // first test.
        for (const TDrawObject* o : site.Objects())
            names << o->Name();
        return names;
    }
    QStringList selected() const
    {
        QStringList names;
        // The selected objects come topmost first, which is why a Shift-added lower box follows
        // the upper one.
        for (const TDrawObject* o : site.CollectObjects(true))
            names << o->Name();
        return names;
    }
    // A click at a logical point.
    void click(QPoint logical, TShiftState shift = 0)
    {
        // The mouse handlers take device coordinates, so the logical point is converted at the
        // current scale; pressing and releasing at the same point makes a click with no drag.
        const QPoint device = site.LogToDev(logical);
        site.MouseDown(TMouseButton::mbLeft, shift, device);
        site.MouseUp(TMouseButton::mbLeft, shift, device);
    }
    TDrawSite site;
};

TEST_F(DrawSiteTest, ObjectsStackByLayerGroupAndAreFoundFromTheTop)
{
    add(QStringLiteral("Ordinary"), TRect(0, 0, 400, 400));
    add(QStringLiteral("Front"), TRect(100, 100, 500, 500), 10);
    // Added after a higher group, a lower one goes beneath it.
    add(QStringLiteral("Back"), TRect(200, 200, 600, 600), -100);
    add(QStringLiteral("Second"), TRect(300, 300, 700, 700));
    // Layer groups ascend from the bottom, and within a group objects keep the order they were
    // added: Second joins group 0 above Ordinary but still sits under Front.
    EXPECT_EQ(order(), QStringList({"Back", "Ordinary", "Second", "Front"}));
    // (350, 350) lies inside all four rectangles, so the topmost one, Front, is returned.
    EXPECT_EQ(site.ObjectAt(QPoint(350, 350))->Name(), QStringLiteral("Front"));
    // (650, 650) is past Front's edge at 500 and Back's at 600, leaving only Second.
    EXPECT_EQ(site.ObjectAt(QPoint(650, 650))->Name(), QStringLiteral("Second"));
    EXPECT_EQ(site.ObjectAt(QPoint(1100, 1100)), nullptr);
    std::vector<TDrawObject*> all;
    // The vector form lists the topmost object first, the reverse of Objects().
    site.CollectObjects(all, false);
    EXPECT_EQ(all.front()->Name(), QStringLiteral("Front"));
    EXPECT_EQ(all.back()->Name(), QStringLiteral("Back"));
    EXPECT_TRUE(site.Modified());
}

TEST_F(DrawSiteTest, ClicksSelectAsTheModifiersSay)
{
    TEdBox* a = add(QStringLiteral("A"), TRect(0, 0, 300, 300));
    add(QStringLiteral("B"), TRect(500, 500, 800, 800));
    struct Step {
        const char* name;
        QPoint at;
        TShiftState shift;
        QStringList selected;
    };
    // The steps share one site and run in order, so each expectation is the selection left after
    // all earlier clicks.
    const Step steps[] = {
        {"click selects one", {100, 100}, 0, {"A"}},
        {"another click replaces it", {600, 600}, 0, {"B"}},
        {"Shift adds", {100, 100}, ssShift, {"B", "A"}},
        {"Shift on a selected one without a drag deselects it", {600, 600}, ssShift, {"A"}},
        {"Shift on empty space keeps the selection", {1000, 100}, ssShift, {"A"}},
        {"empty space deselects all", {1000, 100}, 0, {}},
    };
    for (const Step& s : steps) {
        click(s.at, s.shift);
        EXPECT_EQ(selected(), s.selected) << s.name;
    }
    // A handle passes no modifiers: Shift on it neither toggles nor adds.
    click(QPoint(100, 100));
    site.RefreshPivots();
    ASSERT_EQ(site.Pivots().size(), 8u);
    // Handle bounds are already in device coordinates, so the centre goes to MouseDown without
    // LogToDev.
    const QPoint handle = site.Pivots()[7]->Bounds().center();
    site.MouseDown(TMouseButton::mbLeft, ssShift, handle);
    site.MouseUp(TMouseButton::mbLeft, ssShift, handle);
    EXPECT_EQ(selected(), QStringList({"A"}));
    EXPECT_TRUE(a->Selected());
}

TEST_F(DrawSiteTest, HandlesFollowTheSelectionAndShowTheArrowForSeveral)
{
    TEdBox* a = add(QStringLiteral("A"), TRect(0, 0, 300, 300));
    TEdBox* b = add(QStringLiteral("B"), TRect(500, 500, 800, 800));
    a->SetSelected(true);
    site.RefreshPivots();
    ASSERT_EQ(site.Pivots().size(), 8u);
    // One selected box gives its handles a resize cursor, while the loop below shows two selected
    // boxes giving none.
    EXPECT_NE(site.Pivots()[0]->Cursor(), 0);
    b->SetSelected(true);
    // Changing the selection only marks the handles dirty; Pivots() reflects it after
    // RefreshPivots.
    EXPECT_TRUE(site.PivotsDirty());
    site.RefreshPivots();
    ASSERT_EQ(site.Pivots().size(), 16u);
    for (const auto& pivot : site.Pivots())
        EXPECT_EQ(pivot->Cursor(), 0);
    // A locked object's handles are plain squares with the arrow.
    site.SetAllSelected(false);
    a->SetMovable(false);
    a->SetSelected(true);
    site.RefreshPivots();
    EXPECT_FALSE(site.Pivots()[0]->IsInverting());
    EXPECT_EQ(site.Pivots()[0]->Cursor(), 0);
    // Taken off the site, an object takes its handles with it.
    site.RemoveObject(a);
    // Removing the selected object empties the handle list without a further RefreshPivots call.
    EXPECT_TRUE(site.Pivots().empty());
}

TEST_F(DrawSiteTest, ZoomSizesTheSiteAndFitsAreSafeOnEmptyPages)
{
    // 96 dpi, 100 %: 1200 units are 454 pixels, rounded up.
    EXPECT_EQ(site.ControlSize(), QSize(454, 454));
    // Doubling the scale doubles the control size: 454 becomes 908.
    site.Scaler().SetScale(200);
    EXPECT_EQ(site.ControlSize(), QSize(908, 908));
    struct Case {
        const char* name;
        QSize page;
        bool width, height;
        int expected;
    };
    // FitScale returns a percentage for a 454 pixel control at 96 dpi: a 600 unit height fits at
    // 200 %, a 1200 unit width at 100 %, and with both asked the smaller wins; a page with no size
    // falls back to 100.
    const Case cases[] = {
        {"neither", {1200, 1200}, false, false, 100},
        {"both take the smaller", {1200, 600}, true, true, 100},
        {"width only", {1200, 600}, true, false, 100},
        {"height only", {1200, 600}, false, true, 200},
        {"empty page", {0, 0}, true, true, 100},
        {"no height", {1200, 0}, true, true, 100},
    };
    for (const Case& c : cases) {
        site.SetLogSize(c.page.width(), c.page.height());
        EXPECT_EQ(site.FitScale(96, QSize(454, 454), c.width, c.height), c.expected) << c.name;
    }
}

TEST_F(DrawSiteTest, DrawingToAnotherTargetMatchesThePreviewAndRestoresEverything)
{
    add(QStringLiteral("A"), TRect(100, 100, 700, 500));
    TEdBox* b = add(QStringLiteral("B"), TRect(400, 300, 1100, 900));
    b->SetAngle(30);
    b->Color = Qt::red;
    site.Scaler().SetScale(150);
    const QSize size = site.ControlSize();
    int progress = 0;
    // The progress callback runs once per object drawn, so two boxes give two calls.
    site.OnDrawToProgress = [&](int) { ++progress; };
    // The border is switched off so the picture holds only the objects, as the preview does.
    site.Border = false;
    // DrawTo draws at its own scale of 200 while the site stays at 150 and keeps its control size
    // afterwards.
    const QImage drawn = FacePreview::Render([&](TRenderContext& c) { site.DrawTo(c, QPoint(0, 0), 200); },
                                             QSize(1200, 1200), QPainterPath(), 96, 200);
    const QImage preview = FacePreview::Render(site.Objects(), QSize(1200, 1200), QPainterPath(), 96, 200);
    EXPECT_EQ(drawn, preview);
    EXPECT_EQ(progress, 2);
    EXPECT_EQ(site.Scaler().Scale(), 150);
    EXPECT_EQ(site.ControlSize(), size);

    // An object that throws: scale and target are restored all the same.
    b->FailPaint = true;
    TMemoryCanvas canvas(QSize(100, 100), 96, TRenderTarget::Bitmap);
    const QTransform before = canvas.Painter()->worldTransform();
    EXPECT_THROW(site.DrawTo(canvas.Context(), QPoint(5, 5), 300), std::runtime_error);
    EXPECT_EQ(site.Scaler().Scale(), 150);
    EXPECT_FALSE(site.PaintingCopy());
    EXPECT_EQ(canvas.Painter()->worldTransform(), before);
}

TEST_F(DrawSiteTest, OnlyTheChangedObjectsAreaIsRepainted)
{
    TEdBox* a = add(QStringLiteral("A"), TRect(100, 100, 300, 300));
    add(QStringLiteral("B"), TRect(800, 800, 1000, 1000));
    // TakeDirty clears what earlier additions dirtied, so only the move below is measured.
    site.TakeDirty();
    a->SetObjectRect(TRect(150, 100, 350, 300));
    const QRect dirty = site.DirtyRegion().boundingRect();
    // Moving A by 50 units dirties an area covering its new device rectangle but not B's, far off
    // at 800 to 1000.
    EXPECT_TRUE(dirty.contains(site.ObjectDeviceRect(*a)));
    EXPECT_FALSE(dirty.intersects(site.ObjectDeviceRect(*site.Objects()[1])));
    // Selecting draws handles only: the picture of objects stays.
    site.TakeDirty();
    a->SetSelected(true);
    EXPECT_TRUE(site.DirtyRegion().isEmpty());
}

TEST_F(DrawSiteTest, GesturesStartOnPressAndFocusLossDropsThem)
{
    // The fake lives on the stack; the site reaches it through InstallGhostList, which is reset at
    // the end before it goes out of scope.
    TFakeGhosts ghosts;
    InstallGhostList(&ghosts);
    // The designer arms the fake for any box handle, so a press on A starts a gesture.
    auto* designer = TDODesignerList::Instance().Register(std::make_unique<TFakeGhostDesigner>(ghosts));
    TEdBox* a = add(QStringLiteral("A"), TRect(100, 100, 400, 400));
    const TRect before = a->ObjectRect();

    site.MouseDown(TMouseButton::mbLeft, 0, site.LogToDev(QPoint(200, 200)));
    EXPECT_EQ(ghosts.begins, 1);
    EXPECT_TRUE(site.Captured());
    // ssLeft marks the left button as held during the move.
    site.MouseMove(ssLeft, site.LogToDev(QPoint(300, 300)));
    site.CancelMode();
    EXPECT_EQ(ghosts.cancels, 1);
    EXPECT_FALSE(site.Captured());
    // The fake gesture never moves anything, so a cancelled drag leaves the rectangle as it was.
    EXPECT_EQ(a->ObjectRect(), before);

    // A press on empty space arms a rubber band.
    site.MouseDown(TMouseButton::mbLeft, 0, site.LogToDev(QPoint(1000, 1000)));
    EXPECT_EQ(ghosts.selects, 1);
    site.MouseUp(TMouseButton::mbLeft, 0, site.LogToDev(QPoint(1100, 1100)));
    EXPECT_EQ(ghosts.ends, 1);

    // Shift-click on a selected object that is then dragged keeps it.
    a->SetSelected(true);
    // Unlike the plain Shift-click earlier that deselected a box, a Shift press followed by a drag
    // leaves it selected.
    site.MouseDown(TMouseButton::mbLeft, ssShift, site.LogToDev(QPoint(200, 200)));
    site.MouseMove(ssShift | ssLeft, site.LogToDev(QPoint(260, 260)));
    site.MouseUp(TMouseButton::mbLeft, ssShift, site.LogToDev(QPoint(260, 260)));
    EXPECT_TRUE(a->Selected());

    TDODesignerList::Instance().Unregister(designer);
    InstallGhostList(nullptr);
}

TEST_F(DrawSiteTest, ThinOutlinesStayEasyToHitWhenZoomedOut)
{
    TEdBox* line = add(QStringLiteral("Line"), TRect(0, 0, 1000, 10));
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(1000, 0);
    // One pixel is 3 units at 100 % and 11 at 25 %: the stroke widens with it.
    EXPECT_FALSE(StrokeHitTest::HitsStroke(*line, path, QPoint(500, 8), 10));
    // MinLineWidth with a requested width of 1 comes back as 5 at 100 %.
    EXPECT_EQ(StrokeHitTest::MinLineWidth(*line, 1), 5);
    site.Scaler().SetScale(25);
    EXPECT_TRUE(StrokeHitTest::HitsStroke(*line, path, QPoint(500, 8), 10));
    EXPECT_FALSE(StrokeHitTest::HitsStroke(*line, path, QPoint(500, 12), 10));
    // At 25 % the floor grows to 21, while a requested 40 lies above it and comes back unchanged.
    EXPECT_EQ(StrokeHitTest::MinLineWidth(*line, 1), 21);
    EXPECT_EQ(StrokeHitTest::MinLineWidth(*line, 40), 40);
    // Off a site the widening is 3 units.
    const std::unique_ptr<TDrawObject> off = site.RemoveObject(line);
    EXPECT_TRUE(StrokeHitTest::HitsStroke(*off, path, QPoint(500, 6), 10));
    EXPECT_FALSE(StrokeHitTest::HitsStroke(*off, path, QPoint(500, 7), 10));
}

TEST_F(DrawSiteTest, TheCatcherFiresOncePerBurstWhenIdle)
{
    for (int i = 0; i < 5; ++i)
        add(QStringLiteral("Box%1").arg(i), TRect(i * 100, 0, i * 100 + 50, 50));
    TDSNotifyCatcher catcher;
    int selects = 0, movables = 0;
    catcher.OnSelectChanged = [&] { ++selects; };
    catcher.OnMovableChanged = [&] { ++movables; };
    // Callbacks are hooked up before the site is attached, so no change from that point is missed.
    catcher.SetDrawSite(&site);
    site.SetAllSelected(true);
    site.Objects()[0]->SetMovable(false);
    // While WaitIdle is on, notifications are held until the event loop runs, and a burst of
    // changes collapses into one call of each kind.
    EXPECT_EQ(selects, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(movables, 1);
    catcher.WaitIdle = false;
    site.SetAllSelected(false);
    // With WaitIdle off, each of the five deselections fires at once: 1 + 5 = 6.
    EXPECT_EQ(selects, 6);
}

TEST_F(DrawSiteTest, StoringAndReadingAFaceKeepsItsStackingOrder)
{
    TLabelData document;
    document.SetPaperInfo(*DiscPaper());
    // Overlapping boxes in an order that a reversal would show.
    site.AddObject(MakeBox(QStringLiteral("Bottom"), TRect(100, 100, 700, 700), 0, Qt::red));
    site.AddObject(MakeBox(QStringLiteral("Middle"), TRect(300, 300, 900, 900), 0, Qt::green));
    site.AddObject(MakeBox(QStringLiteral("Top"), TRect(500, 500, 1100, 1100), 0, Qt::blue));
    FaceSite::StoreFace(site, document, 0);
    const QImage first = FaceSite::RenderFace(document, 0, 96, 100);
    // Each round loads the document as the previous store left it, so the second round reads what
    // the first one wrote back.
    QByteArray bytes[2];
    for (QByteArray& stored : bytes) {
        TDrawSite again;
        FaceSite::LoadFace(again, document, 0);
        // The face's reader clears names: the colours tell the boxes apart.
        std::vector<int32_t> colours;
        for (const TDrawObject* o : again.Objects())
            colours.push_back(static_cast<const TEdBox*>(o)->ColorValue());
        // ColorValue keeps 24 bits, so red, green and blue read 0xFF0000, 0x00FF00 and 0x0000FF,
        // bottom to top.
        EXPECT_EQ(colours, (std::vector<int32_t>{0xFF0000, 0x00FF00, 0x0000FF}));
        FaceSite::StoreFace(again, document, 0);
        stored = FaceStream::Write(again.CollectObjects(false));
    }
    // Equal bytes across the two rounds show that a load followed by a store gives the same stream
    // each time.
    EXPECT_EQ(bytes[0], bytes[1]);
    EXPECT_EQ(FaceSite::RenderFace(document, 0, 96, 100), first);
    // The top box is drawn last.
    EXPECT_EQ(first.pixelColor(FacePreview::PixelSize(QSize(800, 800), 96, 100).width(), 300).rgb() & 0xFFFFFF,
              0x0000FFu);
}

}  // namespace
