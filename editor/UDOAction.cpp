/*
 * Implements the undo steps for the objects on a draw site. A change step keeps two stream copies
 * of one object and assigns one of them back. An add or delete step moves ownership of the object
 * between the site and the step, and puts it back at its saved stacking place; a layer step
 * replays a saved order. Each step listens to its object, so the object's destruction clears the
 * step's pointer. Each reaches its site through a shared token whose site pointer is checked
 * before use.
 */
#include "editor/UDOAction.h"

#include "core/ComponentStream.h"
#include "editor/UDrawSite.h"
#include "objects/UDOReader.h"
#include "objects/UDrawObject.h"

#include <algorithm>

std::unique_ptr<TDrawObject> CopyObject(const TDrawObject& object)
{
    const QByteArray bytes = WriteComponentData(object);
    std::unique_ptr<TComponent> read = DOReader::ReadObject(bytes);
    auto* copy = dynamic_cast<TDrawObject*>(read.get());
    if (!copy)
        throw EReadError(StreamMessages::InvalidFormat());
    // Ownership passes from read to result only after the cast succeeded; on a failed cast read
    // still frees the object.
    read.release();
    std::unique_ptr<TDrawObject> result(copy);
    // The copy gets the original's Name after it is read.
    result->SetName(object.Name());
    return result;
}

// ---------------------------------------------------------------- change

TDOChangeAction::TDOChangeAction(TDrawObject& object)
    : object_(&object),
      before_(CopyObject(object)),
      after_(CopyObject(object)),
      listener_([this](const void* sender, const QUuid& id) { notified(sender, id); })
{
    // after_ is only a placeholder until Commit replaces it with the state after the change.
    Flags = afUndo | afRedo;
    object.Notifier().AddListener(&listener_);
}

TDOChangeAction::~TDOChangeAction() = default;

void TDOChangeAction::notified(const void* sender, const QUuid& id)
{
    if (sender != object_)
        return;
    // Once the object is being destroyed the pointer is cleared, so Commit drops the step and Undo
    // and Redo do nothing.
    if (id == Notification::GUID_SourceDestroying)
        object_ = nullptr;
    else if (id == Notification::GUID_Modified)
        modified_ = true;
}

void TDOChangeAction::Commit(std::unique_ptr<TDOChangeAction> step, TActionList& list)
{
    // Dropped when the object is gone, is off its site, or neither changed nor was forced.
    if (!step || !step->object_ || !step->object_->Site() || !(step->Forced || step->modified_))
        return;
    step->after_ = CopyObject(*step->object_);
    list.Add(std::move(step));
}

void TDOChangeAction::apply(TDrawObject* from)
{
    if (!object_ || !from)
        return;
    // Copying stays true only while Assign runs, and is reset before an exception is passed on.
    object_->Copying = true;
    try {
        object_->Assign(*from);
    } catch (...) {
        object_->Copying = false;
        throw;
    }
    object_->Copying = false;
    object_->SetSelected(true);
}

void TDOChangeAction::Undo()
{
    apply(before_.get());
}

void TDOChangeAction::Redo()
{
    apply(after_.get());
}

// ---------------------------------------------------------------- add and delete

TDOAddDelAction::TDOAddDelAction(TDrawObject& object, bool detached)
    : object_(&object),
      detached_(detached),
      listener_([this](const void* sender, const QUuid& id) { notified(sender, id); })
{
    Flags = afUndo | afRedo;
    if (auto* site = dynamic_cast<TDrawSite*>(object.Site())) {
        site_ = site->Token();
        order_ = site->CollectObjects(false);
        // The object's index in the saved order, or the order's size when it is not found; with no
        // draw site, place_ is 0 and the order is empty.
        place_ = size_t(std::find(order_.begin(), order_.end(), &object) - order_.begin());
    }
    object.Notifier().AddListener(&listener_);
}

TDOAddDelAction::~TDOAddDelAction()
{
    // Freeing an object this step owns tells the listener, which forgets it.
    owned_.reset();
}

void TDOAddDelAction::notified(const void* sender, const QUuid& id)
{
    if (sender == object_ && id == Notification::GUID_SourceDestroying)
        object_ = nullptr;
}

void TDOAddDelAction::Adopt(std::unique_ptr<TDrawObject> removed)
{
    if (removed && removed.get() == object_)
        owned_ = std::move(removed);
}

void TDOAddDelAction::detach()
{
    TDrawSite* site = site_ ? site_->site : nullptr;
    if (!object_ || !site || object_->Site() != site)
        return;
    // The change is announced while the object is still on the site.
    object_->Changed();
    std::unique_ptr<TDrawObject> removed = site->RemoveObject(object_);
    // When the site keeps the object, ownership stays there and detached_ is unchanged.
    if (!removed)
        return;
    owned_ = std::move(removed);
    detached_ = true;
}

void TDOAddDelAction::attach()
{
    TDrawSite* site = site_ ? site_->site : nullptr;
    if (!object_ || !site || !owned_)
        return;
    site->AddObject(std::move(owned_));
    object_->SetSelected(true);
    detached_ = false;
    // Steps are undone in reverse and redone in order, so everything else
    // stands as the saved order has it: putting the object back beside its
    // nearest neighbour from then restores that order. Only when the
    // neighbour lies in another band is the whole order restored.
    TDrawObject* neighbour = nullptr;
    bool below = true;
    // The order runs from the topmost down, so indexes below place_ hold objects above it. With
    // order [A,B,X,C] and place_ 2, B is tried, then A; if both are gone, C is used and X goes
    // above it.
    for (size_t i = place_; i-- > 0;) {
        if (site->Contains(order_[i])) {
            neighbour = order_[i];
            break;
        }
    }
    if (!neighbour) {
        below = false;
        for (size_t i = place_ + 1; i < order_.size(); ++i) {
            if (site->Contains(order_[i])) {
                neighbour = order_[i];
                break;
            }
        }
    }
    // When MoveNextTo fails, every object still on the site is restacked from the saved order.
    if (neighbour && !site->MoveNextTo(object_, neighbour, below))
        RestoreStackingOrder(*site, order_);
}

// ---------------------------------------------------------------- layers

TDOLayerAction::TDOLayerAction(TDrawSite& site) : site_(site.Token()), before_(site.CollectObjects(false))
{
    Flags = afUndo | afRedo;
}

TDOLayerAction::~TDOLayerAction() = default;

void TDOLayerAction::Commit(std::unique_ptr<TDOLayerAction> step, TActionList& list)
{
    TDrawSite* site = step && step->site_ ? step->site_->site : nullptr;
    if (!site)
        return;
    step->after_ = site->CollectObjects(false);
    // The selection at commit time is reselected after either undo or redo.
    step->selected_ = site->CollectObjects(true);
    list.Add(std::move(step));
}

void TDOLayerAction::restore(const std::vector<TDrawObject*>& order)
{
    TDrawSite* site = site_ ? site_->site : nullptr;
    if (!site)
        return;
    RestoreStackingOrder(*site, order);
    // Only objects still on the site are reselected.
    for (TDrawObject* object : selected_) {
        if (site->IndexOf(object) >= 0)
            object->SetSelected(true);
    }
}

void TDOLayerAction::Undo()
{
    restore(before_);
}

void TDOLayerAction::Redo()
{
    restore(after_);
}

void RestoreStackingOrder(TDrawSite& site, const std::vector<TDrawObject*>& order)
{
    // Objects that left the site since the order was saved are passed over:
    // they are looked up among the site's objects, never touched.
    for (TDrawObject* object : order) {
        // Each object is sent under the ones before it: for [A,B,C], A goes back, then B under A,
        // then C under B, leaving A on top and C at the bottom.
        if (site.IndexOf(object) >= 0)
            site.SendToBack(object);
    }
}
