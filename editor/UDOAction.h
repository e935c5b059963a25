#pragma once

#include "canvas/UBroadcaster.h"
#include "editor/UAction.h"

#include <memory>
#include <vector>

class TDrawObject;
class TDrawSite;
struct TSiteToken;

// Undo steps over the objects of a draw site. Each can be undone and redone;
// a step whose object or site has gone meanwhile does nothing for it.

// A copy of an object through the component stream, Name included.
std::unique_ptr<TDrawObject> CopyObject(const TDrawObject& object);

// One object's change: a copy from before and one from after.
class TDOChangeAction : public TActionBase {
public:
    // The copy from before is made now.
    explicit TDOChangeAction(TDrawObject& object);
    ~TDOChangeAction() override;

    // Recorded even when the object announced no change.
    bool Forced = false;

    // Records the step when the object is still on a site and changed (or
    // the step is forced), taking the state from after; otherwise the step
    // is dropped.
    static void Commit(std::unique_ptr<TDOChangeAction> step, TActionList& list = TActionList::Instance());

    void Undo() override;
    void Redo() override;

    TDrawObject* Object() const { return object_; }
    bool Changed() const { return modified_; }

private:
    void notified(const void* sender, const QUuid& id);
    void apply(TDrawObject* from);

    TDrawObject* object_;
    std::unique_ptr<TDrawObject> before_;
    std::unique_ptr<TDrawObject> after_;
    bool modified_ = false;
    TListener listener_;
};

// Adding or removing an object: the step holds the object itself and the
// stacking order of the site when it was made. While the object is off the
// site the step owns it.
class TDOAddDelAction : public TActionBase {
public:
    ~TDOAddDelAction() override;

    TDrawObject* Object() const { return object_; }
    bool Detached() const { return detached_; }
    // Takes the object once it has been removed from its site. Until then
    // the site owns it: a removal that failed must not leave two owners.
    void Adopt(std::unique_ptr<TDrawObject> removed);

protected:
    TDOAddDelAction(TDrawObject& object, bool detached);
    // Takes the object off the site (after it announced its change).
    void detach();
    // Puts it back, selected, where it was in the stacking order.
    void attach();

private:
    void notified(const void* sender, const QUuid& id);

    TDrawObject* object_;
    std::unique_ptr<TDrawObject> owned_;
    std::shared_ptr<TSiteToken> site_;
    std::vector<TDrawObject*> order_;
    // Where the object stood in that order.
    size_t place_ = 0;
    bool detached_;
    TListener listener_;
};

class TDOAddAction : public TDOAddDelAction {
public:
    // The object is on its site.
    explicit TDOAddAction(TDrawObject& object) : TDOAddDelAction(object, false) {}
    void Undo() override { detach(); }
    void Redo() override { attach(); }
};

class TDODelAction : public TDOAddDelAction {
public:
    // The object is still on its site; the command removes it next and
    // hands it over with Adopt.
    explicit TDODelAction(TDrawObject& object) : TDOAddDelAction(object, true) {}
    void Undo() override { attach(); }
    void Redo() override { detach(); }
};

// A change of the stacking order.
class TDOLayerAction : public TActionBase {
public:
    explicit TDOLayerAction(TDrawSite& site);
    ~TDOLayerAction() override;

    // Takes the order after and the selection, and records the step.
    static void Commit(std::unique_ptr<TDOLayerAction> step, TActionList& list = TActionList::Instance());

    void Undo() override;
    void Redo() override;

private:
    void restore(const std::vector<TDrawObject*>& order);

    std::shared_ptr<TSiteToken> site_;
    std::vector<TDrawObject*> before_;
    std::vector<TDrawObject*> after_;
    std::vector<TDrawObject*> selected_;
};

// Restores a stacking order saved from the topmost object down: each
// object still on the site is sent to the back of its layer band in turn.
void RestoreStackingOrder(TDrawSite& site, const std::vector<TDrawObject*>& order);
