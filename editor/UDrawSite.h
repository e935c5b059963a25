#pragma once

#include "canvas/UChangeNotify.h"
#include "canvas/UScaler.h"
#include "editor/UPivot.h"
#include "editor/UShiftState.h"
#include "objects/UDrawObject.h"

#include <QColor>
#include <QRegion>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TDrawSite;

// Something that takes over a press on empty parts of a site before a
// rubber band would start (the guide lines of the editor). Press answers
// whether it took the drag; the rest of the drag then goes to it.
class ISiteDragHandler {
public:
    virtual ~ISiteDragHandler() = default;
    virtual bool Press(QPoint logical, TShiftState shift) = 0;
    virtual void Move(QPoint logical, TShiftState shift) = 0;
    virtual void Release(QPoint logical, TShiftState shift) = 0;
    virtual void Cancel() = 0;
};

// Tells whether a site still exists: undo steps keep one instead of a bare
// pointer, so a step outliving its site does nothing.
struct TSiteToken {
    TDrawSite* site = nullptr;
};

// The surface one face is shown and edited on. It holds the face's objects
// in stacking order (the first at the bottom), maps label units to device
// pixels through its scaler, keeps the selection and its handles, turns
// mouse and key events into selection changes and gestures, and draws its
// objects onto the screen or any other target. Without a window it serves
// as the off-screen site of renders and of the command-line program; the
// windowed site derives from it and supplies the window.
class TDrawSite : public IDrawSiteHost {
public:
    TDrawSite();
    ~TDrawSite() override;
    TDrawSite(const TDrawSite&) = delete;
    TDrawSite& operator=(const TDrawSite&) = delete;

    // ---- the logical page and the zoom
    int32_t LogWidth() const { return logWidth_; }
    int32_t LogHeight() const { return logHeight_; }
    void SetLogSize(int32_t width, int32_t height);
    TScaler& Scaler() { return scaler_; }
    const TScaler& Scaler() const { return scaler_; }
    // Copies the values; the site resizes itself for them.
    void SetScaler(const TScaler& scaler) { scaler_.Assign(scaler); }
    // The resolution the site is shown at.
    virtual int DeviceDpi() const { return dpi_; }
    void SetDeviceDpi(int dpi);
    // Resizes the site and every object's pixel rectangle for the scale.
    void UpdateBounds();
    // The site's size in device pixels.
    QSize ControlSize() const { return controlSize_; }
    // The logical rectangle the site's pixels cover.
    TRect GetLogRect() const;
    // The zoom in percent at which the page fills an area of `area` pixels
    // at `dpi`: the smaller of both fits, one of them, or 100 with neither
    // (and along an axis where the page has no extent).
    int FitScale(int dpi, QSize area, bool fitWidth, bool fitHeight) const;
    QPoint LogToDev(QPoint p) const { return scaler_.LogToDev(DeviceDpi(), p); }
    QPoint DevToLog(QPoint p) const { return scaler_.DevToLog(DeviceDpi(), p); }

    // A 1-pixel black frame around the site after painting.
    bool Border = true;
    // The background; an invalid colour leaves it unfilled.
    QColor Color = Qt::white;
    // The pointer shape over empty parts (a stored cursor number).
    int Cursor() const { return cursor_; }

    // ---- events
    // The background, with the mapping applied (grid, paper image...).
    std::function<void(TRenderContext&)> OnPaint;
    // After the objects, with the mapping applied (guides, outlines).
    std::function<void(TRenderContext&)> OnPaintAfter;
    std::function<void()> OnScalerChanged;
    std::function<void()> OnClearGhost;
    std::function<void()> OnModifyChanged;
    std::function<void(int index)> OnDrawToProgress;
    std::function<void()> OnClick;
    std::function<void(TMouseButton, TShiftState, QPoint logical)> OnMouseDown;
    std::function<void(TShiftState, QPoint logical)> OnMouseMove;
    std::function<void(TMouseButton, TShiftState, QPoint logical)> OnMouseUp;
    // A command created an object (true: the hosting window took it over).
    std::function<bool(TDrawObject&)> OnObjectCreated;
    std::function<void(TDrawObject&)> OnObjectEdited;

    // ---- objects
    TDrawObject* AddObject(std::unique_ptr<TDrawObject> object) override;
    std::unique_ptr<TDrawObject> RemoveObject(TDrawObject* object) override;
    // Frees every object.
    void ClearObjects();
    // Stacking order: the first is at the bottom, the last drawn last.
    const std::vector<TDrawObject*>& Objects() const { return order_; }
    int IndexOf(const TDrawObject* object) const;
    bool Contains(const TDrawObject* object) const { return entries_.count(object) != 0; }
    // The topmost visible object whose hit test takes the point, or nullptr.
    TDrawObject* ObjectAt(QPoint logical) const;
    // The objects from the topmost to the bottom one, all or only the
    // selected ones, appended to `list`.
    void CollectObjects(std::vector<TDrawObject*>& list, bool selectedOnly) const;
    std::vector<TDrawObject*> CollectObjects(bool selectedOnly) const;
    void SetAllSelected(bool selected) override;
    // Within the object's layer band; true when it moved.
    bool BringToFront(TDrawObject* object);
    bool SendToBack(TDrawObject* object);
    // Puts an object directly below or above another of the same layer
    // band; false (nothing moved) when they are not both on the site in one
    // band.
    bool MoveNextTo(TDrawObject* object, TDrawObject* neighbour, bool below);

    // ---- selection handles
    TPivot* AddPivot(std::unique_ptr<TPivot> pivot);
    // Centres the handle on a logical point.
    void PlacePivot(TPivot& pivot, QPoint logical);
    // Rebuilds the handles of the selected objects when they are out of
    // date and no drag holds the mouse.
    void RefreshPivots();
    // True when a visible handle was hidden.
    bool HidePivots();
    void FreePivots();
    const std::vector<std::unique_ptr<TPivot>>& Pivots() const { return pivots_; }
    bool PivotsDirty() const { return pivotsDirty_; }
    // The topmost visible handle under a device point.
    TPivot* PivotAt(QPoint device) const;

    // ---- the modified flag
    bool Modified() const { return modified_; }
    void SetModified(bool on);

    // ---- notifications: every notification of an object on the site is
    // passed on from here, with the object as sender.
    IBroadcaster& NotifySource() { return broadcaster_; }
    std::shared_ptr<TSiteToken> Token() const { return token_; }

    // ---- mouse and keys, in device pixels of the site
    // A press: on a handle, on an object or on the site itself.
    void MouseDown(TMouseButton button, TShiftState shift, QPoint device);
    void MouseMove(TShiftState shift, QPoint device);
    void MouseUp(TMouseButton button, TShiftState shift, QPoint device);
    void DoubleClick(QPoint device);
    // A modifier key went down or up: a running gesture re-evaluates at
    // once. True when a gesture took it.
    bool KeyStateChanged(TShiftState shift);
    // Focus or capture lost: a gesture in progress is dropped.
    void CancelMode();
    // A press on an object (pivotIndex -1) or on one of its handles.
    void ObjectMouseDown(TMouseButton button, TShiftState shift, TDrawObject& object, int pivotIndex, QPoint device);
    TDrawObject* ClickedObject() const { return clickedObject_; }
    bool Captured() const { return captured_; }
    QPoint LastPointer() const { return lastPointer_; }
    void SetDragHandler(ISiteDragHandler* handler) { dragHandler_ = handler; }

    // ---- drawing
    // Draws the background, every visible object and the paint-after layer
    // onto another target at a zoom; `origin` is where the page's top-left
    // lands, in the target's device pixels. The site's own scale, size and
    // the target's state are restored however drawing ends.
    void DrawTo(TRenderContext& target, QPoint origin, int scale);
    bool PaintingCopy() const { return paintingCopy_; }
    // Background and objects of the screen picture within a device area;
    // the painter comes without a transform.
    void PaintScene(TRenderContext& context, const QRect& area);
    // The handles, on top of everything (device pixels).
    void PaintPivots(QPainter& painter) const;
    // An object's rectangle on the site, in device pixels.
    QRect ObjectDeviceRect(const TDrawObject& object) const;
    // The device areas that need their picture redrawn, and taking them.
    QRegion DirtyRegion() const;
    // The whole picture is out of date (the background changed).
    void InvalidateAll() { InvalidateDevice(QRect(QPoint(0, 0), controlSize_)); }
    QRegion TakeDirty();

    // ---- IDrawSiteHost
    void InvalidateObject(TDrawObject& object) override;
    void PlaceObject(TDrawObject& object) override;
    void SelectionChanged(TDrawObject& object) override;
    bool GhostsBusy() const override;
    QSize LogicalSize() const override { return QSize(logWidth_, logHeight_); }
    QPoint VisibleCentre() const override;
    void ClearGhosts() override;
    void RecordAdd(TDrawObject& object, const QString& caption) override;
    void SetSiteCursor(int cursor) override;
    bool ObjectCreated(TDrawObject& object) override;
    void ObjectEdited(TDrawObject& object) override;
    int32_t LogicalPixels(int pixels) const override { return scaler_.DevToLog(DeviceDpi(), pixels); }

protected:
    // What a window adds. Without one the site only keeps its state.
    virtual void ControlResized(QSize size) { (void)size; }
    // The picture within a device area is out of date.
    virtual void InvalidateDevice(const QRect& device);
    // Handles or other overlay content changed.
    virtual void UpdateOverlay() {}
    // Paint what is out of date now.
    virtual void UpdateWindow() {}
    virtual void CaptureMouse(bool on) { (void)on; }
    virtual void TakeFocus() {}
    // The centre of the visible part of the site, in its device pixels.
    virtual QPoint VisibleCentreDevice() const;
    // Scrolls the container when the pointer leaves its visible part.
    virtual void AutoScroll(QPoint device) { (void)device; }
    virtual void CursorChanged() {}

private:
    struct TEntry {
        std::unique_ptr<TDrawObject> object;
        QRect device;
    };
    void objectNotified(const void* sender, const QUuid& id);
    void siteMouseDown(TMouseButton button, TShiftState shift, QPoint device);
    void click();
    void defaultPivots(TDrawObject& object);
    void freePivotsOf(const TDrawObject* object);
    void replaceAll();

    int32_t logWidth_ = 0;
    int32_t logHeight_ = 0;
    int dpi_ = 96;
    TScaler scaler_;
    QSize controlSize_;
    int cursor_ = 0;

    std::vector<TDrawObject*> order_;
    std::unordered_map<const TDrawObject*, TEntry> entries_;
    std::vector<std::unique_ptr<TPivot>> pivots_;
    // A few rectangles, merged as they come: changes arrive one object at a
    // time, often thousands in one command.
    std::vector<QRect> dirty_;

    bool modified_ = false;
    bool pivotsDirty_ = false;
    bool paintingCopy_ = false;
    bool destroying_ = false;

    TDrawObject* clickedObject_ = nullptr;
    bool pendingDeselect_ = false;
    bool captured_ = false;
    bool clicked_ = false;
    bool dragging_ = false;
    QPoint lastPointer_;
    ISiteDragHandler* dragHandler_ = nullptr;

    TChangeNotify broadcaster_;
    TListener listener_;
    std::shared_ptr<TSiteToken> token_;
};
