/*
 * Connects real windows to the stored placement records. Geometry is saved as the window's normal
 * geometry and restored within the available size of the window's screen, either keyed by the
 * window's object name or held in an environment store.
 */
#include "core/windows/WindowPlacementWidgets.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

QSize screenSizeOf(const QWidget* window)
{
    // Falls back to the primary screen, and then to 1024 by 768 when no screen is known.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(1024, 768);
}

}  // namespace

void SaveWindowPlacement(const QWidget* window)
{
    // normalGeometry keeps the unmaximised bounds, so a window closed while maximised is restored
    // at its normal size.
    WindowPlacement::Save(window->objectName(), window->normalGeometry());
}

void RestoreWindowPlacement(QWidget* window, int defaultWidth, int defaultHeight)
{
    const QRect bounds =
        WindowPlacement::Restore(window->objectName(), QSize(defaultWidth, defaultHeight), screenSizeOf(window));
    // Setting the geometry of a maximised window changes its normal bounds only.
    window->setGeometry(bounds);
}

void SaveEnvBounds(TEnvIniIO& store, const QWidget* window)
{
    store.SaveBounds(window->normalGeometry());
}

void RestoreEnvBounds(const TEnvIniIO& store, QWidget* window)
{
    if (const auto bounds = store.RestoreBounds(screenSizeOf(window))) {
        window->setGeometry(*bounds);
        return;
    }
    if (const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
        QRect r = window->geometry();
        r.moveCenter(owner->geometry().center());
        window->setGeometry(r);
    }
}
