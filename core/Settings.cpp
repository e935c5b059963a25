/*
 * Reads and writes the program's settings as named values in a registry key whose path comes from
 * expanding a macro with the frame's table. Every read or write opens a new TRegistryKey on that
 * path. Every write commits at once, so each one stands on its own. The descriptor overloads only
 * turn a constexpr name and default into QStrings and call the plain functions.
 */
#include "core/Settings.h"

#include "core/Registry.h"
#include "core/UAppFrame.h"

QString SettingsKeyPath()
{
    TAppFrame* frame = TAppFrame::Instance();
    if (!frame)
        return {};
    // A macro that cannot be expanded raises EMacroString; it is turned into an empty path instead
    // of reaching the caller.
    try {
        return frame->Macro().Expand(QStringLiteral("$(SysRegistryKey:inessential)"));
    } catch (const EMacroString&) {
        return {};
    }
}

bool ReadSettingBool(const QString& name, bool defaultValue)
{
    return TRegistryKey(SettingsKeyPath()).ReadBool(name, defaultValue);
}

int ReadSettingInteger(const QString& name, int defaultValue)
{
    return TRegistryKey(SettingsKeyPath()).ReadInteger(name, defaultValue);
}

QString ReadSettingString(const QString& name, const QString& defaultValue)
{
    return TRegistryKey(SettingsKeyPath()).ReadString(name, defaultValue);
}

void WriteSettingBool(const QString& name, bool value)
{
    TRegistryKey key(SettingsKeyPath());
    key.WriteBool(name, value);
    key.Commit();
}

void WriteSettingInteger(const QString& name, int value)
{
    TRegistryKey key(SettingsKeyPath());
    key.WriteInteger(name, value);
    key.Commit();
}

void WriteSettingString(const QString& name, const QString& value)
{
    TRegistryKey key(SettingsKeyPath());
    key.WriteString(name, value);
    key.Commit();
}

bool ReadSetting(const BoolSetting& s)
{
    return ReadSettingBool(QLatin1String(s.name), s.defaultValue);
}

int ReadSetting(const IntSetting& s)
{
    return ReadSettingInteger(QLatin1String(s.name), s.defaultValue);
}

QString ReadSetting(const StringSetting& s)
{
    return ReadSettingString(QLatin1String(s.name), QString::fromUtf8(s.defaultValue));
}

void WriteSetting(const BoolSetting& s, bool value)
{
    WriteSettingBool(QLatin1String(s.name), value);
}

void WriteSetting(const IntSetting& s, int value)
{
    WriteSettingInteger(QLatin1String(s.name), value);
}

void WriteSetting(const StringSetting& s, const QString& value)
{
    WriteSettingString(QLatin1String(s.name), value);
}

int ProxyPortNumber()
{
    bool ok = false;
    // Example: "  8080 " trims to "8080" and gives 8080, while the empty default or "abc" fails
    // toInt and gives 80.
    const int port = ReadSetting(Setting::ProxyPort).trimmed().toInt(&ok);
    return ok ? port : 80;
}
