#pragma once

#include "canvas/UCanvas.h"
#include "canvas/UChangeNotify.h"
#include "core/Geometry.h"
#include "core/Persistent.h"
#include "core/PersistentTypes.h"
#include "objects/UDOInterfaces.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class TDrawObject;
class TScaler;

// What a hosting draw site offers its objects. An object that is not on a
// site does none of these things. The draw site of the editor implements it;
// objects and designers reach the site only through here.
class IDrawSiteHost {
public:
    virtual ~IDrawSiteHost() = default;
    // The object's picture changed: repaint where it was and where it is.
    virtual void InvalidateObject(TDrawObject& object) = 0;
    // The object's bounds changed: move its on-screen rectangle.
    virtual void PlaceObject(TDrawObject& object) = 0;
    // The object's selection or other state changed and the site shows it.
    virtual void SelectionChanged(TDrawObject& object) = 0;
    // A drag is in progress: objects do not answer hit tests meanwhile.
    virtual bool GhostsBusy() const = 0;

    // What creating an object for an editor command needs.
    // Puts the object on the site, on top of its layer band.
    virtual TDrawObject* AddObject(std::unique_ptr<TDrawObject> object) = 0;
    // Takes the object off the site and hands it back (nullptr when it is not
    // on this site).
    virtual std::unique_ptr<TDrawObject> RemoveObject(TDrawObject* object) = 0;
    // The logical page: (0, 0) to this size.
    virtual QSize LogicalSize() const = 0;
    // The logical point at the centre of what the user sees of the site.
    virtual QPoint VisibleCentre() const = 0;
    virtual void SetAllSelected(bool selected) = 0;
    // Drops any drag in progress without applying it.
    virtual void ClearGhosts() = 0;
    // Records that the object was added, as one undoable step.
    virtual void RecordAdd(TDrawObject& object, const QString& caption) = 0;
    // The pointer shape over empty parts of the site (a stored cursor number).
    virtual void SetSiteCursor(int cursor) = 0;
    // A new object was created on the site by a command; the window hosting
    // the site may take it over (true: it did, and the object stays
    // unselected).
    virtual bool ObjectCreated(TDrawObject& object) = 0;
    // A double-click edit was accepted.
    virtual void ObjectEdited(TDrawObject& object) = 0;
    // The label units a number of device pixels covers at the site's zoom.
    virtual int32_t LogicalPixels(int pixels) const = 0;
};

// Z-order bands: the drawing order within a face is split by LayerGroup.
namespace LayerGroupBand {
constexpr int Background = -100;
constexpr int PaperLocked = -50;
constexpr int Ordinary = 0;
}  // namespace LayerGroupBand

// The base of everything placed on a face. Geometry is in label units;
// drawing goes through a render context whose painter maps label units to
// device pixels.
class TDrawObject : public TComponent {
    VELMORA_PERSISTENT(TDrawObject)
public:
    TDrawObject();
    ~TDrawObject() override;

    // The broadcaster of this object's notifications.
    TChangeNotify& Notifier() { return notifier_; }
    // Receives notifications of owned sub-objects (colours, pictures).
    TListener& Listener() { return listener_; }

    IDrawSiteHost* Site() const { return site_; }
    void SetSite(IDrawSiteHost* site) { site_ = site; }

    bool Border() const { return border_; }
    void SetBorder(bool on);
    bool Selected() const { return selected_; }
    bool Movable() const { return movable_; }
    bool Selectable() const { return selectable_; }
    void SetSelectable(bool on);
    int32_t LayerGroup() const { return layerGroup_; }
    void SetLayerGroup(int32_t group);
    int Cursor() const { return cursor_; }
    void SetCursor(int cursor) { cursor_ = cursor; }
    const QString& Hint() const { return hint_; }
    void SetHint(const QString& hint) { hint_ = hint; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    bool Visible() const { return visible_; }
    void SetVisible(bool on);
    TComponent* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TComponent* menu) { popupMenu_ = menu; }
    const TStringList& Appendix() const { return appendix_; }
    void SetAppendix(const TStringList& lines);
    // Set while an undo record is being applied back onto the object.
    bool Copying = false;

    // Fired after every completed change.
    std::function<void(TDrawObject&)> OnModify;

    // Virtual operations.
    virtual bool IsBlendNeeded() const;
    // Paints through the blend path when needed, otherwise Paint.
    virtual void PaintContents(TRenderContext& context);
    // The object's coverage into an 8-bit mask whose painter has the
    // object's mapping: 255 where it paints. The base covers everything.
    virtual void DrawMask(TRenderContext& maskContext);
    // A notification from an owned sub-object.
    virtual void Notify(const void* sender, const QUuid& id);
    virtual bool HitTest(QPoint p) const = 0;
    virtual TRect GetBounds() const = 0;
    // Builds the selection handles on the site; false when nobody knows this
    // object (the site then gives it plain handles on its bounds).
    virtual bool CreatePivots() { return false; }
    // Starts a drag for a handle (-2 create by dragging, -1 move, 0-7 resize,
    // 8 rotate); false when nobody knows this object.
    virtual bool BeginGhost(int handle) { (void)handle; return false; }
    virtual void SetSelected(bool on);
    virtual void SetMovable(bool on);
    virtual void Changed();
    // Draws onto a target already mapped to label units (printing, previews,
    // exports), clipped to the bounds, when the bounds are visible there.
    virtual void DrawTo(TRenderContext& context);
    // The object itself, in label units.
    virtual void Paint(TRenderContext& context) = 0;
    // A background image with nothing to show (no frame, plain white, no
    // picture): faces do not store it.
    virtual bool IsBlankBackground() const { return false; }
    // Copies what every object shares; descendants add theirs. Runs inside
    // one update, so one change notification results.
    virtual void Assign(const TDrawObject& source);

    // Painting on a screen site, with the failure marker: a paint that threw
    // leaves the object marked and the next paint shows the marker instead.
    void PaintOnScreen(TRenderContext& context);
    bool PaintFailed() const { return paintFailed_; }

protected:
    virtual void assignProperties(const TDrawObject& source);
    void invalidate();

private:
    TChangeNotify notifier_;
    TListener listener_;
    IDrawSiteHost* site_ = nullptr;
    bool border_ = false;
    bool selected_ = false;
    bool paintFailed_ = false;
    bool movable_ = true;
    bool selectable_ = true;
    bool enabled_ = true;
    bool visible_ = true;
    int32_t layerGroup_ = 0;
    int cursor_ = 0;
    QString hint_;
    TComponent* popupMenu_ = nullptr;
    TStringList appendix_;
};

// Label-specific state: print switch and opacity.
class TLabelObject : public TDrawObject {
    VELMORA_PERSISTENT(TLabelObject)
public:
    bool DontPrint() const { return dontPrint_; }
    void SetDontPrint(bool on);
    int BlendRatio() const { return blendRatio_; }
    void SetBlendRatio(int ratio);
    bool BlendShade() const { return blendShade_; }
    void SetBlendShade(bool on);

    void SetMovable(bool on) override;
    void DrawTo(TRenderContext& context) override;
    // Both go to the designers.
    bool CreatePivots() override;
    bool BeginGhost(int handle) override;

protected:
    void assignProperties(const TDrawObject& source) override;

private:
    bool dontPrint_ = false;
    int blendRatio_ = 100;
    bool blendShade_ = false;
};

// A label object held by an unrotated rectangle, its object rectangle.
class TLORectBase : public TLabelObject,
                    public IDOEncloseBounds,
                    public IDOObjectRect,
                    public IDOPosition,
                    public IDOOutline {
    VELMORA_PERSISTENT(TLORectBase)
public:
    TRect ObjectRect() const { return rect_; }
    // Normalises the rectangle; a different one is stored, the site re-places
    // the object and a change is announced.
    virtual void SetObjectRect(const TRect& r);

    // IDOObjectRect
    TRect GetObjectRect() const override { return rect_; }
    // IDOEncloseBounds
    void Offset(int dx, int dy) override { SetObjectRect(rect_.Offset(dx, dy)); }
    void SetBoundsSize(int width, int height) override = 0;
    TRect GetBounds() const override { return rect_; }
    // IDOPosition
    int GetLeft() const override { return rect_.Left; }
    void SetLeft(int v) override { SetObjectRect(TRect::FromSize(v, rect_.Top, rect_.Width(), rect_.Height())); }
    int GetTop() const override { return rect_.Top; }
    void SetTop(int v) override { SetObjectRect(TRect::FromSize(rect_.Left, v, rect_.Width(), rect_.Height())); }
    int GetWidth() const override { return rect_.Width(); }
    // A negative width moves the left edge: the rectangle is normalised.
    void SetWidth(int v) override { SetObjectRect(TRect::FromSize(rect_.Left, rect_.Top, v, rect_.Height())); }
    int GetHeight() const override { return rect_.Height(); }
    void SetHeight(int v) override { SetObjectRect(TRect::FromSize(rect_.Left, rect_.Top, rect_.Width(), v)); }
    bool KeepsAspect() const override { return false; }
    // IDOOutline
    void DrawTo(TRenderContext& context) override { TLabelObject::DrawTo(context); }
    void DrawOutline(TRenderContext& context) override = 0;

protected:
    void assignProperties(const TDrawObject& source) override;

private:
    TRect rect_;
};
