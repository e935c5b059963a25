#pragma once

#include "editor/UDrawSite.h"

#include <QCursor>
#include <QImage>
#include <QWidget>

#include <functional>

class QScrollArea;

// The pointer shape a stored cursor number stands for (0 the default arrow,
// -21 the hand, -3 the cross, 3 the rotation cursor, ...).
QCursor CursorOfNumber(int number);

// The draw site as a window, meant to sit in a scroll area. Its picture is
// kept: objects are drawn into a kept image, and only the areas of objects
// that changed are drawn again; the paint-after layer, the frame, the
// handles and the outlines of a drag are drawn over it on every paint.
class TDrawSiteEx : public QWidget, public TDrawSite {
    Q_OBJECT
public:
    explicit TDrawSiteEx(QWidget* parent = nullptr);
    ~TDrawSiteEx() override;


    // Drops on the site itself (the objects never take drops); without a
    // handler the drop goes on to the window around it.
    std::function<bool(QDragMoveEvent&)> OnDragOver;
    std::function<void(QDropEvent&)> OnDragDrop;

    // The picture of the exposed area as a paint shows it (the kept image
    // brought up to date first). Paints and benchmarks go through here.
    void Render(QPainter& painter, const QRect& exposed);
    // The kept image of objects (for tests).
    const QImage& Scene() const { return scene_; }

    // The scroll area holding the site, when there is one.
    QScrollArea* ScrollArea() const;

protected:
    // TDrawSite
    void ControlResized(QSize size) override;
    void InvalidateDevice(const QRect& device) override;
    void UpdateOverlay() override;
    void UpdateWindow() override;
    void CaptureMouse(bool on) override;
    void TakeFocus() override;
    QPoint VisibleCentreDevice() const override;
    void AutoScroll(QPoint device) override;
    void CursorChanged() override;

    // QWidget
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void updateScene();
    void updatePointer(QPoint device);

    QImage scene_;
    bool sceneValid_ = false;
};

// The state of the modifier keys and buttons of a Qt event. A modifier
// key's own press or release is folded in: the platform reports the state
// from before the event.
TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, int key = 0, bool pressed = false);
