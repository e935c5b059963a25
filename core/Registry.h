#pragma once

#include "core/Exception.h"

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

VELMORA_DECLARE_EXCEPTION(ERegistryException, Exception);

// The error of a setting that could not be stored; `where` names the file or
// service that refused it.
ERegistryException SettingsSaveError(const QString& where);
// The error of a setting that could not be read back.
ERegistryException SettingsReadError(const QString& where);

// A key of the per-user settings hive, addressed by a registry-style path
// ("Software\Vendor\Product\1.0\Settings\OpenFileHistory"). The hive is one
// INI file; a key is a group in it. Opening a key for reading never creates
// anything; the first write creates it. Integers and Booleans are stored as
// decimal text, Booleans as 1 and 0.
//
// Writes collect in memory; Commit writes the whole hive file once (aside,
// then renamed into place), so a batch of values costs one rewrite:
//
//   TRegistryKey key(path);
//   key.WriteInteger("Left", 10);
//   key.WriteInteger("Top", 20);
//   key.Commit();                 // raises ERegistryException on failure
//
// A key destroyed with changes not committed still writes them, but can no
// longer report a failure.
class TRegistryKey {
public:
    // The hive file; empty means the frame's settings file (or none at all
    // without a frame, when reads give defaults and writes are dropped).
    TRegistryKey(const QString& keyPath, const QString& hiveFile = {});
    ~TRegistryKey();
    TRegistryKey(const TRegistryKey&) = delete;
    TRegistryKey& operator=(const TRegistryKey&) = delete;

    bool IsAvailable() const { return settings_ != nullptr; }
    const QString& Path() const { return path_; }

    bool KeyExists() const;
    bool ValueExists(const QString& name) const;
    QStringList ValueNames() const;
    QStringList KeyNames() const;

    QString ReadString(const QString& name, const QString& defaultValue = {}) const;
    int ReadInteger(const QString& name, int defaultValue = 0) const;
    bool ReadBool(const QString& name, bool defaultValue = false) const;

    void WriteString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int value);
    void WriteBool(const QString& name, bool value);
    void DeleteValue(const QString& name);
    // Removes the key with all its values and sub-keys.
    void DeleteKey();

    // Writes the changes made since the last Commit to the hive file.
    // Raises ERegistryException when the file cannot be written.
    void Commit();

private:
    QString group() const;

    QString path_;
    std::unique_ptr<QSettings> settings_;
    bool pending_ = false;
};
