/*
 * Asks the user, or a test hook standing in for the dialog, for a music folder and lists its files
 * with ListMusicFolder.
 */
#include "album/windows/FSelectDir.h"

#include "album/MusicImport.h"

#include <QDir>
#include <QFileDialog>

namespace {

std::function<bool(QString&)>& hook()
{
    // There is one hook for the whole program, set by SetSelectMusicFolderHook; an empty function
    // means the dialog is used.
    static std::function<bool(QString&)> answer;
    return answer;
}

}  // namespace

void SetSelectMusicFolderHook(std::function<bool(QString& folder)> answer)
{
    hook() = std::move(answer);
}

bool SelectMusicFolder(QStringList& list, QString& folder, QWidget* owner)
{
    // The hook and the dialog work on a copy, so folder and list change only when an existing
    // folder was chosen; the stored folder is cleaned, so /music/../cd/ becomes /cd.
    QString chosen = folder;
    if (hook()) {
        if (!hook()(chosen))
            return false;
    } else {
        // With no folder given, the dialog starts in the user's home folder.
        QFileDialog dialog(owner, QStringLiteral("パスの選択"), folder.isEmpty() ? QDir::homePath() : folder);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        chosen = dialog.selectedFiles().first();
    }
    if (chosen.isEmpty() || !QDir(chosen).exists())
        return false;
    folder = QDir::cleanPath(chosen);
    list = ListMusicFolder(folder);
    return true;
}
