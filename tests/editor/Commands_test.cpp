// The editing commands over a draw site: which objects they take, what they
// do and what they record.
#include "editor/UStandardDSA.h"

#include "editor/UAction.h"
#include "core/ComponentStream.h"
#include "editor/UDOClipboard.h"
#include "editor/UDSOperation.h"
#include "tests/editor/EditorObjects.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Each test works on one 1200 by 1200 site.
class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterEditorObjects();
        // The history is one shared instance, cleared on both ends so counts start at zero.
        TActionList::Instance().Clear();
        TActionList::Instance().SetRepeatLast(false);
        site.SetLogSize(1200, 1200);
        // Every action acts on this site, whatever would otherwise be active.
        TDrawSiteActionBase::SetTargetResolver([this] { return TActionTarget{&site, nullptr}; });
    }
    void TearDown() override
    {
        // Reset so later tests do not reach a site that no longer exists.
        TDrawSiteActionBase::SetTargetResolver(nullptr);
        TActionList::Instance().Clear();
    }
    // The site owns the box; the returned pointer is for adjusting it.
    TEdBox* add(const QString& name, const TRect& r)
    {
        return static_cast<TEdBox*>(site.AddObject(MakeBox(name, r)));
    }
    // Object names in the site's stacking order, the first at the back.
    QStringList order() const
    {
        QStringList names;
        for (const TDrawObject* o : site.Objects())
            names << o->Name();
        return names;
    }
    TActionList& history() { return TActionList::Instance(); }
    TDrawSite site;
    QObject owner;
    // The standard actions, parented to owner.
    TStandardActions actions{&owner};
};

TEST_F(CommandsTest, LockingAMixedSelectionChangesOnlyTheMovableObject)
{
    TEdBox* movable = add(QStringLiteral("Movable"), TRect(0, 0, 100, 100));
    TEdBox* locked = add(QStringLiteral("Locked"), TRect(200, 0, 300, 100));
    locked->SetMovable(false);
    movable->SetSelected(true);
    locked->SetSelected(true);
    // Enabled because one selected object can still be locked.
    actions.actLock->Update();
    EXPECT_TRUE(actions.actLock->isEnabled());
    actions.actLock->trigger();
    EXPECT_FALSE(movable->Movable());
    // One history step: a group holding only the change of the movable box.
    ASSERT_EQ(history().Count(), 1);
    const auto* group = dynamic_cast<const TActionGroup*>(history().Step(0));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->Caption, QStringLiteral("オブジェクト固定"));
    EXPECT_EQ(group->Count(), 1);
    actions.actLock->Update();
    EXPECT_FALSE(actions.actLock->isEnabled());  // nothing movable left
    actions.actUndo->Update();
    EXPECT_EQ(actions.actUndo->text(), QStringLiteral("オブジェクト固定の取り消し(&U)"));
    // Undo frees the box that was locked here and leaves the already fixed one fixed.
    actions.actUndo->trigger();
    EXPECT_TRUE(movable->Movable());
    EXPECT_FALSE(locked->Movable());
}

TEST_F(CommandsTest, WhichCommandsAreEnabled)
{
    TEdBox* a = add(QStringLiteral("A"), TRect(0, 0, 100, 100));
    TEdBox* b = add(QStringLiteral("B"), TRect(200, 0, 300, 100));
    struct Case {
        const char* name;
        TDrawSiteActionBase* action;
        bool oneSelected;
        bool twoSelected;
    };
    // Enabled with one and with two selected boxes; a new box writes horizontally and prints, so
    // only the switches to vertical writing and to not printing apply.
    const Case cases[] = {
        {"properties need exactly one", actions.actEditProperty, true, false},
        {"copy", actions.actCopy, true, true},
        {"vertical writing of horizontal ones", actions.actVertText, true, true},
        {"horizontal writing of vertical ones", actions.actHorzText, false, false},
        {"turning", actions.actRotate90, true, true},
        {"print switch on", actions.actDoPrint, false, false},
        {"print switch off", actions.actDontPrint, true, true},
        {"undo with an empty history", actions.actUndo, false, false},
        {"redo with an empty history", actions.actRedo, false, false},
    };
    for (const Case& c : cases) {
        site.SetAllSelected(false);
        a->SetSelected(true);
        c.action->Update();
        EXPECT_EQ(c.action->isEnabled(), c.oneSelected) << c.name << " (one)";
        b->SetSelected(true);
        c.action->Update();
        EXPECT_EQ(c.action->isEnabled(), c.twoSelected) << c.name << " (two)";
    }
    // With nothing to redo the caption names no step.
    EXPECT_EQ(actions.actRedo->text(), QStringLiteral("やり直し(&R)"));
    // Nothing selected: only what takes all objects.
    site.SetAllSelected(false);
    // UpdateAll refreshes every action at once.
    TDrawSiteActionBase::UpdateAll();
    EXPECT_FALSE(actions.actCopy->isEnabled());
    EXPECT_TRUE(actions.actSelectAll->isEnabled());
}

TEST_F(CommandsTest, SendingThreeToTheBackKeepsThemInOrderAndUndoPutsThemBack)
{
    for (const char* name : {"X", "A", "Y", "B", "C"})
        add(QString::fromLatin1(name), TRect(0, 0, 100, 100));
    // Selects A, B and C, which sit between X and Y.
    for (const char* name : {"A", "B", "C"})
        site.Objects()[size_t(order().indexOf(QString::fromLatin1(name)))]->SetSelected(true);
    actions.actSendToBack->trigger();
    // Sent to the back together, keeping their order among themselves, in one step.
    EXPECT_EQ(order(), QStringList({"A", "B", "C", "X", "Y"}));
    ASSERT_EQ(history().Count(), 1);
    EXPECT_EQ(history().UndoCaption(), QStringLiteral("最背面"));
    actions.actUndo->trigger();
    EXPECT_EQ(order(), QStringList({"X", "A", "Y", "B", "C"}));
    actions.actRedo->trigger();
    EXPECT_EQ(order(), QStringList({"A", "B", "C", "X", "Y"}));
    // They stay selected after redo, so bring to front moves the same three to the top.
    actions.actBringToFront->trigger();
    EXPECT_EQ(order(), QStringList({"X", "Y", "A", "B", "C"}));
}

TEST_F(CommandsTest, CutAndPasteKeepNamesOrderAndTheSiteInOneStepEach)
{
    add(QStringLiteral("Under"), TRect(100, 100, 400, 400));
    TEdBox* over = add(QStringLiteral("Over"), TRect(200, 200, 500, 500));
    over->SetAngle(30);
    add(QStringLiteral("Other"), TRect(800, 800, 900, 900));
    // Selects Under, the first added, and Over.
    site.Objects()[0]->SetSelected(true);
    over->SetSelected(true);
    actions.actCut->trigger();
    // Cut takes both in one step and leaves objects on the clipboard.
    EXPECT_EQ(order(), QStringList({"Other"}));
    EXPECT_TRUE(DOClipboard::HasObjects());
    actions.actPaste->Update();
    EXPECT_TRUE(actions.actPaste->isEnabled());
    actions.actPaste->trigger();
    // Paste puts them back on top under their names and in their order, with Over still turned 30,
    // and selects them.
    EXPECT_EQ(order(), QStringList({"Other", "Under", "Over"}));
    EXPECT_EQ(static_cast<TEdBox*>(site.Objects()[2])->GetAngle(), 30);
    EXPECT_EQ(site.CollectObjects(true).size(), 2u);
    // One step for the cut and one for the paste.
    EXPECT_EQ(history().Count(), 2);
    actions.actUndo->trigger();  // the paste
    EXPECT_EQ(order(), QStringList({"Other"}));
    actions.actUndo->trigger();  // the cut
    EXPECT_EQ(order(), QStringList({"Under", "Over", "Other"}));
    // Clear deletes the selection, which after the undo is Under and Over again.
    actions.actClear->trigger();
    EXPECT_EQ(order(), QStringList({"Other"}));
}

TEST_F(CommandsTest, PastedObjectsLandOnThePage)
{
    // A box near the limits of the int range.
    auto far = MakeBox(QStringLiteral("Far"), TRect(2147483000, -2147483600, 2147483600, -2147483000));
    DOClipboard::CopyToClipboard({far.get()});
    actions.actPaste->trigger();
    ASSERT_EQ(site.Objects().size(), 1u);
    const QPoint centre = site.Objects()[0]->GetBounds().Center();
    // The pasted box is moved so its centre lies inside the page shrunk by 9 on each side.
    EXPECT_TRUE(site.GetLogRect().Inflated(-9, -9).Contains(centre));
}

TEST_F(CommandsTest, PasteIsEnabledByTypesAndABadPayloadChangesNothing)
{
    add(QStringLiteral("Kept"), TRect(0, 0, 100, 100));
    // A count far beyond the bytes: enabling must not read it.
    QByteArray payload(4, Qt::Uninitialized);
    qToLittleEndian<qint32>(1000000, payload.data());
    auto* data = new QMimeData;
    data->setData(DOClipboard::MimeType(QString::fromLatin1(DOClipboard::kDefaultFormat)), payload);
    QGuiApplication::clipboard()->setMimeData(data);
    actions.actPaste->Update();
    // Update looks at the format only, so paste is enabled.
    EXPECT_TRUE(actions.actPaste->isEnabled());
    // Executing reads the count and fails; the site and the history stay unchanged.
    EXPECT_THROW(actions.actPaste->ExecuteTarget(TActionTarget{&site, nullptr}), Exception);
    EXPECT_EQ(order(), QStringList({"Kept"}));
    EXPECT_EQ(history().Count(), 0);
    // A payload with a component that is not an object pastes the rest.
    auto box = MakeBox(QStringLiteral("Box"), TRect(10, 10, 50, 50));
    TEdNote note;
    note.SetName(QStringLiteral("Note"));
    // A count of 2, then a note component that is not a draw object, then a box.
    QByteArray mixed(4, Qt::Uninitialized);
    qToLittleEndian<qint32>(2, mixed.data());
    mixed += WriteComponentData(note) + WriteComponentData(*box);
    // Only the box comes out of the payload.
    EXPECT_EQ(DOClipboard::ReadPayload(mixed).size(), 1u);
}

// Turns clipboard text into an object, as the text kind will.
class TTextPasteDesigner : public TDODesigner {
public:
    std::unique_ptr<TComponent> CreateByClassName(const QString& name) override
    {
        // Any other class name gets nullptr.
        if (name != QLatin1String("TLOTextPaste"))
            return nullptr;
        auto box = MakeBox(QStringLiteral("Pasted"), TRect(0, 0, 200, 100));
        return box;
    }
};

TEST_F(CommandsTest, PastingTextCreatesATextObjectThroughTheDesigners)
{
    TDODesigner* designer = TDODesignerList::Instance().Register(std::make_unique<TTextPasteDesigner>());
    // The preparation hook fills the new object's hint from the clipboard text.
    TLOCreator::SetPreparation(QStringLiteral("TLOTextPaste"), [](TDrawObject& object, IDrawSiteHost&) {
        object.SetHint(QGuiApplication::clipboard()->text());
    });
    QGuiApplication::clipboard()->setText(QStringLiteral("ラベルの文字"));
    actions.actPaste->Update();
    // Plain clipboard text alone enables paste.
    EXPECT_TRUE(actions.actPaste->isEnabled());
    actions.actPaste->trigger();
    ASSERT_EQ(site.Objects().size(), 1u);
    TDrawObject* pasted = site.Objects()[0];
    EXPECT_EQ(pasted->Hint(), QStringLiteral("ラベルの文字"));
    // The pasted object is left selected.
    EXPECT_TRUE(pasted->Selected());
    EXPECT_EQ(pasted->Cursor(), -21);
    // Placed where the user looks: the centre of the page here.
    EXPECT_EQ(pasted->GetBounds().Center(), site.VisibleCentre());
    EXPECT_EQ(history().UndoCaption(), QStringLiteral("追加"));
    // Both global registrations are undone so later tests see no text paste.
    TLOCreator::SetPreparation(QStringLiteral("TLOTextPaste"), nullptr);
    TDODesignerList::Instance().Unregister(designer);
}

TEST_F(CommandsTest, TurningWritingAndPrintSwitchesAreUndoneTogether)
{
    TEdBox* a = add(QStringLiteral("A"), TRect(0, 0, 100, 100));
    TEdBox* b = add(QStringLiteral("B"), TRect(200, 0, 300, 100));
    a->SetAngle(300);
    b->SetAngle(2147483647);  // any stored value
    site.SetAllSelected(true);
    actions.actRotate90->trigger();
    // 300 + 90 = 390 wraps to 30.
    EXPECT_EQ(a->GetAngle(), 30);
    // Computed in 64 bits: 2147483647 mod 360 is 127, plus 90 gives 217.
    EXPECT_EQ(b->GetAngle(), int((int64_t(2147483647) + 90) % 360));
    actions.actVertText->trigger();
    actions.actDontPrint->trigger();
    EXPECT_TRUE(a->GetVertical());
    EXPECT_TRUE(b->DontPrint());
    // Turning, vertical writing and the print switch are one step each.
    EXPECT_EQ(history().Count(), 3);
    for (int i = 0; i < 3; ++i)
        actions.actUndo->trigger();
    // Three undos restore the angle, the writing direction and printing.
    EXPECT_EQ(a->GetAngle(), 300);
    EXPECT_FALSE(a->GetVertical());
    EXPECT_FALSE(b->DontPrint());
}

TEST_F(CommandsTest, OperationsFollowTheSameRules)
{
    TEdBox* a = add(QStringLiteral("A"), TRect(0, 0, 100, 100));
    add(QStringLiteral("B"), TRect(200, 0, 300, 100));
    a->SetSelected(true);
    TDSOperation colour;
    colour.ActionType = TDSOperation::TActionType::atChange;
    colour.ActionString = QStringLiteral("色の変更");
    colour.Execute(site);  // nothing to do it with: nothing happens
    EXPECT_EQ(history().Count(), 0);
    // With a callback each selected object, here only A, is changed and the step takes
    // ActionString as its caption.
    colour.OnEachObject = [](TDSOperation&, TDrawObject& o) { static_cast<TEdBox&>(o).SetColorValue(0x0000FF); };
    colour.Execute(site);
    EXPECT_EQ(a->ColorValue(), 0x0000FF);
    EXPECT_EQ(history().UndoCaption(), QStringLiteral("色の変更"));
    TDSOperation remove;
    remove.ActionType = TDSOperation::TActionType::atDelete;
    remove.ActionString = QStringLiteral("削除");
    // The callback reports the removal through Removed.
    remove.OnEachObject = [](TDSOperation& op, TDrawObject& o) { op.Removed = op.Site()->RemoveObject(&o); };
    remove.Execute(site);
    EXPECT_EQ(order(), QStringList({"B"}));
    // Undo puts A back in front of B, its old place.
    history().Undo();
    EXPECT_EQ(order(), QStringList({"A", "B"}));
}

}  // namespace
