#pragma once

#include "core/Geometry.h"
#include "editor/UShiftState.h"

#include <QPoint>

#include <functional>

class TDrawSite;
struct TRenderContext;

// The gestures in progress on draw sites: drag outlines ("ghosts") that show
// what a move, resize, rotation, rubber band or creation will do and apply
// it when the mouse is released. One list serves every site of the program,
// so only one gesture runs at a time. The gestures themselves are installed
// from outside the site; without them the site still selects by clicking.
class IGhostList {
public:
    virtual ~IGhostList() = default;

    // Ghosts are armed or a gesture is running.
    virtual bool Busy() const = 0;
    // The running gesture has moved since it began.
    virtual bool Moved() const = 0;
    // Arms a rubber band that selects what it encloses (a press on empty
    // space of the site).
    virtual void ArmSelect(TDrawSite& site) = 0;
    // Starts the armed ghosts at a logical point; `bounds` limits where
    // objects may go.
    virtual void Begin(TDrawSite& site, const TRect& bounds, QPoint point, TShiftState shift) = 0;
    // The pointer moved, or a modifier key was pressed or released.
    virtual void MoveTo(TShiftState shift, QPoint point) = 0;
    // Mouse released: applies the gesture when it moved, then clears.
    virtual void End() = 0;
    // Focus or capture lost: removes the outlines and applies nothing.
    virtual void Cancel() = 0;
    // Draws the outlines of the running gesture; the context is mapped to
    // the site's label units.
    virtual void DrawOutlines(TRenderContext& context) = 0;

    // Called once whenever the list is emptied.
    std::function<void()> OnCleared;
};

// The program's gestures, or nullptr while none are installed.
IGhostList* GhostList();
void InstallGhostList(IGhostList* list);
