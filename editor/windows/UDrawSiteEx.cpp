/*
 * A Qt widget that hosts the draw site. It carries out the site's hooks for repainting, mouse
 * capture, focus, scrolling and the pointer, and turns Qt mouse, key, focus, activation and drag
 * events into the site's calls. Painting goes through a cached scene image: updateScene repaints
 * only the dirty region, or everything after a resize, through PaintScene. Render then copies the
 * exposed part and draws the after-paint callback, border, pivots and ghost outlines on top each
 * time. Pointer numbers from pivots, objects or the site become Qt cursors through CursorOfNumber.
 * Scrolling and the visible centre assume the widget sits in a QScrollArea's viewport.
 */
#include "editor/windows/UDrawSiteEx.h"

#include "editor/UGhostList.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace {

// The turning cursor: an open circle with an arrow head, drawn once.
QCursor rotationCursor()
{
    // Built on the first call only and reused after that.
    static const QCursor cursor = [] {
        QPixmap picture(32, 32);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath arc;
        // The arc starts at 60 degrees and sweeps 280, leaving a gap. The arrow head is placed at
        // the point where the arc ends.
        arc.arcMoveTo(QRectF(6, 6, 20, 20), 60);
        arc.arcTo(QRectF(6, 6, 20, 20), 60, 280);
        const QPointF end = arc.currentPosition();
        QPainterPath head;
        head.moveTo(end + QPointF(-5, -4));
        head.lineTo(end + QPointF(3, -1));
        head.lineTo(end + QPointF(-1, 6));
        head.closeSubpath();
        // Each shape is drawn twice: first wide in white, then narrower in black on top. The white
        // rim keeps the cursor visible on dark backgrounds.
        for (const auto& [colour, width] : {std::pair{Qt::white, 4.0}, std::pair{Qt::black, 2.0}}) {
            p.setPen(QPen(colour, width));
            p.setBrush(Qt::NoBrush);
            p.drawPath(arc);
            p.setBrush(colour);
            p.drawPath(head);
        }
        p.end();
        // The hot spot is the centre of the 32-pixel picture.
        return QCursor(picture, 16, 16);
    }();
    return cursor;
}

TMouseButton buttonOf(Qt::MouseButton button)
{
    // Any button other than right and middle, including no button, reports as left.
    switch (button) {
    case Qt::RightButton:
        return TMouseButton::mbRight;
    case Qt::MiddleButton:
        return TMouseButton::mbMiddle;
    default:
        return TMouseButton::mbLeft;
    }
}

}  // namespace

QCursor CursorOfNumber(int number)
{
    // Several numbers share one Qt shape, 3 gives the turning cursor, and any number not listed
    // gives the arrow.
    switch (number) {
    case -1:
        return QCursor(Qt::BlankCursor);
    case -3:
        return QCursor(Qt::CrossCursor);
    case -4:
        return QCursor(Qt::IBeamCursor);
    case -5:
    case -22:
        return QCursor(Qt::SizeAllCursor);
    case -6:
        return QCursor(Qt::SizeBDiagCursor);
    case -7:
        return QCursor(Qt::SizeVerCursor);
    case -8:
        return QCursor(Qt::SizeFDiagCursor);
    case -9:
        return QCursor(Qt::SizeHorCursor);
    case -10:
        return QCursor(Qt::UpArrowCursor);
    case -11:
    case -17:
        return QCursor(Qt::WaitCursor);
    case -12:
    case -16:
        return QCursor(Qt::DragMoveCursor);
    case -13:
    case -18:
        return QCursor(Qt::ForbiddenCursor);
    case -14:
        return QCursor(Qt::SplitHCursor);
    case -15:
        return QCursor(Qt::SplitVCursor);
    case -19:
        return QCursor(Qt::BusyCursor);
    case -20:
        return QCursor(Qt::WhatsThisCursor);
    case -21:
        return QCursor(Qt::PointingHandCursor);
    case 3:
        return rotationCursor();
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

// During a key event the modifiers may not yet show the key itself. fold sets the flag when the
// modifier key is pressed and clears it when released, so the result is the state after the event.
// For example, releasing Shift clears ssShift even if modifiers still has ShiftModifier.
TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, int key, bool pressed)
{
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    const auto fold = [&](int flag) { shift = pressed ? (shift | flag) : (shift & ~flag); };
    if (key == Qt::Key_Shift)
        fold(ssShift);
    else if (key == Qt::Key_Alt)
        fold(ssAlt);
    else if (key == Qt::Key_Control)
        fold(ssCtrl);
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    return shift;
}

// Mouse tracking lets moves without a button update the pointer. The widget is marked opaque
// because Render copies the scene image over every exposed pixel, so Qt need not clear the
// background first.
TDrawSiteEx::TDrawSiteEx(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DrawSite"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (logicalDpiY() > 0)
        SetDeviceDpi(logicalDpiY());
    UpdateBounds();
}

TDrawSiteEx::~TDrawSiteEx() = default;

void TDrawSiteEx::showEvent(QShowEvent* event)
{
    // The screen's resolution, kept: asking the window for it each time an
    // object changes would cost more than the change.
    if (logicalDpiY() > 0)
        SetDeviceDpi(logicalDpiY());
    QWidget::showEvent(event);
}

QScrollArea* TDrawSiteEx::ScrollArea() const
{
    // The site's parent is the scroll area's viewport, whose parent is the area itself. The result
    // is null when the site is not in one.
    QWidget* viewport = parentWidget();
    return viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
}

// ---------------------------------------------------------------- the site's hooks

void TDrawSiteEx::ControlResized(QSize size)
{
    // Clearing sceneValid_ makes the next paint rebuild the whole scene image. The size is kept at
    // least 1 by 1.
    sceneValid_ = false;
    resize(size.expandedTo(QSize(1, 1)));
}

void TDrawSiteEx::InvalidateDevice(const QRect& device)
{
    // The site records the area as dirty for updateScene, and Qt schedules a paint of the same
    // rectangle.
    TDrawSite::InvalidateDevice(device);
    update(device);
}

void TDrawSiteEx::UpdateOverlay()
{
    update();
}

void TDrawSiteEx::UpdateWindow()
{
    // repaint paints at once, unlike the deferred update used for the overlay.
    repaint();
}

void TDrawSiteEx::CaptureMouse(bool on)
{
    // The grab is released only if this widget holds it, so another widget's grab is left alone.
    if (on)
        grabMouse();
    else if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

void TDrawSiteEx::TakeFocus()
{
    setFocus(Qt::MouseFocusReason);
}

QPoint TDrawSiteEx::VisibleCentreDevice() const
{
    const QWidget* viewport = parentWidget();
    if (!viewport)
        return TDrawSite::VisibleCentreDevice();
    // Half the container's client size, less the site's offset in it.
    return QPoint(viewport->width() / 2 - x(), viewport->height() / 2 - y());
}

void TDrawSiteEx::AutoScroll(QPoint device)
{
    QScrollArea* area = ScrollArea();
    if (!area)
        return;
    const QWidget* viewport = area->viewport();
    int dy = 0, dx = 0;
    QScrollBar* vertical = area->verticalScrollBar();
    QScrollBar* horizontal = area->horizontalScrollBar();
    // Scrolling goes up only when the site's top is hidden and the pointer is above the visible
    // part. It goes down only when the pointer is past the viewport's bottom and the site reaches
    // beyond it. Each call moves one single step per axis, so repeated calls keep scrolling.
    if (y() < 0 && device.y() < -y())
        dy = -vertical->singleStep();
    else if (device.y() + y() > viewport->height() && y() + height() > viewport->height())
        dy = vertical->singleStep();
    if (x() < 0 && device.x() < -x())
        dx = -horizontal->singleStep();
    else if (device.x() + x() > viewport->width() && x() + width() > viewport->width())
        dx = horizontal->singleStep();
    if (dx == 0 && dy == 0)
        return;
    vertical->setValue(vertical->value() + dy);
    horizontal->setValue(horizontal->value() + dx);
    // The site is redrawn at once so the drag in progress is shown at its new position.
    repaint();
}

void TDrawSiteEx::CursorChanged()
{
    updatePointer(LastPointer());
}

// ---------------------------------------------------------------- painting

void TDrawSiteEx::updateScene()
{
    const QSize pixels = size();
    // The dirty region is taken on every call, even when the whole image is rebuilt, so the site's
    // record is always emptied.
    QRegion todo = TakeDirty();
    if (!sceneValid_ || scene_.size() != pixels) {
        scene_ = QImage(pixels, QImage::Format_RGB32);
        scene_.setDevicePixelRatio(1);
        todo = QRegion(rect());
        sceneValid_ = true;
    }
    // Dirty areas outside the widget are cut away, and an empty result leaves the image as it is.
    todo &= QRegion(rect());
    if (todo.isEmpty())
        return;
    QPainter painter(&scene_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    TRenderContext context{&painter, DeviceDpi(), TRenderTarget::Screen};
    // Each rectangle of the region is painted on its own, so only the changed parts are redrawn.
    for (const QRect& area : todo)
        PaintScene(context, area);
}

void TDrawSiteEx::Render(QPainter& painter, const QRect& exposed)
{
    updateScene();
    // Only the exposed part is copied from the cache. Everything drawn after it is redrawn on each
    // paint and never enters the scene image.
    painter.drawImage(exposed, scene_, exposed);
    {
        TCanvasSaver saver(&painter);
        painter.setClipRect(exposed);
        painter.setRenderHint(QPainter::Antialiasing);
        TRenderContext context{&painter, DeviceDpi(), TRenderTarget::Screen};
        if (OnPaintAfter) {
            TCanvasSaver after(&painter);
            // The after-paint callback draws in logical units through the scaler. The border below
            // is drawn in device pixels.
            Scaler().ApplyTo(context);
            OnPaintAfter(context);
        }
        if (Border) {
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QPen(Qt::black, 0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRect(0, 0, width() - 1, height() - 1));
        }
    }
    // Pivots are drawn in device pixels, limited to the exposed area.
    painter.save();
    painter.setClipRect(exposed);
    PaintPivots(painter);
    painter.restore();
    // Ghost outlines appear only while the ghost list is busy and the mouse is captured, that is,
    // during a drag.
    if (IGhostList* ghosts = GhostList(); ghosts && ghosts->Busy() && Captured()) {
        TCanvasSaver saver(&painter);
        TRenderContext context{&painter, DeviceDpi(), TRenderTarget::Screen};
        Scaler().ApplyTo(context);
        ghosts->DrawOutlines(context);
    }
}

void TDrawSiteEx::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    Render(painter, event->rect());
}

// ---------------------------------------------------------------- input

void TDrawSiteEx::updatePointer(QPoint device)
{
    // A pivot under the pointer wins, then an object with a nonzero cursor; otherwise the site's
    // own cursor is used.
    int number = Cursor();
    if (const TPivot* pivot = PivotAt(device)) {
        number = pivot->Cursor();
    } else if (const TDrawObject* object = ObjectAt(DevToLog(device))) {
        if (object->Cursor() != 0)
            number = object->Cursor();
    }
    setCursor(CursorOfNumber(number));
}

void TDrawSiteEx::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MouseDown(buttonOf(event->button()), ShiftOf(event->modifiers(), event->buttons()), p);
    event->accept();
}

void TDrawSiteEx::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MouseMove(ShiftOf(event->modifiers(), event->buttons()), p);
    // While the mouse is captured the pointer is left as the current mode set it.
    if (!Captured())
        updatePointer(p);
}

void TDrawSiteEx::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MouseUp(buttonOf(event->button()), ShiftOf(event->modifiers(), event->buttons()), p);
    updatePointer(p);
}

void TDrawSiteEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        DoubleClick(event->position().toPoint());
}

void TDrawSiteEx::keyPressEvent(QKeyEvent* event)
{
    // A key the site uses for its mode is consumed. Other keys go on to the base handler.
    if (KeyStateChanged(ShiftOf(event->modifiers(), QApplication::mouseButtons(), event->key(), true)))
        return;
    QWidget::keyPressEvent(event);
}

void TDrawSiteEx::keyReleaseEvent(QKeyEvent* event)
{
    if (KeyStateChanged(ShiftOf(event->modifiers(), QApplication::mouseButtons(), event->key(), false)))
        return;
    QWidget::keyReleaseEvent(event);
}

void TDrawSiteEx::focusOutEvent(QFocusEvent* event)
{
    // Losing focus ends any mode in progress, so a drag cannot outlive the focus.
    CancelMode();
    QWidget::focusOutEvent(event);
}

void TDrawSiteEx::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ActivationChange) {
        // Deactivating or disabling the window also ends the current mode.
        if (!isActiveWindow() || !isEnabled())
            CancelMode();
    }
    QWidget::changeEvent(event);
}

// Returning false keeps Tab from moving focus away from the site.
bool TDrawSiteEx::focusNextPrevChild(bool)
{
    // The arrow and tab keys stay with the site.
    return false;
}

void TDrawSiteEx::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag is accepted only when the callback exists and agrees. Without it every drag is
    // refused.
    if (OnDragOver && OnDragOver(*event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDrawSiteEx::dragMoveEvent(QDragMoveEvent* event)
{
    if (OnDragOver && OnDragOver(*event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDrawSiteEx::dropEvent(QDropEvent* event)
{
    // Whenever a drop callback exists, the drop is accepted whatever the callback does with it.
    if (OnDragDrop) {
        OnDragDrop(*event);
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}
