#pragma once

#include "core/Mcrstr.h"

#include <QString>
#include <QStringList>

// Where this installation lives and runs; the source of the values the
// frame's macro table gains at start-up.
struct TRuntimeInfo {
    QString exePath;         // the running program's full path
    QString systemDataDir;   // shipped, read-only data (catalogue seed, samples, help)
    QString userDataDir;     // the user's writable data (catalogue copy, databases, albums)
    QString userCacheDir;    // thumbnail caches
    QString userConfigDir;   // the settings file
    int versionMajor = 1, versionMinor = 0, versionRelease = 0, versionBuild = 0;
};

// The running program's paths: the XDG folders of the user, and the shipped
// data folder found next to the executable (installed "<prefix>/share/velmora"
// or "data" beside it in a build tree).
TRuntimeInfo CurrentRuntimeInfo();

// The shipped data folder for an executable in the given folder.
QString FindSystemDataDir(const QString& exeDir);

// The lines the program gives its frame's table, in order.
QStringList DefaultMacroLines();

// Adds the values known only at run time (CRLF, Quote, ExeDir, AppDataDir,
// ShortVer, LongVer, the data folders, ...).
void AddRuntimeMacros(TMacroString& table, const TRuntimeInfo& info);

// The settings file that stands for the per-user registry hive, in the
// user's configuration folder.
QString DefaultSettingsFile(const TRuntimeInfo& runtime = CurrentRuntimeInfo());

// Splits a macro value that lists several names one per line.
QStringList SplitMacroLines(const QString& expanded);
