#pragma once

#include <QAction>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TDrawObject;
class TDrawSite;

// Which undo step a command records for each object it works on.
enum class TDSAUndoType { atNone, atDelete, atAdd, atChange, atLayer };

// A focused text field the editing commands serve instead of the site
// (copy, cut, clear, paste and undo act on its text).
class ITextEditTarget {
public:
    virtual ~ITextEditTarget() = default;
    virtual bool HasSelection() const = 0;
    virtual bool CanPaste() const = 0;
    virtual bool CanUndo() const = 0;
    virtual void Copy() = 0;
    virtual void Cut() = 0;
    virtual void Clear() = 0;
    virtual void Paste() = 0;
    virtual void Undo() = 0;
};

// What a command acts on right now: a text field with the focus, or else a
// draw site (or nothing).
struct TActionTarget {
    TDrawSite* site = nullptr;
    std::shared_ptr<ITextEditTarget> text;
};

// A command over the objects of a draw site: it collects its objects,
// decides whether it can run, and runs once before the objects and once per
// object, recording the undo step its ActionType names, all in one undo
// group named by ActionString.
class TDrawSiteActionBase : public QAction {
    Q_OBJECT
public:
    explicit TDrawSiteActionBase(QObject* parent = nullptr);
    ~TDrawSiteActionBase() override;

    bool MultiSelect = true;
    bool SelectedOnly = true;
    // Objects from the topmost down (else from the bottom up).
    bool FromFront = false;
    // Only objects of this class or its descendants.
    QString TargetClassName;
    // With an object of another class among them, act on nothing.
    bool TargetClassOnly = false;
    TDSAUndoType ActionType = TDSAUndoType::atNone;
    QString ActionString;

    // The objects of the last MakeList, from the topmost down.
    std::vector<TDrawObject*> List;
    // A command that takes objects off the site leaves each one here; the
    // run hands it to the object's delete step (or frees it).
    std::unique_ptr<TDrawObject> Removed;

    // Where commands look for their target: the program installs the focus
    // rules of its windows. Without one, commands have no target.
    static void SetTargetResolver(std::function<TActionTarget()> resolver);
    static TActionTarget CurrentTarget();
    // Updates the enabled state (and captions) of every command.
    static void UpdateAll();

    virtual bool HandlesTarget(const TActionTarget& target) const;
    virtual void UpdateTarget(const TActionTarget& target);
    virtual void ExecuteTarget(const TActionTarget& target);
    // UpdateTarget for the current target, or disabled without one.
    void Update();

    virtual void MakeList(TDrawSite& site);
    virtual bool CanExecute(TDrawSite& site);
    virtual void ExecuteFirst(TDrawSite& site) { (void)site; }
    virtual void ExecuteObject(TDrawSite& site, TDrawObject& object) { (void)site, (void)object; }

protected:
    // Runs the command on a site: ExecuteFirst, then every object with its
    // undo step, inside the command's undo group.
    void run(TDrawSite& site);
};

// A command whose work is done by its events.
class TDrawSiteAction : public TDrawSiteActionBase {
    Q_OBJECT
public:
    using TDrawSiteActionBase::TDrawSiteActionBase;

    std::function<void(TDrawSiteAction&)> OnExecuteFirst;
    std::function<void(TDrawSiteAction&)> OnMakeList;
    std::function<void(TDrawSiteAction&, TDrawObject& target)> OnEachObject;

    void MakeList(TDrawSite& site) override;
    void ExecuteTarget(const TActionTarget& target) override;
    void ExecuteFirst(TDrawSite& site) override;
    void ExecuteObject(TDrawSite& site, TDrawObject& object) override;

    // The site of the run in progress.
    TDrawSite* Site() const { return site_; }

private:
    TDrawSite* site_ = nullptr;
};

// Whether an object is of a registered class or one derived from it.
bool IsObjectOfClass(const TDrawObject& object, const QString& className);
