/*
 * Stores and restores window bounds through the settings registry. The WindowPlacement functions
 * keep left, top, width and height under the main settings key, prefixed with a component name,
 * and centre a size limited to the screen when values are missing. TEnvIniIO keeps the four edges
 * under its own sub-key and turns down stored positions that fail its screen checks.
 */
#include "core/WindowPlacement.h"

#include "core/Registry.h"
#include "core/Settings.h"
#include "core/UAppFrame.h"

#include <algorithm>

namespace WindowPlacement {

void Save(const QString& componentName, const QRect& normalBounds)
{
    TRegistryKey key(SettingsKeyPath());
    key.WriteInteger(componentName + QStringLiteral("Left"), normalBounds.left());
    key.WriteInteger(componentName + QStringLiteral("Top"), normalBounds.top());
    key.WriteInteger(componentName + QStringLiteral("Width"), normalBounds.width());
    key.WriteInteger(componentName + QStringLiteral("Height"), normalBounds.height());
    key.Commit();
}

QRect Restore(const QString& componentName, QSize defaultSize, QSize screenSize)
{
    // Example: a 1200x900 default on a 1024x768 screen gives 1024x768 at (0,0); on a 1920x1080
    // screen it gives 1200x900 at (360,90).
    const int w = std::min(defaultSize.width(), screenSize.width());
    const int h = std::min(defaultSize.height(), screenSize.height());
    // Each value falls back on its own, so a stored Left together with a missing Top gives the
    // saved left and a centred top.
    const int left = ReadSettingInteger(componentName + QStringLiteral("Left"), (screenSize.width() - w) / 2);
    const int top = ReadSettingInteger(componentName + QStringLiteral("Top"), (screenSize.height() - h) / 2);
    const int width = ReadSettingInteger(componentName + QStringLiteral("Width"), w);
    const int height = ReadSettingInteger(componentName + QStringLiteral("Height"), h);
    return QRect(left, top, width, height);
}

}  // namespace WindowPlacement

TEnvIniIO::TEnvIniIO(const QString& name)
{
    const QString root = SettingsKeyPath();
    if (!root.isEmpty())
        keyPath_ = root + QLatin1Char('\\') + name;
}

void TEnvIniIO::SaveBounds(const QRect& bounds)
{
    TRegistryKey key(keyPath_);
    key.WriteInteger(QStringLiteral("FormLeft"), bounds.left());
    key.WriteInteger(QStringLiteral("FormTop"), bounds.top());
    // Right and Bottom are stored as left + width and top + height, and RestoreBounds subtracts
    // them again, so sizes come back unchanged.
    key.WriteInteger(QStringLiteral("FormRight"), bounds.left() + bounds.width());
    key.WriteInteger(QStringLiteral("FormBottom"), bounds.top() + bounds.height());
    key.Commit();
}

std::optional<QRect> TEnvIniIO::RestoreBounds(QSize screenSize) const
{
    const TRegistryKey key(keyPath_);
    // -1 marks a value that is missing; the negative test below rejects it together with any
    // negative value that was stored.
    const int left = key.ReadInteger(QStringLiteral("FormLeft"), -1);
    const int top = key.ReadInteger(QStringLiteral("FormTop"), -1);
    const int right = key.ReadInteger(QStringLiteral("FormRight"), -1);
    const int bottom = key.ReadInteger(QStringLiteral("FormBottom"), -1);
    // Example on a 1920x1080 screen: left 1903 passes and 1904 fails (1904 + 16 >= 1920); top 1064
    // passes and 1065 fails, because the top test uses > and not >=.
    if (left < 0 || top < 0 || right < 0 || bottom < 0 || left + 16 >= screenSize.width() ||
        top + 16 > screenSize.height())
        return std::nullopt;
    return QRect(left, top, right - left, bottom - top);
}
