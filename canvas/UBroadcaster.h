#pragma once

#include <QList>
#include <QUuid>

#include <functional>

// Change notification between objects: a notification is a pair (sender,
// notification id). Sources broadcast to the listeners registered with them;
// objects, colour specifications, pictures and sites use it to tell each
// other about changes.

namespace Notification {
// An object's properties changed (end of an update).
inline constexpr QUuid GUID_Modified{0x1153AE63, 0x523C, 0x11D3, 0xAD, 0x37, 0x00, 0x50, 0x04, 0x63, 0x09, 0x8A};
// An object's Selected flag was set or cleared, or a selected object left a site.
inline constexpr QUuid GUID_SelectionChanged{0xB423E361, 0x44C6, 0x11D3, 0xAD, 0x13, 0x00, 0x50, 0x04, 0x63, 0x09, 0x8A};
// An object's Movable changed.
inline constexpr QUuid GUID_MovableChanged{0xB45F6E91, 0x458A, 0x11D3, 0xAD, 0x15, 0x00, 0x50, 0x04, 0x63, 0x09, 0x8A};
// An object's DontPrint changed.
inline constexpr QUuid GUID_DontPrintChanged{0xB45F6E92, 0x458A, 0x11D3, 0xAD, 0x15, 0x00, 0x50, 0x04, 0x63, 0x09, 0x8A};
// A broadcaster is about to be destroyed.
inline constexpr QUuid GUID_SourceDestroying{0xFF0E0940, 0x2D29, 0x11D3, 0xAC, 0xCC, 0x00, 0x50, 0x04, 0x63, 0x09, 0x8A};
}  // namespace Notification

// Interface identities of the two ends.
inline constexpr QUuid IID_IBroadcaster{0xD945C5B0, 0x29DA, 0x11D3, 0xAC, 0xA5, 0x00, 0x50, 0x04, 0x63, 0x09, 0x8A};
inline constexpr QUuid IID_IListener{0xD945C5B1, 0x29DA, 0x11D3, 0xAC, 0xA5, 0x00, 0x50, 0x04, 0x63, 0x09, 0x8A};

class IBroadcaster;

// The receiving end.
class IListener {
public:
    virtual ~IListener() = default;
    virtual void Notify(const void* sender, const QUuid& id) = 0;
    virtual void SourceAdded(IBroadcaster* source) = 0;
    virtual void SourceRemoved(IBroadcaster* source) = 0;
};

// The sending end.
class IBroadcaster {
public:
    virtual ~IBroadcaster() = default;
    virtual void AddListener(IListener* listener) = 0;
    virtual void RemoveListener(IListener* listener) = 0;
    virtual void Broadcast(const void* sender, const QUuid& id) = 0;
};

// A source. Before it goes it broadcasts GUID_SourceDestroying with its owner
// as sender and detaches every listener, so no listener keeps a dangling
// source.
class TBroadcaster : public IBroadcaster {
public:
    explicit TBroadcaster(const void* owner = nullptr) : owner_(owner) {}
    ~TBroadcaster() override;
    TBroadcaster(const TBroadcaster&) = delete;
    TBroadcaster& operator=(const TBroadcaster&) = delete;

    // Adding a listener already present does nothing.
    void AddListener(IListener* listener) override;
    void RemoveListener(IListener* listener) override;
    // Notifies every listener in the order they were added. A listener may
    // remove itself (or others) while being notified.
    void Broadcast(const void* sender, const QUuid& id) override;

    const void* Owner() const { return owner_; }
    int ListenerCount() const { return static_cast<int>(listeners_.size()); }

private:
    const void* owner_;
    QList<IListener*> listeners_;
};

// A listener that forwards notifications to a callback and unregisters from
// all its sources when it goes.
class TListener : public IListener {
public:
    using Callback = std::function<void(const void* sender, const QUuid& id)>;
    explicit TListener(Callback callback) : callback_(std::move(callback)) {}
    ~TListener() override;
    TListener(const TListener&) = delete;
    TListener& operator=(const TListener&) = delete;

    void Notify(const void* sender, const QUuid& id) override;
    void SourceAdded(IBroadcaster* source) override;
    void SourceRemoved(IBroadcaster* source) override;

    int SourceCount() const { return static_cast<int>(sources_.size()); }

private:
    Callback callback_;
    QList<IBroadcaster*> sources_;
};
