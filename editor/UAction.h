#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// One undoable step. Flags: bit 0 the step can be undone, bit 1 redone,
// bit 2 repeated.
class TActionBase {
public:
    enum TFlag : uint8_t { afUndo = 1, afRedo = 2, afRepeat = 4 };

    virtual ~TActionBase() = default;

    uint8_t Flags = 0;
    // The name the menus show ("移動").
    QString Caption;

    virtual void Repeat() {}
    virtual void Redo() {}
    virtual void Undo() {}
};

// Steps undone and redone as one: everything one command did.
class TActionGroup : public TActionBase {
public:
    explicit TActionGroup(QString caption) { Caption = std::move(caption); }

    // The group can do what all its members can; without a caption of its
    // own it takes its first member's.
    void Add(std::unique_ptr<TActionBase> step);
    bool IsEmpty() const { return members_.empty(); }
    int Count() const { return int(members_.size()); }
    TActionBase* Member(int index) const { return members_.at(size_t(index)).get(); }

    // Each member in turn. Undo goes from the last member back to the first:
    // a later member was recorded on top of what the earlier ones did, so it
    // must be taken back first (three objects sent to the back one after
    // the other return to their places only in reverse).
    void Repeat() override;
    void Redo() override;
    void Undo() override;

    // The enclosing open group while this one is open.
    TActionGroup* Outer = nullptr;

private:
    std::vector<std::unique_ptr<TActionBase>> members_;
};

// The program's history of undoable steps: one list for every editing view,
// keeping the last `Limit` steps.
class TActionList {
public:
    static TActionList& Instance();

    TActionList() = default;
    ~TActionList();
    TActionList(const TActionList&) = delete;
    TActionList& operator=(const TActionList&) = delete;

    // Records a step (into the innermost open group, if any). A new step
    // discards what could have been redone; the oldest steps beyond the
    // limit go. While not recording the step is dropped. Returns the step
    // while it is kept, nullptr when it was dropped.
    TActionBase* Add(std::unique_ptr<TActionBase> step);
    void BeginGroup(const QString& caption);
    // Closes the innermost group and records it when it holds steps. Raises
    // "group level is invalid" when no group is open.
    void EndGroup();
    bool GroupOpen() const { return openGroup_ != nullptr; }

    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();
    QString UndoCaption() const;
    QString RedoCaption() const;
    void Clear();

    // The step the next undo reverts (-1 when there is none).
    int Index() const { return index_; }
    int Count() const { return int(steps_.size()); }
    const TActionBase* Step(int index) const { return steps_.at(size_t(index)).get(); }

    int32_t Limit = 10;
    bool RepeatLast() const { return repeatLast_; }
    void SetRepeatLast(bool on);
    bool Recording() const { return recording_; }
    void SetRecording(bool on);

    // Told after every change of the history (menus update their captions).
    std::function<void()> OnChange;

private:
    void changed();
    void clearGroups();

    std::vector<std::unique_ptr<TActionBase>> steps_;
    int index_ = 0;
    bool repeatLast_ = true;
    bool recording_ = true;
    TActionGroup* openGroup_ = nullptr;
};

// BeginGroup and EndGroup around a scope (closed also when a step raises);
// an empty caption opens no group.
class TActionGroupScope {
public:
    TActionGroupScope(TActionList& list, const QString& caption);
    ~TActionGroupScope();
    TActionGroupScope(const TActionGroupScope&) = delete;
    TActionGroupScope& operator=(const TActionGroupScope&) = delete;

private:
    TActionList& list_;
    bool open_;
};
