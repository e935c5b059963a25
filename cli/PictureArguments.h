#pragma once

#include "core/PersistentTypes.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

// Reading the values of the picture and gradient verbs' options. Each
// throws CliUsageError naming the option when a value does not read.
namespace PictureArguments {

// The value after an option (advancing i).
QString Value(const QStringList& args, qsizetype& i);
int Integer(const QString& option, const QString& value);
// "#RRGGBB", a colour name ("clRed", "clNone"), "$BBGGRR" or a decimal
// stored colour.
TColor Color(const QString& option, const QString& value);
QList<TColor> Colors(const QString& option, const QString& value);
// "WxH" with both at least 1.
QSize Size(const QString& option, const QString& value);
// Comma-separated integers, exactly `count` of them.
QList<int> Integers(const QString& option, const QString& value, int count);

}  // namespace PictureArguments
