/*
 * Base behaviour of every drawn object and of label objects. TDrawObject publishes its stream
 * properties and owns a notifier whose change handler invalidates the object on its site and calls
 * OnModify. Drawing runs DrawTo, which clips to the bounds, then PaintContents, which calls Paint
 * directly or through an off-screen alpha blend. PaintOnScreen adds a border and a failure marker.
 * Assign copies properties through the virtual assignProperties chain, each class adding its own
 * fields. TLabelObject adds the do-not-print and blend settings and asks the designer list for
 * handles and ghosts. TLORectBase keeps a normalised rectangle and reports moves to its site.
 */
#include "objects/UDrawObject.h"

#include "canvas/UScaler.h"
#include "core/Rounding.h"
#include "core/UAppFrame.h"
#include "objects/UDODesigner.h"

#include <QPainter>

VELMORA_PROPERTIES(TDrawObject, TComponent)
{
    // The on-screen rectangle is derived from the bounds and never stored;
    // rectangular objects publish their object rectangle here instead.
    d.Integer("Left", [](const TDrawObject& o) { return o.GetBounds().Left; }, [](TDrawObject&, int) {}).Stored(false);
    d.Integer("Top", [](const TDrawObject& o) { return o.GetBounds().Top; }, [](TDrawObject&, int) {}).Stored(false);
    d.Integer("Width", [](const TDrawObject& o) { return o.GetBounds().Width(); }, [](TDrawObject&, int) {}).Stored(false);
    d.Integer("Height", [](const TDrawObject& o) { return o.GetBounds().Height(); }, [](TDrawObject&, int) {}).Stored(false);
    // Objects read from a stream start with cursor 0; the creator gives new objects its hand-point
    // cursor.
    d.Integer("Cursor", &TDrawObject::Cursor, &TDrawObject::SetCursor).Default(0);
    d.String("Hint", &TDrawObject::Hint, &TDrawObject::SetHint);
    d.Bool("Border", &TDrawObject::Border, &TDrawObject::SetBorder);
    d.Reference("PopupMenu", &TDrawObject::PopupMenu, &TDrawObject::SetPopupMenu);
    d.Bool("Movable", &TDrawObject::Movable, &TDrawObject::SetMovable).Default(true);
    d.Bool("Selectable", &TDrawObject::Selectable, &TDrawObject::SetSelectable).Default(true);
    d.Integer("LayerGroup", &TDrawObject::LayerGroup, &TDrawObject::SetLayerGroup);
    // Documents never hold a handler; one that does is read and dropped.
    d.Method("OnModify", [](const TDrawObject&) { return QString(); }, [](TDrawObject&, const QString&) {});
    // The appendix streams straight into appendix_, so reading it bypasses SetAppendix and raises
    // no change.
    d.Object("Appendix", &TDrawObject::appendix_);
}

// The listener forwards every notification to Notify, which the base class ignores.
TDrawObject::TDrawObject()
    : notifier_(this),
      listener_([this](const void* sender, const QUuid& id) { Notify(sender, id); })
{
    // Every change repaints the object on its site before the OnModify handler runs.
    notifier_.SetOnChange([this] {
        invalidate();
        if (OnModify)
            OnModify(*this);
    });
}

TDrawObject::~TDrawObject() = default;

// An object without a site has nothing to repaint.
void TDrawObject::invalidate()
{
    if (site_)
        site_->InvalidateObject(*this);
}

void TDrawObject::SetBorder(bool on)
{
    if (border_ == on)
        return;
    border_ = on;
    invalidate();
}

void TDrawObject::SetSelectable(bool on)
{
    if (selectable_ == on)
        return;
    selectable_ = on;
    // An object that may no longer be selected is deselected, which also broadcasts and tells the
    // site.
    if (!on && selected_)
        SetSelected(false);
}

void TDrawObject::SetLayerGroup(int32_t group)
{
    // No change is raised and the object is not moved; the Z-order helpers read the new group the
    // next time they run.
    layerGroup_ = group;
}

void TDrawObject::SetVisible(bool on)
{
    if (visible_ == on)
        return;
    visible_ = on;
    invalidate();
}

void TDrawObject::SetAppendix(const TStringList& lines)
{
    // Equal lists change nothing; a real change goes through the notifier, so it repaints and
    // calls OnModify.
    if (appendix_ == lines)
        return;
    appendix_.SetLines(lines.Lines());
    Changed();
}

bool TDrawObject::IsBlendNeeded() const
{
    const auto* blend = Supports<IDOBlend>(this);
    // A ratio of 100 with shade off needs no blending, and plain Paint is used.
    return blend && (blend->GetBlendRatio() != 100 || blend->GetBlendShade());
}

void TDrawObject::DrawMask(TRenderContext& maskContext)
{
    // This mask marks the whole working area as fully covered (255), so only the ratio sets the
    // alpha.
    maskContext.painter->fillRect(QRect(-16384, -16384, 32767, 32767), QColor(255, 255, 255));
}

void TDrawObject::PaintContents(TRenderContext& context)
{
    if (!IsBlendNeeded()) {
        Paint(context);
        return;
    }
    // The blend is an alpha composition drawn with the painter, so screen,
    // bitmaps, printers and PDF all get the same result without reading
    // pixels back from the target. The working area is the visible part of
    // the bounds, widened by 5 device pixels for anti-aliased edges.
    QPainter* target = context.painter;
    const std::optional<QRect> area = OffscreenDeviceRect(target, GetBounds().ToQRect(), 5);
    // When no working area comes back, nothing is drawn.
    if (!area)
        return;
    // The target's transform is followed by a shift, so the area's top-left corner lands on pixel
    // (0,0) of the images.
    const QTransform toArea = target->worldTransform() * QTransform::fromTranslate(-area->x(), -area->y());
    const int ratio = [this] {
        const auto* blend = Supports<IDOBlend>(this);
        return blend ? std::clamp(blend->GetBlendRatio(), 0, 100) : 100;
    }();

    QImage mask(area->size(), QImage::Format_Grayscale8);
    // Zero means uncovered, so pixels the mask leaves alone end up fully transparent.
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setWorldTransform(toArea);
        TRenderContext maskContext{&p, context.dpi, context.target};
        DrawMask(maskContext);
    }
    QImage picture(area->size(), QImage::Format_ARGB32);
    // Where Paint draws nothing but the mask covers, the white background shows at the blended
    // alpha.
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        p.setRenderHints(target->renderHints());
        p.setWorldTransform(toArea);
        TRenderContext pictureContext{&p, context.dpi, context.target};
        Paint(pictureContext);
    }
    // Coverage times ratio becomes the picture's alpha.
    for (int y = 0; y < picture.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const uchar* cover = mask.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            // Example: coverage 255 with ratio 40 gives alpha 102; coverage 0 gives 0 whatever the
            // ratio.
            const int alpha = std::min(255, Rounding::MulDiv(cover[x], ratio, 100));
            // ARGB32 is not premultiplied, so only the alpha channel needs replacing.
            row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), alpha);
        }
    }
    // The saver puts the transform back after the image is drawn in device coordinates.
    TCanvasSaver saver(target);
    target->resetTransform();
    target->drawImage(area->topLeft(), picture);
}

void TDrawObject::Notify(const void*, const QUuid&) {}

void TDrawObject::SetSelected(bool on)
{
    // Refusing applies only to selecting; deselecting always runs and broadcasts, even when
    // nothing changes.
    if (on && !selectable_)
        return;
    selected_ = on;
    notifier_.Broadcast(this, Notification::GUID_SelectionChanged);
    if (site_)
        site_->SelectionChanged(*this);
}

void TDrawObject::SetMovable(bool on)
{
    if (movable_ == on)
        return;
    movable_ = on;
    notifier_.Broadcast(this, Notification::GUID_MovableChanged);
}

void TDrawObject::Changed()
{
    notifier_.Changed();
}

void TDrawObject::DrawTo(TRenderContext& context)
{
    QPainter* p = context.painter;
    const TRect bounds = GetBounds();
    // An object wholly outside the current clip is skipped before any state is saved.
    if (p->hasClipping() && !p->clipBoundingRect().intersects(bounds.ToQRectF()))
        return;
    TCanvasSaver saver(p);
    // Contents cannot spill past the bounds; the saver restores the previous clip afterwards.
    p->setClipRect(bounds.ToQRect(), Qt::IntersectClip);
    PaintContents(context);
}

void TDrawObject::Assign(const TDrawObject& source)
{
    // The whole subclass chain of assignProperties runs while the TUpdateScope holds this object's
    // notifier.
    TUpdateScope update(notifier_);
    assignProperties(source);
}

void TDrawObject::assignProperties(const TDrawObject& source)
{
    SetBorder(source.border_);
    // Copied through the setter, so a target that cannot be selected stays unselected.
    SetSelected(source.selected_);
    SetAppendix(source.appendix_);
}

void TDrawObject::PaintOnScreen(TRenderContext& context)
{
    QPainter* p = context.painter;
    // After a paint has thrown, the flag stays set and every later screen paint shows this marker
    // instead of trying again.
    if (paintFailed_) {
        // The failure marker, in device pixels over the object's rectangle.
        const QRect device = p->worldTransform().mapRect(GetBounds().ToQRectF()).toAlignedRect();
        TCanvasSaver saver(p);
        p->resetTransform();
        p->setPen(QPen(Qt::red, 1));
        p->setBrush(QBrush(Qt::red, Qt::DiagCrossPattern));
        // Shrunk by one pixel so the 1-pixel pen stays inside the object's rectangle.
        p->drawRect(device.adjusted(0, 0, -1, -1));
        QFont font = p->font();
        font.setPointSize(12);
        p->setFont(font);
        p->drawText(device.topLeft() + QPoint(1, 1 + p->fontMetrics().ascent()), QStringLiteral("描画に失敗しました"));
        return;
    }
    // Set before painting and cleared only after PaintContents returns, so an exception leaves it
    // set.
    paintFailed_ = true;
    try {
        if (border_) {
            const QRect device = p->worldTransform().mapRect(GetBounds().ToQRectF()).toAlignedRect();
            TCanvasSaver saver(p);
            p->resetTransform();
            p->setPen(QPen(Qt::blue, 1));
            p->setBrush(Qt::NoBrush);
            p->drawRect(device.adjusted(0, 0, -1, -1));
        }
        {
            TCanvasSaver saver(p);
            PaintContents(context);
        }
        paintFailed_ = false;
    } catch (const std::exception& e) {
        invalidate();
        TAppFrame* frame = TAppFrame::Instance();
        if (frame && frame->OnException)
            frame->OnException(ExceptionMessage(e));
    }
}

// ---------------------------------------------------------------------------

VELMORA_PROPERTIES(TLabelObject, TDrawObject)
{
    d.Bool("DontPrint", &TLabelObject::DontPrint, &TLabelObject::SetDontPrint);
    d.Integer("BlendRatio", &TLabelObject::BlendRatio, &TLabelObject::SetBlendRatio).Default(100);
    d.Bool("BlendShade", &TLabelObject::BlendShade, &TLabelObject::SetBlendShade).Default(false);
}

void TLabelObject::SetDontPrint(bool on)
{
    if (dontPrint_ == on)
        return;
    dontPrint_ = on;
    Changed();
    // The change notification comes before the broadcast of the new print state.
    Notifier().Broadcast(this, Notification::GUID_DontPrintChanged);
}

void TLabelObject::SetBlendRatio(int ratio)
{
    if (blendRatio_ == ratio)
        return;
    blendRatio_ = ratio;
    Changed();
    invalidate();
}

void TLabelObject::SetBlendShade(bool on)
{
    if (blendShade_ == on)
        return;
    blendShade_ = on;
    Changed();
    invalidate();
}

void TLabelObject::SetMovable(bool on)
{
    if (Movable() == on)
        return;
    // Changed runs before the base class stores the new value and broadcasts it.
    Changed();
    TDrawObject::SetMovable(on);
}

bool TLabelObject::CreatePivots()
{
    // False when no registered designer makes handles for this object.
    return TDODesignerList::Instance().CreatePivots(*this);
}

// False when no registered designer starts a ghost for this handle.
bool TLabelObject::BeginGhost(int handle)
{
    return TDODesignerList::Instance().BeginGhost(*this, handle);
}

void TLabelObject::DrawTo(TRenderContext& context)
{
    // Decided by what the drawing is for, so printed bands and PDF pages
    // leave the object out as a printer page does.
    if (dontPrint_ && context.IsPrinterLike())
        return;
    TDrawObject::DrawTo(context);
}

void TLabelObject::assignProperties(const TDrawObject& source)
{
    TDrawObject::assignProperties(source);
    // Only the base properties are copied from a source that is not a label object.
    const auto* s = dynamic_cast<const TLabelObject*>(&source);
    if (!s)
        return;
    // Each setter compares first, so equal values raise no change.
    SetPopupMenu(s->PopupMenu());
    SetSelectable(s->Selectable());
    SetEnabled(s->Enabled());
    SetMovable(s->Movable());
    SetTag(s->Tag());
    SetHint(s->Hint());
    SetCursor(s->Cursor());
    SetDontPrint(s->dontPrint_);
    SetBlendShade(s->blendShade_);
    SetBlendRatio(s->blendRatio_);
}

// ---------------------------------------------------------------------------

VELMORA_PROPERTIES(TLORectBase, TLabelObject)
{
    // Publishes the stored rectangle under the same names the base class marks as not stored.
    d.Integer("Left", &TLORectBase::GetLeft, &TLORectBase::SetLeft);
    d.Integer("Top", &TLORectBase::GetTop, &TLORectBase::SetTop);
    d.Integer("Width", &TLORectBase::GetWidth, &TLORectBase::SetWidth);
    d.Integer("Height", &TLORectBase::GetHeight, &TLORectBase::SetHeight);
}

void TLORectBase::SetObjectRect(const TRect& r)
{
    // The normalised rectangle is compared, so a rectangle and its flipped form count as equal.
    const TRect n = r.Normalized();
    if (n == rect_)
        return;
    rect_ = n;
    // The site places the object before the change is announced.
    if (Site())
        Site()->PlaceObject(*this);
    Changed();
}

void TLORectBase::assignProperties(const TDrawObject& source)
{
    TLabelObject::assignProperties(source);
    // The rectangle is copied only from another rectangle-based object.
    if (const auto* s = dynamic_cast<const TLORectBase*>(&source))
        SetObjectRect(s->rect_);
}
