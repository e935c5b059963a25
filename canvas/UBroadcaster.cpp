#include "canvas/UBroadcaster.h"

#include <QtGlobal>

TBroadcaster::~TBroadcaster()
{
    Broadcast(owner_, Notification::GUID_SourceDestroying);
    while (!listeners_.isEmpty()) {
        const qsizetype before = listeners_.size();
        RemoveListener(listeners_.back());
        // A listener that re-adds itself while being detached would keep us
        // here forever; destructors cannot throw, so stop instead.
        if (listeners_.size() >= before) {
            qCritical("fall into infinity loop.");
            break;
        }
    }
}

void TBroadcaster::AddListener(IListener* listener)
{
    if (!listener || listeners_.contains(listener))
        return;
    listeners_.append(listener);
    listener->SourceAdded(this);
}

void TBroadcaster::RemoveListener(IListener* listener)
{
    if (listeners_.removeOne(listener))
        listener->SourceRemoved(this);
}

void TBroadcaster::Broadcast(const void* sender, const QUuid& id)
{
    // Work on a copy: a listener may unregister during the call. Skip those
    // that were removed in the meantime.
    const QList<IListener*> snapshot = listeners_;
    for (IListener* listener : snapshot) {
        if (listeners_.contains(listener))
            listener->Notify(sender, id);
    }
}

TListener::~TListener()
{
    while (!sources_.isEmpty()) {
        const qsizetype before = sources_.size();
        sources_.back()->RemoveListener(this);
        if (sources_.size() >= before) {
            qCritical("fall into infinity loop.");
            break;
        }
    }
}

void TListener::Notify(const void* sender, const QUuid& id)
{
    if (callback_)
        callback_(sender, id);
}

void TListener::SourceAdded(IBroadcaster* source)
{
    if (!sources_.contains(source))
        sources_.append(source);
}

void TListener::SourceRemoved(IBroadcaster* source)
{
    sources_.removeOne(source);
}
