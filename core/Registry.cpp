/*
 * Implements TRegistryKey on a QSettings INI file, along with the two error factories. Every
 * access maps the key path to a group through group(). Writes and deletions change the settings in
 * memory and set pending_. Commit clears pending_ when it syncs the file, and the destructor
 * checks it to commit whatever is left, swallowing any error.
 */
#include "core/Registry.h"

#include "core/Format.h"
#include "core/UAppFrame.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

TRegistryKey::TRegistryKey(const QString& keyPath, const QString& hiveFile) : path_(keyPath)
{
    QString file = hiveFile;
    if (file.isEmpty() && TAppFrame::Instance())
        file = TAppFrame::Instance()->SettingsFile();
    // Without a file or a key path no settings object exists, and every method below then returns
    // a default or does nothing.
    if (!file.isEmpty() && !keyPath.isEmpty())
        settings_ = std::make_unique<QSettings>(file, QSettings::IniFormat);
}

TRegistryKey::~TRegistryKey()
{
    if (pending_) {
        try {
            Commit();
        } catch (const ERegistryException&) {
            // Callers that need to know commit themselves.
        }
    }
}

QString TRegistryKey::group() const
{
    QString g = path_;
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // For example, a path with a doubled backslash between Software and Vendor becomes
    // Software/Vendor.
    while (g.contains(QLatin1String("//")))  // an empty path segment is not a group
        g.replace(QLatin1String("//"), QLatin1String("/"));
    return g;
}

bool TRegistryKey::KeyExists() const
{
    if (!settings_)
        return false;
    settings_->beginGroup(group());
    // allKeys includes the values of sub-keys, so a key counts as existing when it or any sub-key
    // holds a value; an empty group does not.
    const bool exists = !settings_->allKeys().isEmpty();
    settings_->endGroup();
    return exists;
}

bool TRegistryKey::ValueExists(const QString& name) const
{
    return settings_ && settings_->contains(group() + QLatin1Char('/') + name);
}

QStringList TRegistryKey::ValueNames() const
{
    if (!settings_)
        return {};
    settings_->beginGroup(group());
    // Only direct values, not those of sub-keys.
    const QStringList names = settings_->childKeys();
    settings_->endGroup();
    return names;
}

QStringList TRegistryKey::KeyNames() const
{
    if (!settings_)
        return {};
    settings_->beginGroup(group());
    const QStringList names = settings_->childGroups();
    settings_->endGroup();
    return names;
}

QString TRegistryKey::ReadString(const QString& name, const QString& defaultValue) const
{
    if (!ValueExists(name))
        return defaultValue;
    const QVariant v = settings_->value(group() + QLatin1Char('/') + name);
    // An unquoted value with commas reads back as a list; keep it as text.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1String(", "));
    return v.toString();
}

int TRegistryKey::ReadInteger(const QString& name, int defaultValue) const
{
    if (!ValueExists(name))
        return defaultValue;
    bool ok = false;
    const int v = ReadString(name).trimmed().toInt(&ok);
    // Surrounding spaces are allowed; text that is not a whole integer, such as 4x, gives the
    // default.
    return ok ? v : defaultValue;
}

bool TRegistryKey::ReadBool(const QString& name, bool defaultValue) const
{
    // Any nonzero integer, such as 2, reads as true.
    return ReadInteger(name, defaultValue ? 1 : 0) != 0;
}

void TRegistryKey::WriteString(const QString& name, const QString& value)
{
    if (!settings_)
        return;
    settings_->setValue(group() + QLatin1Char('/') + name, value);
    pending_ = true;
}

void TRegistryKey::WriteInteger(const QString& name, int value)
{
    WriteString(name, QString::number(value));
}

void TRegistryKey::WriteBool(const QString& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

void TRegistryKey::DeleteValue(const QString& name)
{
    // Removing a value that is not there sets no pending change, so it causes no rewrite.
    if (!settings_ || !ValueExists(name))
        return;
    settings_->remove(group() + QLatin1Char('/') + name);
    pending_ = true;
}

void TRegistryKey::DeleteKey()
{
    if (!settings_ || !KeyExists())
        return;
    settings_->remove(group());
    pending_ = true;
}

ERegistryException SettingsSaveError(const QString& where)
{
    return ERegistryException(Format(QStringLiteral("設定を保存できません(%s)"), {where}));
}

ERegistryException SettingsReadError(const QString& where)
{
    return ERegistryException(Format(QStringLiteral("設定を読み込めません(%s)"), {where}));
}

void TRegistryKey::Commit()
{
    if (!settings_ || !pending_)
        return;
    // Cleared before syncing, so after a failed commit the destructor does not try again; a later
    // write sets it anew.
    pending_ = false;
    // The hive's folder is created first, so the first save into a new settings folder can
    // succeed.
    QDir().mkpath(QFileInfo(settings_->fileName()).absolutePath());
    settings_->sync();  // written aside and renamed into place by QSettings
    if (settings_->status() != QSettings::NoError)
        throw SettingsSaveError(QDir::toNativeSeparators(settings_->fileName()));
}
