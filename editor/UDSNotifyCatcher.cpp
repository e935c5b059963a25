/*
 * Turns a draw site's selection and movable notifications into callbacks, optionally coalesced
 * through a zero-interval single-shot timer. SetDrawSite attaches the listener and resets any
 * pending state; notified records which kind arrived and either starts the timer or fires at once;
 * fire reports each recorded kind once. The site's token is checked before touching the site, so a
 * catcher that outlives its site never calls into it.
 */
#include "editor/UDSNotifyCatcher.h"

#include "canvas/UChangeNotify.h"
#include "editor/UDrawSite.h"

TDSNotifyCatcher::TDSNotifyCatcher() : listener_([this](const void* sender, const QUuid& id) { notified(sender, id); })
{
    // One shot at the next idle moment: armed by a notification, never
    // running while nothing happens.
    idle_.setSingleShot(true);
    idle_.setInterval(0);
    QObject::connect(&idle_, &QTimer::timeout, [this] { fire(); });
}

TDSNotifyCatcher::~TDSNotifyCatcher()
{
    // The site may already be gone; its token tells, and a dead site has detached its listeners
    // itself.
    idle_.stop();
    if (site_ && token_ && token_->site)
        site_->NotifySource().RemoveListener(&listener_);
}

TDrawSite* TDSNotifyCatcher::DrawSite() const
{
    return token_ && token_->site ? site_ : nullptr;
}

void TDSNotifyCatcher::SetDrawSite(TDrawSite* site)
{
    if (DrawSite() == site)
        return;
    if (TDrawSite* old = DrawSite())
        old->NotifySource().RemoveListener(&listener_);
    site_ = site;
    token_ = site ? site->Token() : nullptr;
    // Pending events belong to the old site and must not fire for the new one.
    pendingSelect_ = pendingMovable_ = false;
    idle_.stop();
    if (site) {
        site->NotifySource().AddListener(&listener_);
        if (OnDrawSiteAttached)
            OnDrawSiteAttached();
    } else if (OnDrawSiteDetached) {
        OnDrawSiteDetached();
    }
}

void TDSNotifyCatcher::notified(const void* sender, const QUuid& id)
{
    if (id == Notification::GUID_SourceDestroying) {
        // Only the site's own destroying notice counts; the site does not pass on its objects'
        // destroying notices.
        if (sender == site_) {
            // The site goes: it detaches its listeners itself.
            site_ = nullptr;
            token_.reset();
            idle_.stop();
            if (OnDrawSiteDetached)
                OnDrawSiteDetached();
        }
        return;
    }
    if (id == Notification::GUID_SelectionChanged)
        pendingSelect_ = true;
    else if (id == Notification::GUID_MovableChanged)
        pendingMovable_ = true;
    else
        return;
    // Restarting a running single-shot timer only delays it, so a burst of notifications ends in
    // one fire.
    if (WaitIdle)
        idle_.start();
    else
        fire();
}

void TDSNotifyCatcher::fire()
{
    const bool select = pendingSelect_;
    const bool movable = pendingMovable_;
    // Cleared before the callbacks, so a notification raised inside a callback is recorded again
    // and gets an event of its own.
    pendingSelect_ = pendingMovable_ = false;
    if (select && OnSelectChanged)
        OnSelectChanged();
    if (movable && OnMovableChanged)
        OnMovableChanged();
}
