// Editing the face in the main window: the site with rulers and guides, the
// 編集 menu and the context menu, edits stored back so they save, and the
// commands serving a focused text field.
#include "app/Screenshot.h"
#include "canvas/UGrid.h"
#include "document/ULabelData.h"
#include "editor/UAction.h"
#include "editor/UStandardDSA.h"
#include "editor/windows/Ruler.h"
#include "editor/windows/UDrawSiteEx.h"
#include "tests/app/AppFixture.h"
#include "tests/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QMouseEvent>

namespace {

// Builds the reply the next file dialog takes from fileAnswers_: only the chosen name is set.
TFileRequest answer(const QString& fileName)
{
    TFileRequest request;
    request.fileName = fileName;
    return request;
}

// A named test box with the given bounds; its ownership passes to the site through AddObject.
std::unique_ptr<TAppTestBox> box(const QString& name, const TRect& r)
{
    auto b = std::make_unique<TAppTestBox>();
    b->SetName(name);
    b->SetObjectRect(r);
    return b;
}

// A left click as the window system delivers it.
void click(QWidget* widget, QPoint at)
{
    // Press then release, each with its global position mapped from the widget, both sent
    // synchronously so the selection has changed before click returns.
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

QString shot(const QString& name)
{
    // Screenshots go into a face_editing folder under the test output directory.
    return TestSupport::OutputDir(QStringLiteral("face_editing")) + u'/' + name;
}

}  // namespace

class FaceEditingTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The box class is registered before start so the application knows this type when
        // documents are read and written.
        RegisterClass(TAppTestBox::StaticClass());
        start();
        main_->resize(900, 700);
        main_->show();
        // A new document gives an empty face; the site is fetched only afterwards because it
        // belongs to the current face.
        main_->actNew->trigger();
        site = main_->FaceView()->DrawSite();
    }
    TDrawSiteEx* site = nullptr;
};

TEST_F(FaceEditingTest, EditsOnTheSiteAreUndoableAndSaved)
{
    // The boxes overlap between 500 and 600 horizontally and 400 and 500 vertically; the first is
    // added first and so stays first in order.
    TDrawObject* first = site->AddObject(box(QStringLiteral("First"), TRect(200, 200, 600, 500)));
    site->AddObject(box(QStringLiteral("Second"), TRect(500, 400, 900, 800)));
    EXPECT_TRUE(main_->FaceView()->FaceModified());

    // A click on the first box selects it; its handles show.
    click(site, site->LogToDev(QPoint(300, 300)));
    EXPECT_TRUE(first->Selected());
    // One selected box shows eight handles.
    EXPECT_EQ(site->Pivots().size(), 8u);
    // Guides from the document, drawn over the face.
    main_->Document().Guide().Set(0, QPoint(0, 300));
    main_->Document().Guide().Set(1, QPoint(450, 0));
    main_->Document().Guide().Visible = main_->Document().Guide().Enabled = true;
    site->update();
    Screenshot::Write(*main_, shot(QStringLiteral("main_selection.png")));

    TStandardActions& edit = main_->EditActions();
    // The site needs keyboard focus so the edit actions target it; processEvents lets the focus
    // change arrive first.
    site->setFocus();
    QApplication::processEvents();
    // Update recomputes enabled state and caption from the current focus and selection.
    edit.actClear->Update();
    ASSERT_TRUE(edit.actClear->isEnabled());
    edit.actClear->trigger();
    // Clear removes only the selected first box.
    EXPECT_EQ(site->Objects().size(), 1u);
    edit.actUndo->Update();
    // The undo caption names the last command, here Clear, and redo names the same command after
    // the undo.
    EXPECT_EQ(edit.actUndo->text(), QStringLiteral("クリアの取り消し(&U)"));
    edit.actUndo->trigger();
    EXPECT_EQ(site->Objects().size(), 2u);
    edit.actRedo->Update();
    EXPECT_EQ(edit.actRedo->text(), QStringLiteral("クリアのやり直し(&R)"));
    edit.actSendToBack->Update();
    EXPECT_TRUE(edit.actSendToBack->isEnabled());

    // The menus as the user sees them.
    QMenu* menu = main_->EditMenu();
    // The edit menu is the second entry of the menu bar.
    EXPECT_EQ(main_->menuBar()->actions().value(1)->menu(), menu);
    menu->popup(main_->mapToGlobal(QPoint(60, 20)));
    QApplication::processEvents();
    Screenshot::Write(*menu, shot(QStringLiteral("edit_menu.png")));
    menu->hide();
    QMenu* popup = main_->SitePopupMenu();
    popup->popup(site->mapToGlobal(site->LogToDev(QPoint(300, 300))));
    QApplication::processEvents();
    Screenshot::Write(*popup, shot(QStringLiteral("site_popup.png")));
    popup->hide();

    // Saved, the edits are in the file; reopened, they are back in order.
    fileAnswers_ = {answer(path(QStringLiteral("edited.vmd")))};
    main_->actSave->trigger();
    EXPECT_FALSE(main_->FaceView()->FaceModified());
    EXPECT_FALSE(main_->Document().Modified());
    ASSERT_TRUE(main_->OpenDocument(path(QStringLiteral("edited.vmd"))));
    // Opening a document gives a new site, so the old pointer must not be used after this.
    site = main_->FaceView()->DrawSite();
    ASSERT_EQ(site->Objects().size(), 2u);
    // Order and bounds survive the round trip: the first box added is still first.
    EXPECT_EQ(site->Objects()[0]->GetBounds(), TRect(200, 200, 600, 500));
    EXPECT_EQ(main_->Document().Guide().Get(1), QPoint(450, 0));
    EXPECT_FALSE(TActionList::Instance().CanUndo());  // a new face starts a new history
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FaceEditingTest, RulersFollowTheZoomAndMeasureMillimetres)
{
    TFaceView* view = main_->FaceView();
    view->SetZoom(200);
    // Zoom is passed on unchanged to both the site scaler and the ruler.
    EXPECT_EQ(site->Scaler().Scale(), 200);
    EXPECT_EQ(view->RulerH()->Scale(), 200);
    // The page is measured in millimetres: the ruler ends where the site does.
    const int pageMm = view->RulerH()->RulerLength();
    // Logical width is rounded up to whole millimetres; for example, a logical width of 1205 gives
    // (1205 + 9) / 10 = 121.
    EXPECT_EQ(pageMm, (site->LogWidth() + 9) / 10);
    // The ruler's pixel span for the page must match the site width within 4 pixels of rounding.
    EXPECT_NEAR(view->RulerH()->PixelOf(pageMm) - view->RulerH()->PixelOf(0), site->width(), 4);
    Screenshot::Write(*main_, shot(QStringLiteral("main_zoom200.png")));
    // Zoom 0 fits the site within the visible viewport of the scroll area.
    view->SetZoom(0);
    EXPECT_LE(site->width(), view->ScrollArea()->viewport()->width());
}

TEST_F(FaceEditingTest, AFocusedTextFieldTakesTheEditingCommands)
{
    site->AddObject(box(QStringLiteral("Box"), TRect(200, 200, 600, 500)));
    site->SetAllSelected(true);
    // The field is a child of the main window, which owns and deletes it.
    auto* field = new QLineEdit(main_.get());
    field->setObjectName(QStringLiteral("field"));
    field->show();
    field->setText(QStringLiteral("abc"));
    field->setFocus();
    field->selectAll();
    QApplication::processEvents();
    TStandardActions& edit = main_->EditActions();
    // UpdateAll refreshes every site action at once against the field that now has focus.
    TDrawSiteActionBase::UpdateAll();
    // Copy is enabled by the field's selected text, even though the site has a selection as well.
    EXPECT_TRUE(edit.actCopy->isEnabled());
    edit.actCut->trigger();
    // Cut goes to the focused field and empties it.
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(site->Objects().size(), 1u);  // the site was not touched
    TDrawSiteActionBase::UpdateAll();
    EXPECT_TRUE(edit.actUndo->isEnabled());
    EXPECT_FALSE(edit.actRedo->isEnabled());
    // With the field empty there is nothing left to select, so select all is off.
    EXPECT_FALSE(edit.actSelectAll->isEnabled());
    edit.actUndo->trigger();
    // Undo is the field's own undo and brings back its text.
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
}
