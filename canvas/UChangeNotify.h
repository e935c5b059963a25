#pragma once

#include "canvas/UBroadcaster.h"

#include <functional>

// A broadcaster that batches changes: between BeginUpdate and the matching
// EndUpdate any number of Changed calls give one GUID_Modified broadcast and
// one call of the change callback, at the end of the outermost update.
class TChangeNotify : public TBroadcaster {
public:
    explicit TChangeNotify(const void* owner = nullptr, std::function<void()> onChange = {})
        : TBroadcaster(owner), onChange_(std::move(onChange))
    {
    }

    void BeginUpdate();
    void EndUpdate();
    void Changed();

    void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

private:
    int updateCount_ = 0;
    bool changed_ = false;
    std::function<void()> onChange_;
};

// Begin/end update for a scope.
class TUpdateScope {
public:
    explicit TUpdateScope(TChangeNotify& notify) : notify_(notify) { notify_.BeginUpdate(); }
    ~TUpdateScope() { notify_.EndUpdate(); }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    TChangeNotify& notify_;
};
