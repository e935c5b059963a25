#pragma once

#include "core/Persistent.h"

#include <QString>

#include <functional>

#include <memory>
#include <vector>

class TDrawObject;
class IDrawSiteHost;

// Designers know object kinds: how to construct one for a stream class
// name, how to create one for an editor command, how to edit it in its
// dialog and how to give it handles and drag ghosts. Each operation answers
// false / nullptr when the designer does not know the object.
class TDODesigner {
public:
    virtual ~TDODesigner() = default;
    virtual bool CreateObject(IDrawSiteHost* site, const QString& kind);
    virtual std::unique_ptr<TComponent> CreateByClassName(const QString& className);
    // True when it handled the object; cancelled tells whether the user
    // cancelled the dialog.
    virtual bool EditObject(TDrawObject& object, bool& cancelled);
    virtual bool CreatePivots(TDrawObject& object);
    virtual bool BeginGhost(TDrawObject& object, int handle);
};

// The program's designers. Every operation asks them from the most recently
// registered to the first and stops at the first that answers.
class TDODesignerList {
public:
    static TDODesignerList& Instance();

    TDODesigner* Register(std::unique_ptr<TDODesigner> designer);
    void Unregister(TDODesigner* designer);

    bool CreateObject(IDrawSiteHost* site, const QString& kind);
    std::unique_ptr<TComponent> CreateByClassName(const QString& className);
    // True when a designer handled the object and the user confirmed.
    bool EditObject(TDrawObject& object);
    bool CreatePivots(TDrawObject& object);
    bool BeginGhost(TDrawObject& object, int handle);

private:
    std::vector<std::unique_ptr<TDODesigner>> designers_;
};

// Knows every object kind of the program by its stream class name, including
// the names older documents used for today's classes.
class TLOCreator : public TDODesigner {
public:
    std::unique_ptr<TComponent> CreateByClassName(const QString& className) override;
    // Creates a new object of a kind for an editor command and places it on
    // the site: edited first where the kind asks for it, then either left to
    // the user's drag or fitted, centred, selected and recorded as "追加".
    // True when an object was placed.
    bool CreateObject(IDrawSiteHost* site, const QString& kind) override;

    // How a kind is prepared before it is placed (its picture source, its
    // text from the clipboard, today's date...). Each object kind registers
    // its own; the creator itself knows only what every kind shares.
    using TPreparation = std::function<void(TDrawObject& object, IDrawSiteHost& site)>;
    static void SetPreparation(const QString& kind, TPreparation preparation);
    // Whether a kind opens its property dialog first and whether it is
    // placed by dragging.
    static bool EditedFirst(const QString& kind);
    static bool PlacedByDragging(const QString& kind);

    // The class actually constructed for a stored class name.
    static QString MappedClassName(const QString& className);
};

// Registers the creator once (it is also registered at start-up).
void EnsureCreatorRegistered();
