// The history of undoable steps and the object steps over a draw site.
#include "editor/UAction.h"

#include "core/ComponentStream.h"
#include "editor/UDOAction.h"
#include "tests/editor/EditorObjects.h"

#include <gtest/gtest.h>

namespace {

// A step that writes what it does into a log.
class TLogStep : public TActionBase {
public:
    // Stores a reference to the caller's log rather than a copy, and sets Caption to the name so
    // that history captions can be compared with step names; by default a step can be undone and
    // redone but not repeated.
    TLogStep(QString name, QStringList& log, uint8_t flags = afUndo | afRedo) : name_(std::move(name)), log_(log)
    {
        Caption = name_;
        Flags = flags;
    }
    // Each entry is a verb followed by the step's name, so a test can compare the exact sequence
    // of calls the history made.
    void Undo() override { log_ << QStringLiteral("undo ") + name_; }
    void Redo() override { log_ << QStringLiteral("redo ") + name_; }
    void Repeat() override { log_ << QStringLiteral("repeat ") + name_; }

private:
    QString name_;
    // Every Undo, Redo or Repeat writes through this reference, so the log must still exist
    // whenever one of those is called.
    QStringList& log_;
};

// Each test gets a fresh history, call log and drawing site.
class UndoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterEditorObjects();
        // Every box these tests place lies inside this 1200 x 1200 size.
        site.SetLogSize(1200, 1200);
    }
    // Builds a step that logs into the fixture's log and hands ownership to the caller, usually
    // straight to Add.
    std::unique_ptr<TLogStep> step(const QString& name, uint8_t flags = TActionBase::afUndo | TActionBase::afRedo)
    {
        return std::make_unique<TLogStep>(name, log, flags);
    }
    // Lists the site's objects by name in site order, which is how the delete test sees where an
    // object went back.
    QStringList order() const
    {
        QStringList names;
        for (const TDrawObject* o : site.Objects())
            names << o->Name();
        return names;
    }
    TActionList list;
    QStringList log;
    TDrawSite site;
};

TEST_F(UndoTest, TheHistoryKeepsTenStepsAndANewStepEndsRedo)
{
    // Eleven steps go into a history that keeps ten, so the first one added must be dropped.
    for (int i = 1; i <= 11; ++i)
        list.Add(step(QStringLiteral("s%1").arg(i)));
    EXPECT_EQ(list.Count(), 10);
    int undone = 0;
    while (list.CanUndo()) {
        list.Undo();
        ++undone;
    }
    EXPECT_EQ(undone, 10);
    EXPECT_EQ(log.last(), QStringLiteral("undo s2"));  // s1 went with the eleventh step
    EXPECT_EQ(list.RedoCaption(), QStringLiteral("s2"));
    // Redoing s2 puts it back on the undo side, while s3 to s11 remain redoable.
    list.Redo();
    // Adding a step discards everything still redoable (s3 to s11), leaving s2 and the new step:
    // hence a count of 2 and no redo.
    list.Add(step(QStringLiteral("new")));
    EXPECT_FALSE(list.CanRedo());
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.UndoCaption(), QStringLiteral("new"));
}

TEST_F(UndoTest, CaptionsRepeatAndRecording)
{
    // Each case adds one step to an empty history and checks what redo then offers.
    struct Case {
        const char* name;
        bool repeatLast;
        uint8_t flags;
        bool canRedo;
        QString redoCaption;
    };
    const Case cases[] = {
        {"nothing undone, no repeat", false, TActionBase::afUndo | TActionBase::afRedo, false, QString()},
        {"nothing undone, step cannot repeat", true, TActionBase::afUndo | TActionBase::afRedo, false, QString()},
        {"repeatable last step", true, TActionBase::afUndo | TActionBase::afRepeat, true, QStringLiteral("last")},
    };
    for (const Case& c : cases) {
        TActionList history;
        // With repeat-last on, a step flagged afRepeat makes redo available as a repeat of that
        // step, under its own caption; without the flag, or without the setting, redo has nothing
        // to offer.
        history.SetRepeatLast(c.repeatLast);
        history.Add(step(QStringLiteral("last"), c.flags));
        EXPECT_EQ(history.CanRedo(), c.canRedo) << c.name;
        EXPECT_EQ(history.RedoCaption(), c.redoCaption) << c.name;
    }
    TActionList off;
    // While recording is off, Add returns nullptr and keeps nothing, so there is nothing to undo
    // afterwards.
    off.SetRecording(false);
    EXPECT_EQ(off.Add(step(QStringLiteral("dropped"))), nullptr);
    EXPECT_EQ(off.Count(), 0);
    EXPECT_FALSE(off.CanUndo());
}

TEST_F(UndoTest, GroupsUndoLastMemberFirstAndEmptyGroupsVanish)
{
    // Closing a group that was never opened throws.
    EXPECT_THROW(list.EndGroup(), Exception);
    list.BeginGroup(QStringLiteral("three"));
    list.Add(step(QStringLiteral("a")));
    // A nested group with an empty caption folds into the outer one: after both groups end, the
    // history holds a single entry captioned "three".
    list.BeginGroup(QString());
    list.Add(step(QStringLiteral("b")));
    list.EndGroup();
    list.Add(step(QStringLiteral("c")));
    list.EndGroup();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.UndoCaption(), QStringLiteral("three"));
    list.Undo();
    list.Redo();
    // Undo runs the members last first, descending into the nested group (c, b, a); redo replays
    // them in the order they were added.
    EXPECT_EQ(log, QStringList({"undo c", "undo b", "undo a", "redo a", "redo b", "redo c"}));
    // A group without members adds nothing; one member that cannot be
    // undone makes the whole group so.
    list.BeginGroup(QStringLiteral("empty"));
    // The empty group leaves the count at 1.
    list.EndGroup();
    EXPECT_EQ(list.Count(), 1);
    list.BeginGroup(QStringLiteral("mixed"));
    list.Add(step(QStringLiteral("d")));
    // Step e can only be redone, so the whole "mixed" group cannot be undone, even though d can.
    list.Add(step(QStringLiteral("e"), TActionBase::afRedo));
    list.EndGroup();
    EXPECT_FALSE(list.CanUndo());
}

TEST_F(UndoTest, ChangeStepsRecordOnlyRealChanges)
{
    TEdBox* box = static_cast<TEdBox*>(site.AddObject(MakeBox(QStringLiteral("Box"), TRect(100, 100, 300, 300))));
    // The box's streamed bytes serve as a snapshot to compare against after undo.
    const QByteArray original = WriteComponentData(*box);

    // A change step captures the object's state when it is constructed; Commit records it only if
    // the object differs from that state.
    auto same = std::make_unique<TDOChangeAction>(*box);
    box->SetAngle(0);  // unchanged
    // Setting the angle to the value it already had changes nothing, so Commit records nothing.
    TDOChangeAction::Commit(std::move(same), list);
    EXPECT_EQ(list.Count(), 0);

    auto turned = std::make_unique<TDOChangeAction>(*box);
    turned->Caption = QStringLiteral("回転");
    box->SetAngle(45);
    box->SetObjectRect(TRect(150, 120, 400, 330));
    // The angle and the rectangle both changed, so this commit adds one step.
    TDOChangeAction::Commit(std::move(turned), list);
    ASSERT_EQ(list.Count(), 1);
    const QByteArray changed = WriteComponentData(*box);
    // Undo restores the streamed state byte for byte and also leaves the box selected.
    list.Undo();
    EXPECT_EQ(WriteComponentData(*box), original);
    EXPECT_TRUE(box->Selected());
    list.Redo();
    EXPECT_EQ(WriteComponentData(*box), changed);

    // A forced step records without a change; an object off its site not.
    auto forced = std::make_unique<TDOChangeAction>(*box);
    // Forced records a step even though nothing changed since the last commit, bringing the count
    // to 2.
    forced->Forced = true;
    TDOChangeAction::Commit(std::move(forced), list);
    EXPECT_EQ(list.Count(), 2);
    auto gone = std::make_unique<TDOChangeAction>(*box);
    box->SetAngle(90);
    // The box leaves the site, but `removed` keeps it alive, so Commit can still examine it;
    // because it is no longer on the site, the changed angle is not recorded.
    const std::unique_ptr<TDrawObject> removed = site.RemoveObject(box);
    TDOChangeAction::Commit(std::move(gone), list);
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(UndoTest, AStepWhoseObjectWentDoesNothing)
{
    auto owned = MakeBox(QStringLiteral("Box"), TRect(100, 100, 300, 300));
    TEdBox* box = static_cast<TEdBox*>(site.AddObject(std::move(owned)));
    auto change = std::make_unique<TDOChangeAction>(*box);
    box->SetAngle(10);
    TDOChangeAction::Commit(std::move(change), list);
    // The change is committed and then the site is emptied, so undo and redo run for an object
    // that is no longer on the site.
    site.ClearObjects();
    list.Undo();
    list.Redo();
    // Neither undo nor redo puts anything back on the site.
    EXPECT_TRUE(site.Objects().empty());
}

TEST_F(UndoTest, DeletingThenUndoingRestoresPlaceAndSelection)
{
    for (const char* name : {"A", "B", "C", "D"})
        site.AddObject(MakeBox(QString::fromLatin1(name), TRect(100, 100, 300, 300)));
    // All four boxes share one rectangle, so only their order distinguishes them; B sits at index
    // 1.
    TDrawObject* b = site.Objects()[1];
    // The step is built while B is still on the site and is added to the history before the
    // removal.
    auto step = std::make_unique<TDODelAction>(*b);
    // Add returns the step it now holds, which lets the test reach it after handing over
    // ownership.
    TDODelAction* kept = static_cast<TDODelAction*>(list.Add(std::move(step)));
    ASSERT_TRUE(kept);
    // Adopt takes ownership of the object the site gave up; after that the step reports itself
    // detached.
    kept->Adopt(site.RemoveObject(b));
    EXPECT_EQ(order(), QStringList({"A", "C", "D"}));
    EXPECT_TRUE(kept->Detached());
    // Undo puts B back at its old index 1 and selects it.
    list.Undo();
    EXPECT_EQ(order(), QStringList({"A", "B", "C", "D"}));
    EXPECT_TRUE(b->Selected());
    list.Redo();
    EXPECT_EQ(order(), QStringList({"A", "C", "D"}));
    list.Clear();  // frees B, which the step owned
    EXPECT_EQ(site.IndexOf(b), -1);
}

TEST_F(UndoTest, ADeleteStepOwnsNothingBeforeItsObjectLeftTheSite)
{
    TDrawObject* box = site.AddObject(MakeBox(QStringLiteral("Box"), TRect(100, 100, 300, 300)));
    {
        // The removal failed (the command raised first): the step goes and
        // the object stays, owned by the site alone.
        TDODelAction step(*box);
        // A step that never adopted its object already reports itself detached; when it is
        // destroyed here, the box must stay on the site.
        EXPECT_TRUE(step.Detached());
    }
    ASSERT_EQ(site.IndexOf(box), 0);
    EXPECT_EQ(box->Name(), QStringLiteral("Box"));
    // Adopting anything but its own object is refused.
    TDODelAction step(*box);
    // The other box is not the step's own object, so the adoption is refused and the step's box
    // keeps its place at index 0.
    step.Adopt(MakeBox(QStringLiteral("Other"), TRect()));
    EXPECT_EQ(site.IndexOf(box), 0);
}

TEST_F(UndoTest, AddingIsUndoneByTakingTheObjectOff)
{
    TDrawObject* box = site.AddObject(MakeBox(QStringLiteral("Box"), TRect(100, 100, 300, 300)));
    // An add step is made for an object that is already on the site.
    auto step = std::make_unique<TDOAddAction>(*box);
    step->Caption = QStringLiteral("追加");
    list.Add(std::move(step));
    // Undoing an add takes the object off the site; redoing it puts the same object back at index
    // 0, selected.
    list.Undo();
    EXPECT_TRUE(site.Objects().empty());
    list.Redo();
    EXPECT_EQ(site.IndexOf(box), 0);
    EXPECT_TRUE(box->Selected());
}

}  // namespace
