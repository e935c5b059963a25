/*
 * Implements the draw-site command framework: each command asks an installed resolver for its
 * current target (a focused text field or a draw site) and uses it both to set its enabled state
 * and to run. On a site, CanExecute calls MakeList, which refills List from the site's objects and
 * filters it by class; run then opens one undo group, calls ExecuteFirst once and ExecuteObject
 * for each object, recording the undo step that ActionType names. Every live command is kept in
 * one registry so UpdateAll can refresh them together. TDrawSiteAction forwards the three hooks to
 * its std::function events.
 */
#include "editor/UDrawSiteAction.h"

#include "core/Persistent.h"
#include "editor/UAction.h"
#include "editor/UDOAction.h"
#include "editor/UDrawSite.h"
#include "objects/UDrawObject.h"

#include <algorithm>

namespace {

// One resolver is shared by every command; as a function-local static it is built on first use,
// whatever the order of static initialisation.
std::function<TActionTarget()>& resolver()
{
    static std::function<TActionTarget()> r;
    return r;
}

// Holds every constructed command, in construction order; the constructor adds it and the
// destructor removes it.
std::vector<TDrawSiteActionBase*>& liveActions()
{
    static std::vector<TDrawSiteActionBase*> actions;
    return actions;
}

}  // namespace

bool IsObjectOfClass(const TDrawObject& object, const QString& className)
{
    // By name up the class chain: two classes may share a stored name (the
    // first and the final text class), and both count.
    const QByteArray wanted = className.toLatin1();
    // Walks from the object's own class through each parent, comparing names without regard to
    // case, so a base class name also matches its descendants.
    for (const TClassInfo* info = &object.ClassInfo(); info; info = info->parent) {
        if (SameNameNoCase(info->latinName, wanted))
            return true;
    }
    return false;
}

TDrawSiteActionBase::TDrawSiteActionBase(QObject* parent) : QAction(parent)
{
    liveActions().push_back(this);
    // The target is resolved when the command fires, not when it was last updated; the checked
    // flag of triggered is ignored.
    connect(this, &QAction::triggered, this, [this] { ExecuteTarget(CurrentTarget()); });
}

TDrawSiteActionBase::~TDrawSiteActionBase()
{
    std::erase(liveActions(), this);
}

void TDrawSiteActionBase::SetTargetResolver(std::function<TActionTarget()> r)
{
    resolver() = std::move(r);
}

TActionTarget TDrawSiteActionBase::CurrentTarget()
{
    // With no resolver installed the result has a null site and no text field, which HandlesTarget
    // rejects.
    return resolver() ? resolver()() : TActionTarget{};
}

void TDrawSiteActionBase::UpdateAll()
{
    const TActionTarget target = CurrentTarget();
    // Iterates a copy, so the loop is unaffected if an update adds commands to the registry or
    // removes them.
    const std::vector<TDrawSiteActionBase*> actions = liveActions();
    for (TDrawSiteActionBase* action : actions) {
        if (action->HandlesTarget(target))
            action->UpdateTarget(target);
        else
            action->setEnabled(false);
    }
}

void TDrawSiteActionBase::Update()
{
    const TActionTarget target = CurrentTarget();
    if (HandlesTarget(target))
        UpdateTarget(target);
    else
        setEnabled(false);
}

bool TDrawSiteActionBase::HandlesTarget(const TActionTarget& target) const
{
    // Base commands work only on a site, and never while a text field holds the focus.
    return !target.text && target.site;
}

void TDrawSiteActionBase::UpdateTarget(const TActionTarget& target)
{
    // CanExecute rebuilds List as a side effect, so updating also leaves List current for the
    // present selection.
    setEnabled(target.site && CanExecute(*target.site));
}

void TDrawSiteActionBase::ExecuteTarget(const TActionTarget& target)
{
    if (!HandlesTarget(target) || !target.site)
        return;
    // CanExecute runs again right before run, so List matches the site at the moment of firing
    // rather than at the last update.
    if (!CanExecute(*target.site))
        return;
    run(*target.site);
}

void TDrawSiteActionBase::MakeList(TDrawSite& site)
{
    List.clear();
    site.CollectObjects(List, SelectedOnly);
    // An empty class name, or one FindClass does not know, leaves the collected list unfiltered.
    if (TargetClassName.isEmpty() || !FindClass(TargetClassName.toLatin1()))
        return;
    const bool allOfClass = std::all_of(List.begin(), List.end(),
                                        [this](TDrawObject* o) { return IsObjectOfClass(*o, TargetClassName); });
    // Example: three selected objects, one not of the target class; with TargetClassOnly the list
    // empties and the command disables, otherwise the other two stay.
    if (TargetClassOnly && !allOfClass)
        List.clear();
    else
        std::erase_if(List, [this](TDrawObject* o) { return !IsObjectOfClass(*o, TargetClassName); });
}

bool TDrawSiteActionBase::CanExecute(TDrawSite& site)
{
    MakeList(site);
    // Unselected mode or multi-select needs at least one object; single-select needs exactly one,
    // so two selected objects disable the command.
    if (!SelectedOnly || MultiSelect)
        return !List.empty();
    return List.size() == 1;
}

void TDrawSiteActionBase::run(TDrawSite& site)
{
    TActionList& history = TActionList::Instance();
    // Every step added while this scope object lives is grouped under ActionString.
    TActionGroupScope group(history, ActionString);
    ExecuteFirst(site);
    // The list may change under the loop (a removed object): a copy.
    const std::vector<TDrawObject*> objects = List;
    const auto each = [&](TDrawObject* object) {
        switch (ActionType) {
        case TDSAUndoType::atNone:
            ExecuteObject(site, *object);
            break;
        case TDSAUndoType::atDelete: {
            auto* step = static_cast<TDODelAction*>(history.Add(std::make_unique<TDODelAction>(*object)));
            // Cleared first, so an object left over from an earlier object is never handed to this
            // object's delete step.
            Removed.reset();
            ExecuteObject(site, *object);
            // The delete step is added before ExecuteObject runs; if the command took the object
            // off the site it adopts the object, and otherwise the following reset frees whatever
            // Removed still holds.
            if (step && Removed)
                step->Adopt(std::move(Removed));
            Removed.reset();
            break;
        }
        case TDSAUndoType::atAdd:
            ExecuteObject(site, *object);
            // An add step is recorded only when, after ExecuteObject, the object sits on this
            // site.
            if (object->Site() == &site)
                history.Add(std::make_unique<TDOAddAction>(*object));
            break;
        case TDSAUndoType::atChange: {
            // The change step is built from the object before ExecuteObject runs and committed to
            // the history after it.
            auto step = std::make_unique<TDOChangeAction>(*object);
            step->Caption = ActionString;
            ExecuteObject(site, *object);
            TDOChangeAction::Commit(std::move(step), history);
            break;
        }
        case TDSAUndoType::atLayer: {
            // The layer step is built from the whole site, not the object, since stacking changes
            // the site's order of objects.
            auto step = std::make_unique<TDOLayerAction>(site);
            step->Caption = ActionString;
            ExecuteObject(site, *object);
            TDOLayerAction::Commit(std::move(step), history);
            break;
        }
        }
    };
    // List runs from the topmost down, so FromFront walks it as stored and the default walks it
    // from the bottom up.
    if (FromFront) {
        for (TDrawObject* object : objects)
            each(object);
    } else {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            each(*it);
    }
}

// ---------------------------------------------------------------------------

void TDrawSiteAction::MakeList(TDrawSite& site)
{
    // Records the site before OnMakeList, so the event can read Site() while it adjusts List.
    TDrawSiteActionBase::MakeList(site);
    site_ = &site;
    if (OnMakeList)
        OnMakeList(*this);
}

void TDrawSiteAction::ExecuteTarget(const TActionTarget& target)
{
    // With neither event set, firing does nothing, although UpdateTarget may still show the
    // command enabled.
    if (!OnExecuteFirst && !OnEachObject)
        return;
    TDrawSiteActionBase::ExecuteTarget(target);
}

void TDrawSiteAction::ExecuteFirst(TDrawSite& site)
{
    // Set again before each event, since the command may run on a different site from the one
    // MakeList last saw.
    site_ = &site;
    if (OnExecuteFirst)
        OnExecuteFirst(*this);
}

void TDrawSiteAction::ExecuteObject(TDrawSite& site, TDrawObject& object)
{
    site_ = &site;
    if (OnEachObject)
        OnEachObject(*this, object);
}
