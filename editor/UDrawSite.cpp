/*
 * Implements the editing surface: object ownership and stacking, the logical-to-device mapping,
 * selection handles, mouse gestures and painting. entries_ owns each object together with its
 * cached device rectangle, while order_ holds the same pointers in stacking order; every add and
 * remove keeps both in step. Changes flow in as object notifications and host calls, mark handles
 * out of date, and gather device areas in dirty_ for the window to repaint. Mouse presses go to a
 * handle, then an object, then the empty site, and drags run through the ghost list or a drag
 * handler. DrawTo paints onto other targets by borrowing the scaler and restoring it afterwards.
 */
#include "editor/UDrawSite.h"

#include "core/Rounding.h"
#include "editor/UAction.h"
#include "editor/UDOAction.h"
#include "editor/UGhostList.h"
#include "objects/UDODesigner.h"
#include "objects/UDOPlacement.h"
#include "objects/UFacePreview.h"

#include <QPainter>

#include <algorithm>

namespace {

// Stored cursor numbers of the eight plain handles.
constexpr int kSizeNWSE = -8;
constexpr int kSizeNESW = -6;
constexpr int kSizeWE = -9;
constexpr int kSizeNS = -7;

// Restores what DrawTo changed, also when an object throws.
class TCopyGuard {
public:
    TCopyGuard(TScaler& scaler, bool& painting) : scaler_(scaler), painting_(painting), scale_(scaler.Scale())
    {
        // While set, UpdateBounds ignores the scale changes DrawTo makes, so the site keeps its
        // size and rectangles.
        painting_ = true;
    }
    ~TCopyGuard()
    {
        // Restored before the flag is cleared, so restoring the scale does not resize the site
        // either.
        scaler_.SetScale(scale_);
        painting_ = false;
    }
    TCopyGuard(const TCopyGuard&) = delete;
    TCopyGuard& operator=(const TCopyGuard&) = delete;

private:
    TScaler& scaler_;
    bool& painting_;
    int32_t scale_;
};

}  // namespace

TDrawSite::TDrawSite()
    : broadcaster_(this),
      listener_([this](const void* sender, const QUuid& id) { objectNotified(sender, id); }),
      token_(std::make_shared<TSiteToken>())
{
    token_->site = this;
    // Any change to the zoom or units resizes the site and its object rectangles.
    scaler_.OnChange = [this] { UpdateBounds(); };
}

TDrawSite::~TDrawSite()
{
    // Cleared first: callbacks and undo steps holding the token stop reaching the site from here
    // on.
    token_->site = nullptr;
    destroying_ = true;
    scaler_.OnChange = nullptr;
    // Handles go before the objects they belong to.
    pivots_.clear();
    for (TDrawObject* object : order_) {
        object->Notifier().RemoveListener(&listener_);
        object->SetSite(nullptr);
    }
    order_.clear();
    entries_.clear();
    // The broadcaster tells its listeners that the site goes as it is
    // destroyed itself.
}

// ---------------------------------------------------------------- the page

void TDrawSite::SetLogSize(int32_t width, int32_t height)
{
    if (width == logWidth_ && height == logHeight_)
        return;
    logWidth_ = width;
    logHeight_ = height;
    UpdateBounds();
}

void TDrawSite::SetDeviceDpi(int dpi)
{
    if (dpi <= 0 || dpi == dpi_)
        return;
    dpi_ = dpi;
    UpdateBounds();
}

void TDrawSite::UpdateBounds()
{
    if (paintingCopy_)
        return;
    // The control is as large as the page's far corner in device pixels, never negative.
    const TRect device = scaler_.LogRectToDev(DeviceDpi(), TRect(0, 0, logWidth_, logHeight_));
    controlSize_ = QSize(std::max(0, device.Right), std::max(0, device.Bottom));
    // Handles are hidden while rectangles change, then rebuilt at the new scale if they had been
    // shown.
    const bool shown = HidePivots();
    replaceAll();
    // The whole control becomes the single dirty area, replacing any smaller ones.
    dirty_.assign(1, QRect(QPoint(0, 0), controlSize_));
    ControlResized(controlSize_);
    InvalidateDevice(QRect(QPoint(0, 0), controlSize_));
    if (shown)
        RefreshPivots();
    if (OnScalerChanged)
        OnScalerChanged();
}

void TDrawSite::replaceAll()
{
    for (auto& [object, entry] : entries_)
        entry.device = ObjectDeviceRect(*object);
}

TRect TDrawSite::GetLogRect() const
{
    // Maps the control's far corner back, so the result may be slightly larger than the page after
    // rounding.
    const QPoint corner = DevToLog(QPoint(controlSize_.width(), controlSize_.height()));
    return TRect(0, 0, corner.x(), corner.y());
}

int TDrawSite::FitScale(int dpi, QSize area, bool fitWidth, bool fitHeight) const
{
    if (!fitWidth && !fitHeight)
        return 100;
    const TScaler actual(scaler_.UnitDPI(), 100);
    // Measured at 100 percent; e.g. a page 800 pixels wide and an area 400 wide give MulDiv(100,
    // 400, 800) = 50.
    const QPoint page = actual.LogToDev(dpi, QPoint(logWidth_, logHeight_));
    // An empty page gives no fit along that axis: nothing to divide by.
    const bool byWidth = fitWidth && page.x() > 0;
    const bool byHeight = fitHeight && page.y() > 0;
    const int b = byWidth ? Rounding::MulDiv(100, area.width(), page.x()) : 0;
    const int c = byHeight ? Rounding::MulDiv(100, area.height(), page.y()) : 0;
    if (byWidth && byHeight)
        return std::min(b, c);
    if (byWidth)
        return b;
    if (byHeight)
        return c;
    return 100;
}

// ---------------------------------------------------------------- objects

TDrawObject* TDrawSite::AddObject(std::unique_ptr<TDrawObject> object)
{
    if (!object)
        return nullptr;
    TDrawObject* raw = object.get();
    if (entries_.count(raw))
        return raw;
    // The object learns its site and is listened to before it is placed, so its notifications
    // already reach the site.
    raw->SetSite(this);
    raw->Notifier().AddListener(&listener_);
    TEntry& entry = entries_[raw];
    entry.object = std::move(object);
    entry.device = ObjectDeviceRect(*raw);
    // Inserted at the top of the object's own layer band, not necessarily at the end of order_.
    DOPlacement::InsertOnTopOfBand(order_, raw);
    InvalidateDevice(entry.device);
    pivotsDirty_ = true;
    SetModified(true);
    return raw;
}

std::unique_ptr<TDrawObject> TDrawSite::RemoveObject(TDrawObject* object)
{
    auto found = entries_.find(object);
    if (found == entries_.end())
        return nullptr;
    std::unique_ptr<TDrawObject> owned = std::move(found->second.object);
    const QRect device = found->second.device;
    entries_.erase(found);
    // entries_ and order_ hold the same objects, so the find always succeeds here.
    order_.erase(std::find(order_.begin(), order_.end(), object));
    freePivotsOf(object);
    // A press in progress must not refer to an object that is no longer on the site.
    if (clickedObject_ == object)
        clickedObject_ = nullptr;
    object->Notifier().RemoveListener(&listener_);
    object->SetSite(nullptr);
    InvalidateDevice(device);
    pivotsDirty_ = true;
    // Removing a selected object changes the selection, so listeners hear of it.
    if (object->Selected())
        broadcaster_.Broadcast(object, Notification::GUID_SelectionChanged);
    SetModified(true);
    return owned;
}

void TDrawSite::ClearObjects()
{
    // Removing from the top down; the returned objects are destroyed at once.
    while (!order_.empty())
        RemoveObject(order_.back());
}

int TDrawSite::IndexOf(const TDrawObject* object) const
{
    const auto it = std::find(order_.begin(), order_.end(), object);
    return it == order_.end() ? -1 : int(it - order_.begin());
}

TDrawObject* TDrawSite::ObjectAt(QPoint logical) const
{
    // Topmost first; hidden and disabled objects let the point through.
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        TDrawObject* object = *it;
        if (object->Visible() && object->Enabled() && object->HitTest(logical))
            return object;
    }
    return nullptr;
}

void TDrawSite::CollectObjects(std::vector<TDrawObject*>& list, bool selectedOnly) const
{
    if (!selectedOnly) {
        list.insert(list.end(), order_.rbegin(), order_.rend());
        return;
    }
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        if (!selectedOnly || (*it)->Selected())
            list.push_back(*it);
    }
}

std::vector<TDrawObject*> TDrawSite::CollectObjects(bool selectedOnly) const
{
    std::vector<TDrawObject*> list;
    CollectObjects(list, selectedOnly);
    return list;
}

void TDrawSite::SetAllSelected(bool selected)
{
    // A copy: selecting may make listeners change the site.
    const std::vector<TDrawObject*> objects = order_;
    for (TDrawObject* object : objects) {
        // Objects that refuse selection are never selected by this, but are deselected like any
        // other.
        if (selected ? !object->Selected() && object->Selectable() : object->Selected())
            object->SetSelected(selected);
    }
}

bool TDrawSite::BringToFront(TDrawObject* object)
{
    return DOPlacement::BringToFront(order_, object);
}

bool TDrawSite::SendToBack(TDrawObject* object)
{
    return DOPlacement::SendToBack(order_, object);
}

bool TDrawSite::MoveNextTo(TDrawObject* object, TDrawObject* neighbour, bool below)
{
    if (object == neighbour || !Contains(object) || !Contains(neighbour) ||
        object->LayerGroup() != neighbour->LayerGroup())
        return false;
    // Example: [A, B, C], A above B: erase gives [B, C], the position after B is 1, giving [B, A,
    // C] and a change; A below B lands back at 0 and nothing is reported.
    const auto from = std::find(order_.begin(), order_.end(), object);
    const size_t before = size_t(from - order_.begin());
    order_.erase(from);
    auto at = std::find(order_.begin(), order_.end(), neighbour);
    if (!below)
        ++at;
    const size_t after = size_t(at - order_.begin());
    order_.insert(at, object);
    if (after != before)
        object->Changed();
    return true;
}

// ---------------------------------------------------------------- handles

TPivot* TDrawSite::AddPivot(std::unique_ptr<TPivot> pivot)
{
    pivots_.push_back(std::move(pivot));
    UpdateOverlay();
    return pivots_.back().get();
}

void TDrawSite::PlacePivot(TPivot& pivot, QPoint logical)
{
    const QPoint p = LogToDev(logical);
    const int size = pivot.Size();
    pivot.SetBounds(QRect(p.x() - size / 2, p.y() - size / 2, size, size));
    if (std::none_of(pivots_.begin(), pivots_.end(), [&](const auto& owned) { return owned.get() == &pivot; }))
        UpdateOverlay();
}

void TDrawSite::defaultPivots(TDrawObject& object)
{
    // Objects whose kind brings no handles of its own get the eight
    // rectangle handles on their bounds.
    const TRect b = object.GetBounds();
    // The midpoints are summed in 64 bits so large coordinates do not overflow.
    const int32_t midX = int32_t((int64_t(b.Left) + b.Right) / 2);
    const int32_t midY = int32_t((int64_t(b.Top) + b.Bottom) / 2);
    const struct {
        int32_t x, y;
        int cursor;
    } handles[8] = {
        {b.Left, b.Top, kSizeNWSE},     {b.Left, midY, kSizeWE},    {b.Left, b.Bottom, kSizeNESW},
        {midX, b.Top, kSizeNS},         {midX, b.Bottom, kSizeNS},  {b.Right, b.Top, kSizeNESW},
        {b.Right, midY, kSizeWE},       {b.Right, b.Bottom, kSizeNWSE},
    };
    // The handle index 0 to 7 is passed to the ghost when that handle is pressed on a lone
    // selection.
    for (int i = 0; i < 8; ++i) {
        TPivot* pivot = AddPivot(std::make_unique<TPivot>(&object, handles[i].cursor, i));
        PlacePivot(*pivot, QPoint(handles[i].x, handles[i].y));
    }
}

void TDrawSite::RefreshPivots()
{
    // No rebuild while a press holds the mouse: the handles being dragged would vanish.
    if (!pivotsDirty_ || captured_)
        return;
    pivots_.clear();
    const std::vector<TDrawObject*> selected = CollectObjects(true);
    for (TDrawObject* object : selected) {
        if (!object->CreatePivots())
            defaultPivots(*object);
    }
    // With several objects selected any handle drags the whole selection.
    if (selected.size() > 1) {
        for (const auto& pivot : pivots_)
            pivot->SetCursor(0);
    }
    pivotsDirty_ = false;
    UpdateOverlay();
}

bool TDrawSite::HidePivots()
{
    bool shown = false;
    for (const auto& pivot : pivots_) {
        if (pivot->Visible()) {
            pivot->SetVisible(false);
            shown = true;
        }
    }
    if (shown) {
        // Marked out of date so the next RefreshPivots brings them back.
        pivotsDirty_ = true;
        UpdateOverlay();
    }
    return shown;
}

void TDrawSite::FreePivots()
{
    pivots_.clear();
    pivotsDirty_ = true;
    UpdateOverlay();
    UpdateWindow();
}

void TDrawSite::freePivotsOf(const TDrawObject* object)
{
    const auto before = pivots_.size();
    std::erase_if(pivots_, [object](const auto& pivot) { return pivot->Owner() == object; });
    if (pivots_.size() != before)
        UpdateOverlay();
}

TPivot* TDrawSite::PivotAt(QPoint device) const
{
    // The handle added last lies on top.
    for (auto it = pivots_.rbegin(); it != pivots_.rend(); ++it) {
        if ((*it)->Visible() && (*it)->Bounds().contains(device))
            return it->get();
    }
    return nullptr;
}

// ---------------------------------------------------------------- state

void TDrawSite::SetModified(bool on)
{
    // Any modification may move objects, so handles are marked stale even when the flag does not
    // change.
    pivotsDirty_ = true;
    if (modified_ == on)
        return;
    modified_ = on;
    if (OnModifyChanged)
        OnModifyChanged();
}

void TDrawSite::objectNotified(const void* sender, const QUuid& id)
{
    // Nothing is forwarded while the site is being destroyed, and objects' destroying notices stay
    // here.
    if (destroying_ || id == Notification::GUID_SourceDestroying)
        return;
    broadcaster_.Broadcast(sender, id);
    if (id == Notification::GUID_SelectionChanged || id == Notification::GUID_MovableChanged) {
        pivotsDirty_ = true;
        UpdateOverlay();
    } else if (id == Notification::GUID_Modified) {
        SetModified(true);
    }
}

// ---------------------------------------------------------------- mouse

void TDrawSite::MouseDown(TMouseButton button, TShiftState shift, QPoint device)
{
    lastPointer_ = device;
    if (!GhostsBusy()) {
        // Handles lie above every object; a handle passes no modifiers, so
        // it never extends or toggles the selection.
        if (TPivot* pivot = PivotAt(device); pivot && pivot->Owner()) {
            // A handle press never reaches the site's own press handler directly; ObjectMouseDown
            // calls it with the left button.
            ObjectMouseDown(button, 0, *pivot->Owner(), pivot->Index(), device);
            return;
        }
        // While a ghost gesture runs, presses go straight to the site.
        if (TDrawObject* object = ObjectAt(DevToLog(device))) {
            ObjectMouseDown(button, shift, *object, -1, device);
            return;
        }
    }
    siteMouseDown(button, shift, device);
}

void TDrawSite::ObjectMouseDown(TMouseButton button, TShiftState shift, TDrawObject& object, int pivotIndex,
                                QPoint device)
{
    // Shift on a selected object defers deselecting to the release, and click drops it when the
    // object moved.
    if (object.Selected()) {
        if (shift & ssShift)
            pendingDeselect_ = true;
    } else {
        if (!(shift & ssShift))
            SetAllSelected(false);
        object.SetSelected(true);
    }
    // Other buttons only select; they take no capture and start no drag.
    if (button != TMouseButton::mbLeft)
        return;
    clickedObject_ = &object;
    captured_ = true;
    clicked_ = true;
    CaptureMouse(true);
    if (!GhostsBusy()) {
        const std::vector<TDrawObject*> selected = CollectObjects(true);
        for (TDrawObject* each : selected) {
            // With several objects selected each ghost gets -1, so a handle drags the whole
            // selection rather than resizing.
            if (each->Movable())
                each->BeginGhost(selected.size() == 1 ? pivotIndex : -1);
        }
    }
    siteMouseDown(button, shift, device);
}

void TDrawSite::siteMouseDown(TMouseButton button, TShiftState shift, QPoint device)
{
    TakeFocus();
    const QPoint logical = DevToLog(device);
    if (button != TMouseButton::mbLeft) {
        // A press with another button on empty parts clears the selection.
        SetAllSelected(false);
    } else {
        if (!GhostsBusy()) {
            TDrawObject* hit = ObjectAt(logical);
            if (!hit || !hit->Selectable()) {
                // An empty or unselectable spot is offered to the drag handler first; a handler
                // that takes it owns the whole drag and the ghost list stays idle.
                if (dragHandler_ && dragHandler_->Press(logical, shift)) {
                    dragging_ = true;
                    captured_ = true;
                    clicked_ = true;
                    CaptureMouse(true);
                    if (OnMouseDown)
                        OnMouseDown(button, shift, logical);
                    return;
                }
                if (!(shift & ssShift))
                    SetAllSelected(false);
                // Arms a rubber-band selection, which the ghost list then runs as a gesture.
                if (IGhostList* ghosts = GhostList())
                    ghosts->ArmSelect(*this);
            }
        }
        if (GhostsBusy()) {
            if (HidePivots())
                UpdateWindow();
            IGhostList* ghosts = GhostList();
            // Captures the token, not the site, so a callback arriving after the site is destroyed
            // does nothing.
            ghosts->OnCleared = [token = token_] {
                if (token->site && token->site->OnClearGhost)
                    token->site->OnClearGhost();
            };
            captured_ = true;
            clicked_ = true;
            CaptureMouse(true);
            // Whatever the ghosts hold (moved objects or a rubber band) starts from the pressed
            // point within the site's logical rectangle.
            ghosts->Begin(*this, GetLogRect(), logical, shift);
        } else {
            clicked_ = true;
            RefreshPivots();
        }
    }
    if (OnMouseDown)
        OnMouseDown(button, shift, logical);
}

void TDrawSite::MouseMove(TShiftState shift, QPoint device)
{
    lastPointer_ = device;
    const QPoint logical = DevToLog(device);
    if (dragging_ && dragHandler_) {
        dragHandler_->Move(logical, shift);
    } else if (captured_ && GhostsBusy()) {
        // Scrolls before moving, then takes the pointer position again.
        AutoScroll(device);
        GhostList()->MoveTo(shift, DevToLog(lastPointer_));
    }
    if (OnMouseMove)
        OnMouseMove(shift, logical);
}

void TDrawSite::MouseUp(TMouseButton button, TShiftState shift, QPoint device)
{
    lastPointer_ = device;
    const QPoint logical = DevToLog(device);
    // The click comes before the release is handled, while the gesture can
    // still tell whether it moved.
    if (button == TMouseButton::mbLeft && clicked_) {
        clicked_ = false;
        // A release outside the control is no click.
        if (QRect(QPoint(0, 0), controlSize_).contains(device))
            click();
    }
    bool gesture = false;
    if (button == TMouseButton::mbLeft) {
        if (dragging_) {
            dragging_ = false;
            if (dragHandler_)
                dragHandler_->Release(logical, shift);
        } else if (GhostsBusy()) {
            gesture = true;
            GhostList()->MoveTo(shift, logical);
            GhostList()->End();
        }
        captured_ = false;
        CaptureMouse(false);
    }
    if (OnMouseUp)
        OnMouseUp(button, shift, logical);
    // After every left release the handles are rebuilt, as the gesture may have moved or
    // reselected objects.
    if (gesture || button == TMouseButton::mbLeft)
        RefreshPivots();
    clickedObject_ = nullptr;
    pendingDeselect_ = false;
}

void TDrawSite::click()
{
    if (clickedObject_) {
        // A deselect is dropped when the ghosts moved: Shift-dragging a selected object moves it
        // and keeps it selected.
        const bool moved = GhostList() && GhostList()->Busy() && GhostList()->Moved();
        if (!moved && pendingDeselect_)
            clickedObject_->SetSelected(false);
    } else if (OnClick) {
        OnClick();
    }
    pendingDeselect_ = false;
}

void TDrawSite::DoubleClick(QPoint device)
{
    TDrawObject* object = ObjectAt(DevToLog(device));
    if (!object)
        return;
    // Reported only while the object is still on this site after editing.
    if (TDODesignerList::Instance().EditObject(*object) && object->Site() == this)
        ObjectEdited(*object);
}

bool TDrawSite::KeyStateChanged(TShiftState shift)
{
    if (!captured_ || !GhostsBusy())
        return false;
    // Re-runs the gesture at the last pointer position, so a modifier's effect shows without the
    // mouse moving.
    GhostList()->MoveTo(shift, DevToLog(lastPointer_));
    return true;
}

void TDrawSite::CancelMode()
{
    if (captured_ && GhostsBusy())
        GhostList()->Cancel();
    if (dragging_ && dragHandler_)
        dragHandler_->Cancel();
    dragging_ = false;
    const bool wasCaptured = captured_;
    captured_ = false;
    clicked_ = false;
    clickedObject_ = nullptr;
    pendingDeselect_ = false;
    // Capture is released and handles rebuilt only when a press had held the mouse.
    if (wasCaptured) {
        CaptureMouse(false);
        RefreshPivots();
    }
}

// ---------------------------------------------------------------- drawing

void TDrawSite::DrawTo(TRenderContext& target, QPoint origin, int scale)
{
    QPainter* p = target.painter;
    // The painter state is restored however drawing ends.
    TCanvasSaver saver(p);
    TCopyGuard guard(scaler_, paintingCopy_);
    p->translate(origin);
    scaler_.SetScale(scale);
    scaler_.ApplyTo(target);
    if (OnPaint) {
        TCanvasSaver background(p);
        OnPaint(target);
    }
    // The callback receives the index of each object as it is drawn, for progress display.
    FacePreview::DrawObjects(target, order_, [this](int index) {
        if (OnDrawToProgress)
            OnDrawToProgress(index);
    });
    if (OnPaintAfter) {
        TCanvasSaver after(p);
        OnPaintAfter(target);
    }
    if (Border) {
        // The frame is drawn in the target's own pixels from the origin, with a cosmetic pen so it
        // stays one pixel wide at any zoom.
        const QPoint corner = scaler_.LogToDev(target.dpi, QPoint(logWidth_, logHeight_));
        p->resetTransform();
        p->translate(origin);
        p->setPen(QPen(Qt::black, 0));
        p->setBrush(Qt::NoBrush);
        // One pixel less so the frame lies inside the page's pixels.
        p->drawRect(QRect(0, 0, corner.x() - 1, corner.y() - 1));
    }
}

void TDrawSite::PaintScene(TRenderContext& context, const QRect& area)
{
    QPainter* p = context.painter;
    TCanvasSaver saver(p);
    const QTransform base = p->worldTransform();
    p->setClipRect(area);
    if (Color.isValid())
        p->fillRect(area, Color);
    if (OnPaint) {
        TCanvasSaver background(p);
        scaler_.ApplyTo(context);
        OnPaint(context);
    }
    for (TDrawObject* object : order_) {
        if (!object->Visible())
            continue;
        // entries_ holds every object in order_, so at() finds it; each object is clipped to its
        // cached rectangle within the area.
        const QRect r = entries_.at(object).device.intersected(area);
        if (r.isEmpty())
            continue;
        TCanvasSaver each(p);
        // Each object starts from the base transform, as the previous one may have changed it.
        p->setWorldTransform(base);
        p->setClipRect(r);
        scaler_.ApplyTo(context);
        object->PaintOnScreen(context);
    }
}

void TDrawSite::PaintPivots(QPainter& painter) const
{
    for (const auto& pivot : pivots_) {
        if (!pivot->Visible())
            continue;
        const QRect r = pivot->Bounds();
        if (pivot->IsInverting()) {
            // Inverting twice gives back what was there.
            painter.save();
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.fillRect(r, Qt::white);
            painter.restore();
        } else {
            painter.fillRect(r, Qt::white);
            painter.setPen(QPen(Qt::black, 0));
            painter.setBrush(Qt::NoBrush);
            // Shrunk by one so the outline stays within the handle's pixels.
            painter.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
}

QRect TDrawSite::ObjectDeviceRect(const TDrawObject& object) const
{
    const TRect r = scaler_.LogRectToDev(DeviceDpi(), object.GetBounds());
    // One pixel more to the right and bottom: outlines drawn on the edge.
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
}

QRegion TDrawSite::DirtyRegion() const
{
    QRegion region;
    region.setRects(dirty_.data(), int(dirty_.size()));
    return region;
}

QRegion TDrawSite::TakeDirty()
{
    QRegion taken = DirtyRegion();
    dirty_.clear();
    return taken;
}

void TDrawSite::InvalidateDevice(const QRect& device)
{
    if (device.isEmpty())
        return;
    QRect area = device;
    // An area touching one already kept grows it; many scattered areas cost
    // more to keep apart than to draw together.
    for (auto it = dirty_.begin(); it != dirty_.end();) {
        if (it->contains(area))
            return;
        // The area is grown by one pixel for the test, so areas that only touch or abut merge too.
        if (it->intersects(area.adjusted(-1, -1, 1, 1))) {
            area = area.united(*it);
            it = dirty_.erase(it);
        } else {
            ++it;
        }
    }
    dirty_.push_back(area);
    // Beyond eight areas all collapse into their bounding rectangle; e.g. nine scattered small
    // areas become one rectangle covering them.
    if (dirty_.size() > 8) {
        QRect all;
        for (const QRect& r : dirty_)
            all = all.united(r);
        dirty_.assign(1, all);
    }
}

// ---------------------------------------------------------------- host

void TDrawSite::InvalidateObject(TDrawObject& object)
{
    auto found = entries_.find(&object);
    if (found == entries_.end())
        return;
    const QRect before = found->second.device;
    found->second.device = ObjectDeviceRect(object);
    // Both the old and the new place are repainted, so a moved object leaves no trail.
    InvalidateDevice(before);
    if (found->second.device != before)
        InvalidateDevice(found->second.device);
}

void TDrawSite::PlaceObject(TDrawObject& object)
{
    InvalidateObject(object);
}

void TDrawSite::SelectionChanged(TDrawObject&)
{
    pivotsDirty_ = true;
    UpdateOverlay();
}

bool TDrawSite::GhostsBusy() const
{
    const IGhostList* ghosts = GhostList();
    return ghosts && ghosts->Busy();
}

QPoint TDrawSite::VisibleCentreDevice() const
{
    return QPoint(controlSize_.width() / 2, controlSize_.height() / 2);
}

QPoint TDrawSite::VisibleCentre() const
{
    return DevToLog(VisibleCentreDevice());
}

void TDrawSite::ClearGhosts()
{
    if (IGhostList* ghosts = GhostList())
        ghosts->Cancel();
}

void TDrawSite::RecordAdd(TDrawObject& object, const QString& caption)
{
    // Only objects placed on this site get an add step.
    if (object.Site() != this)
        return;
    auto step = std::make_unique<TDOAddAction>(object);
    step->Caption = caption;
    TActionList::Instance().Add(std::move(step));
}

void TDrawSite::SetSiteCursor(int cursor)
{
    if (cursor_ == cursor)
        return;
    cursor_ = cursor;
    CursorChanged();
}

bool TDrawSite::ObjectCreated(TDrawObject& object)
{
    return OnObjectCreated && OnObjectCreated(object);
}

void TDrawSite::ObjectEdited(TDrawObject& object)
{
    if (OnObjectEdited)
        OnObjectEdited(object);
}
