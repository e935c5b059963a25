#pragma once

#include <QDateTime>
#include <QString>

// The date formatter used by date stamps, with the format grammar users'
// designs are written in: yyyy yy (y), mm m (minutes right after h or hh),
// mmm mmmm (month names), dd d, ddd dddd (day names), ddddd dddddd (short and
// long date), e ee g gg (Japanese era year and name), c, hh h, nn n, ss s,
// zzz z, t tt, am/pm a/p ampm (switching h to 12 hours), "/" and ":" as the
// date and time separators, and literal text in double or single quotes.
// Letters are case-insensitive except in am/pm and a/p, whose case is kept.
// Names follow the Japanese locale.
QString FormatDateTimeText(const QString& format, const QDateTime& value);

// A date stamp's text: the format may use $(LongMonthA), $(LongMonthB),
// $(LongMonthC), $(ShortMonthA), $(ShortMonthB) and $(ShortMonthC) for the
// English month name ("January", "january", "JANUARY", "Jan", "jan", "JAN").
// The date is days since 1899-12-30.
QString FormatLabelDate(const QString& format, double date);
