/*
 * Finds a product data file by relative path: first in the installed data folders, then on a
 * product disc, which is accepted only where a marker file is present, in the configured disc
 * folder, the folder remembered from an earlier media hit, or any mount under the media roots.
 * DefaultProductSearch gathers these places, FindProductFile walks them once, and
 * LocateProductFile repeats the walk while the user answers OK to the insert-disc prompt. The
 * remembered folder is the only shared state and is read and written under gRememberedLock.
 */
#include "core/LocateProductFile.h"

#include "core/MacroTable.h"
#include "core/ProductPath.h"
#include "core/Settings.h"
#include "core/UAppFrame.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex gRememberedLock;
QString gRemembered;

bool hasMarker(const QString& folder, const QStringList& markers)
{
    for (const QString& marker : markers) {
        if (!ProductPath::Resolve(folder, marker).isEmpty())
            return true;
    }
    return false;
}

// A disc folder is accepted only when it holds a marker. A folder named
// "disk..." stands for a set of discs: its siblings disk1 ... disk9 that hold
// a marker are tried as well.
QString findOnDisc(const QString& folder, const QString& relativePath, const QStringList& markers)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    QStringList candidates;
    if (hasMarker(folder, markers))
        candidates.append(folder);
    // cleanPath drops a trailing "/", so "/media/cd/disk2/" still yields the name "disk2".
    const QFileInfo info(QDir::cleanPath(folder));
    if (info.fileName().startsWith(QLatin1String("disk"), Qt::CaseInsensitive)) {
        // For disk2 the order is disk2 itself, then disk1 and disk3 to disk9 where they carry a
        // marker; the folder itself is skipped here so it is not tried twice.
        for (int i = 1; i <= 9; ++i) {
            const QString sibling = ProductPath::Resolve(info.absolutePath(), QStringLiteral("disk%1").arg(i));
            if (!sibling.isEmpty() && sibling != info.absoluteFilePath() && hasMarker(sibling, markers))
                candidates.append(sibling);
        }
    }
    for (const QString& candidate : candidates) {
        const QString hit = ProductPath::Resolve(candidate, relativePath);
        if (!hit.isEmpty())
            return hit;
    }
    return {};
}

QStringList subfolders(const QString& dir)
{
    QStringList result;
    // Sub-folders are sorted by name, so mounts are tried alphabetically; a missing root gives
    // none.
    for (const QString& name : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        result.append(dir + QLatin1Char('/') + name);
    return result;
}

}  // namespace

TProductSearch DefaultProductSearch()
{
    TProductSearch search;
    // applicationDirPath needs an application object, so without one the executable's folders are
    // left out.
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    search.installedFolders.append(ExpandMacros(QStringLiteral("$(SysDataFolder:inessential)")));
    if (!exeDir.isEmpty()) {
        search.installedFolders.append(FindSystemDataDir(exeDir));
        search.installedFolders.append(exeDir);
    }
    search.installedFolders.removeAll(QString());
    search.installedFolders.removeAll(QStringLiteral("$(SysDataFolder:inessential)"));
    search.installedFolders.removeDuplicates();
    search.cdPath = ReadSetting(Setting::CDPath);
    search.markerNames = SplitMacroLines(ExpandMacros(QStringLiteral("$(SysKeyFile:inessential)")));
    const QString user = qEnvironmentVariable("USER");
    search.mediaRoots = {QStringLiteral("/media"), QStringLiteral("/mnt")};
    if (!user.isEmpty()) {
        search.mediaRoots.append(QStringLiteral("/media/") + user);
        search.mediaRoots.append(QStringLiteral("/run/media/") + user);
    }
    return search;
}

QString FindProductFile(const QString& relativePath, const TProductSearch& search)
{
    for (const QString& folder : search.installedFolders) {
        const QString hit = ProductPath::Resolve(folder, relativePath);
        if (!hit.isEmpty())
            return hit;
    }
    // Without marker names no disc folder can be accepted, so only the installed folders count.
    if (search.markerNames.isEmpty())
        return {};

    // Copied under the lock so the disc search runs without holding it.
    QString remembered;
    {
        QMutexLocker lock(&gRememberedLock);
        remembered = gRemembered;
    }
    // A hit in the configured or remembered folder leaves the remembered folder unchanged.
    for (const QString& folder : {search.cdPath, remembered}) {
        const QString hit = findOnDisc(folder, relativePath, search.markerNames);
        if (!hit.isEmpty())
            return hit;
    }
    for (const QString& root : search.mediaRoots) {
        for (const QString& mount : subfolders(root)) {
            const QString hit = findOnDisc(mount, relativePath, search.markerNames);
            if (!hit.isEmpty()) {
                QMutexLocker lock(&gRememberedLock);
                gRemembered = mount;
                return hit;
            }
        }
    }
    return {};
}

QString LocateProductFile(const QString& relativePath, const QString& promptName)
{
    for (;;) {
        // Rebuilt on each pass so a disc inserted while the prompt was shown is found.
        const QString hit = FindProductFile(relativePath, DefaultProductSearch());
        // An empty prompt name gives a single pass with no prompt.
        if (!hit.isEmpty() || promptName.isEmpty())
            return hit;
        const QString shown = promptName == QLatin1String("@") ? QStringLiteral("必要なファイル") : promptName;
        if (ShowMessageBox(QStringLiteral("$(SysMsgCDNotFound)"), {TMsgButton::OK, TMsgButton::Cancel}, 1, 0, {shown}) != mrOk)
            return {};
    }
}

void ForgetRememberedProductFolder()
{
    QMutexLocker lock(&gRememberedLock);
    gRemembered.clear();
}
