#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TDrawObject;
class TDrawSite;

// A command over the objects of a draw site that code runs (a font chosen
// in a combo box, a colour picked): the same list rules and undo steps as
// the menu commands, without being one.
class TDSOperation {
public:
    enum class TActionType { atNone, atDelete, atAdd, atChange };

    bool MultiSelect = true;
    bool SelectedOnly = true;
    bool FromFront = false;
    QString TargetClassName;
    bool TargetClassOnly = false;
    TActionType ActionType = TActionType::atNone;
    QString ActionString;

    std::function<void(TDSOperation&)> OnExecute;
    std::function<void(TDSOperation&)> OnMakeList;
    std::function<void(TDSOperation&, TDrawObject& target)> OnEachObject;

    // The objects of the last MakeList, from the topmost down.
    std::vector<TDrawObject*> List;
    // An object the work took off the site; its delete step takes it.
    std::unique_ptr<TDrawObject> Removed;
    // The site of the run in progress.
    TDrawSite* Site() const { return site_; }

    void MakeList(TDrawSite& site);
    bool CanExecute(TDrawSite& site);
    // Nothing happens without OnExecute or OnEachObject.
    void Execute(TDrawSite& site);

private:
    TDrawSite* site_ = nullptr;
};
