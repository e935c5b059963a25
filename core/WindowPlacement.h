#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// Remembered window bounds, kept apart from the windows themselves so the
// rules can be checked without a display.
namespace WindowPlacement {

// Writes a window's normal (restored) bounds as the settings <name>Left,
// <name>Top, <name>Width and <name>Height.
void Save(const QString& componentName, const QRect& normalBounds);

// The normal bounds to give a window: the default size is first limited to
// the screen; missing values take that size, centred on the screen.
QRect Restore(const QString& componentName, QSize defaultSize, QSize screenSize);

}  // namespace WindowPlacement

// The bounds of one window in its own sub-key "$(SysRegistryKey)\<name>",
// as FormLeft, FormTop, FormRight and FormBottom.
class TEnvIniIO {
public:
    explicit TEnvIniIO(const QString& name);

    void SaveBounds(const QRect& bounds);
    // The stored rectangle, or nothing when the window should keep its size
    // and be centred on its owner: a value is missing or negative, or the
    // stored position lies off the screen's right or bottom edge.
    std::optional<QRect> RestoreBounds(QSize screenSize) const;

    const QString& KeyPath() const { return keyPath_; }

private:
    QString keyPath_;
};
