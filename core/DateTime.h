#pragma once

#include <QDateTime>

// Date-times as stored in documents: days since 1899-12-30 00:00 as a double,
// the fraction being the time of day. For dates before the epoch the integer
// part counts days backwards while the fraction still runs forwards
// (-1.25 is 1899-12-29 06:00).
namespace DateTime {

double FromQDateTime(const QDateTime& dt);
QDateTime ToQDateTime(double days);

// Today at midnight / now, in local time, as stored values.
double Now();
double Today();

// Splits a stored value into its date and time parts. Values come from files:
// one that is not a number or lies outside the years 1 to 9999 gives an
// invalid date and time.
QDate DatePart(double days);
QTime TimePart(double days);

}  // namespace DateTime
