#pragma once

#include "canvas/UBroadcaster.h"

#include <QTimer>

#include <functional>
#include <memory>

class TDrawSite;
struct TSiteToken;

// Turns a draw site's notifications into events: the selection or the
// locking of its objects changed. With WaitIdle a burst of changes (a whole
// selection replaced) gives one event when the program next has nothing to
// do, instead of one per object.
class TDSNotifyCatcher {
public:
    TDSNotifyCatcher();
    ~TDSNotifyCatcher();
    TDSNotifyCatcher(const TDSNotifyCatcher&) = delete;
    TDSNotifyCatcher& operator=(const TDSNotifyCatcher&) = delete;

    std::function<void()> OnSelectChanged;
    std::function<void()> OnMovableChanged;
    std::function<void()> OnDrawSiteAttached;
    std::function<void()> OnDrawSiteDetached;
    bool WaitIdle = true;

    TDrawSite* DrawSite() const;
    // Listens to another site (or to none).
    void SetDrawSite(TDrawSite* site);

private:
    void notified(const void* sender, const QUuid& id);
    void fire();

    TDrawSite* site_ = nullptr;
    std::shared_ptr<TSiteToken> token_;
    bool pendingSelect_ = false;
    bool pendingMovable_ = false;
    QTimer idle_;
    TListener listener_;
};
