#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Asks for a folder of music files ("パスの選択") and lists its files (not
// its folders) into the list, in the order the file system gives them.
// False when the user cancelled.
bool SelectMusicFolder(QStringList& list, QString& folder, QWidget* owner);

// Tests answer the folder question instead of the dialog: the hook sets the
// folder and returns false to cancel. Null restores the dialog.
void SetSelectMusicFolderHook(std::function<bool(QString& folder)> hook);
