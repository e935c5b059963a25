#pragma once

#include <QString>
#include <QStringList>

// Multi-line text as the program stores and edits it: every line ends with
// CR LF; when read back a line ends at CR LF, LF or CR, and a final line
// break adds no empty line.
namespace TextLines {

QString Join(const QStringList& lines);
QStringList Split(const QString& text);

}  // namespace TextLines
