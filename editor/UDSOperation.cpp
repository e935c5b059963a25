/*
 * Runs code-driven commands over a site's objects with the same list filtering and undo grouping
 * as menu commands. MakeList builds List from the site, optionally filtered to a class; CanExecute
 * applies the count rules; Execute opens one undo group and runs OnExecute, then OnEachObject per
 * object wrapped in the step the ActionType asks for. Removed is the hand-off through which a
 * delete callback gives its step the object it took off the site.
 */
#include "editor/UDSOperation.h"

#include "core/Persistent.h"
#include "editor/UAction.h"
#include "editor/UDOAction.h"
#include "editor/UDrawSite.h"
#include "editor/UDrawSiteAction.h"
#include "objects/UDrawObject.h"

#include <algorithm>

void TDSOperation::MakeList(TDrawSite& site)
{
    site_ = &site;
    List.clear();
    site.CollectObjects(List, SelectedOnly);
    // The filter applies only to a class name that is registered; an unknown name filters nothing.
    // Example: two texts and an image selected, target text: with TargetClassOnly the list
    // empties, without it the two texts remain.
    if (!TargetClassName.isEmpty() && FindClass(TargetClassName.toLatin1())) {
        const bool allOfClass = std::all_of(List.begin(), List.end(),
                                            [this](TDrawObject* o) { return IsObjectOfClass(*o, TargetClassName); });
        if (TargetClassOnly && !allOfClass)
            List.clear();
        else
            std::erase_if(List, [this](TDrawObject* o) { return !IsObjectOfClass(*o, TargetClassName); });
    }
    if (OnMakeList)
        OnMakeList(*this);
}

bool TDSOperation::CanExecute(TDrawSite& site)
{
    MakeList(site);
    // A single-object command (SelectedOnly without MultiSelect) runs only when exactly one object
    // is selected.
    if (!SelectedOnly || MultiSelect)
        return !List.empty();
    return List.size() == 1;
}

void TDSOperation::Execute(TDrawSite& site)
{
    if (!OnExecute && !OnEachObject)
        return;
    if (!CanExecute(site))
        return;
    TActionList& history = TActionList::Instance();
    // All steps below fall into one undo entry captioned ActionString.
    TActionGroupScope group(history, ActionString);
    if (OnExecute)
        OnExecute(*this);
    // Copied after OnExecute, so OnExecute may still change List, and changes made by OnEachObject
    // do not disturb the loop.
    const std::vector<TDrawObject*> objects = List;
    const auto each = [&](TDrawObject* object) {
        switch (ActionType) {
        case TActionType::atNone:
            if (OnEachObject)
                OnEachObject(*this, *object);
            break;
        case TActionType::atDelete: {
            // The step is added before the callback so it records the object while it is still on
            // the site; the callback then moves the taken object into Removed for the step to own.
            auto* step = static_cast<TDODelAction*>(history.Add(std::make_unique<TDODelAction>(*object)));
            Removed.reset();
            if (OnEachObject)
                OnEachObject(*this, *object);
            if (step && Removed)
                step->Adopt(std::move(Removed));
            Removed.reset();
            break;
        }
        case TActionType::atAdd:
            // Only an object already on this site gets an add step.
            if (object->Site() == &site)
                history.Add(std::make_unique<TDOAddAction>(*object));
            if (OnEachObject)
                OnEachObject(*this, *object);
            break;
        case TActionType::atChange: {
            // Made before the callback so it holds the state prior to the change, then committed
            // with the callback's result.
            auto step = std::make_unique<TDOChangeAction>(*object);
            step->Caption = ActionString;
            if (OnEachObject)
                OnEachObject(*this, *object);
            TDOChangeAction::Commit(std::move(step), history);
            break;
        }
        }
    };
    // List runs topmost first, so FromFront goes top down and the default bottom up.
    if (FromFront) {
        for (TDrawObject* object : objects)
            each(object);
    } else {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            each(*it);
    }
}
