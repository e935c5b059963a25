/*
 * Keeps the undo history: a vector of steps, with index_ marking the step the next undo reverts,
 * plus a chain of open groups linked through Outer. While a group is open, Add feeds steps into
 * it; EndGroup then records the group as one step in the enclosing group or the history. Redo
 * re-applies the step after index_. At the end of the history, when repeating is on, it repeats
 * the last step instead. Each change to the history calls OnChange.
 */
#include "editor/UAction.h"

#include "core/Exception.h"

void TActionGroup::Add(std::unique_ptr<TActionBase> step)
{
    if (!step)
        return;
    // The first member sets the flags and later ones narrow them: afUndo|afRedo (3) with
    // afUndo|afRepeat (5) leaves afUndo (1).
    Flags = members_.empty() ? step->Flags : uint8_t(Flags & step->Flags);
    if (Caption.isEmpty())
        Caption = step->Caption;
    members_.push_back(std::move(step));
}

void TActionGroup::Repeat()
{
    for (const auto& member : members_)
        member->Repeat();
}

void TActionGroup::Redo()
{
    for (const auto& member : members_)
        member->Redo();
}

void TActionGroup::Undo()
{
    for (auto it = members_.rbegin(); it != members_.rend(); ++it)
        (*it)->Undo();
}

// ---------------------------------------------------------------------------

TActionList& TActionList::Instance()
{
    static TActionList list;
    return list;
}

TActionList::~TActionList()
{
    clearGroups();
}

void TActionList::clearGroups()
{
    // Only groups still open are freed here; closed ones belong to the history or to their
    // enclosing group.
    while (openGroup_) {
        std::unique_ptr<TActionGroup> group(openGroup_);
        openGroup_ = group->Outer;
    }
}

TActionBase* TActionList::Add(std::unique_ptr<TActionBase> step)
{
    if (!step || !recording_)
        return nullptr;
    TActionBase* kept = step.get();
    if (openGroup_) {
        openGroup_->Add(std::move(step));
        return kept;
    }
    // Everything after the current step could have been redone: it goes.
    steps_.erase(steps_.begin() + std::min<std::ptrdiff_t>(index_ + 1, std::ptrdiff_t(steps_.size())), steps_.end());
    steps_.push_back(std::move(step));
    index_ = int(steps_.size()) - 1;
    // Each dropped oldest step shifts index_ down by one. A Limit of 0 or less drops the new step
    // too, leaving index_ at -1 and returning nullptr.
    while (int(steps_.size()) > std::max(Limit, 0) && !steps_.empty()) {
        steps_.erase(steps_.begin());
        --index_;
    }
    changed();
    return index_ >= 0 ? kept : nullptr;
}

void TActionList::BeginGroup(const QString& caption)
{
    auto* group = new TActionGroup(caption);
    group->Outer = openGroup_;
    openGroup_ = group;
}

void TActionList::EndGroup()
{
    if (!openGroup_)
        throw Exception(QStringLiteral("group level is invalid"));
    std::unique_ptr<TActionGroup> group(openGroup_);
    openGroup_ = group->Outer;
    // The closed group no longer refers to an enclosing group, which may be freed before it.
    group->Outer = nullptr;
    if (!group->IsEmpty())
        Add(std::move(group));
}

bool TActionList::CanUndo() const
{
    return index_ >= 0 && index_ < Count() && (steps_[size_t(index_)]->Flags & TActionBase::afUndo);
}

bool TActionList::CanRedo() const
{
    if (index_ + 1 >= 0 && index_ + 1 < Count())
        return steps_[size_t(index_ + 1)]->Flags & TActionBase::afRedo;
    // Past the last step, redo means repeating that step, and only when repeating is on and that
    // step allows it.
    return repeatLast_ && Count() > 0 && index_ == Count() - 1 &&
           (steps_[size_t(index_)]->Flags & TActionBase::afRepeat);
}

void TActionList::Undo()
{
    if (!CanUndo())
        return;
    steps_[size_t(index_)]->Undo();
    --index_;
    changed();
}

void TActionList::Redo()
{
    if (!CanRedo())
        return;
    if (index_ + 1 < Count()) {
        steps_[size_t(index_ + 1)]->Redo();
        ++index_;
    } else {
        // Repeating leaves index_ where it is, so the last step can be repeated again and again.
        steps_[size_t(index_)]->Repeat();
    }
    changed();
}

QString TActionList::UndoCaption() const
{
    return index_ >= 0 && index_ < Count() ? steps_[size_t(index_)]->Caption : QString();
}

QString TActionList::RedoCaption() const
{
    if (index_ + 1 >= 0 && index_ + 1 < Count())
        return steps_[size_t(index_ + 1)]->Caption;
    // Here CanRedo can only be true through repeating, so the caption is the last step's.
    return CanRedo() ? steps_[size_t(index_)]->Caption : QString();
}

void TActionList::Clear()
{
    index_ = 0;
    steps_.clear();
    changed();
}

void TActionList::SetRepeatLast(bool on)
{
    repeatLast_ = on;
    changed();
}

void TActionList::SetRecording(bool on)
{
    recording_ = on;
}

void TActionList::changed()
{
    if (OnChange)
        OnChange();
}

// ---------------------------------------------------------------------------

TActionGroupScope::TActionGroupScope(TActionList& list, const QString& caption)
    : list_(list), open_(!caption.isEmpty())
{
    // With an empty caption no group is opened and the destructor does nothing, so steps go to
    // whatever group is already open.
    if (open_)
        list_.BeginGroup(caption);
}

TActionGroupScope::~TActionGroupScope()
{
    if (open_)
        list_.EndGroup();
}
