/*
 * Converts QDateTime values to and from stored day counts since the epoch, and rejects NaN and
 * out-of-range counts before QDate sees them.
 */
#include "core/DateTime.h"

#include <cmath>

namespace DateTime {
namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
// 0001-01-01 and the day after 9999-12-31.
constexpr double kFirstDay = -693593.0;
constexpr double kEndDay = 2958466.0;

bool inRange(double days)
{
    return days > kFirstDay - 1 && days < kEndDay;  // false for NaN too
}
}  // namespace

double FromQDateTime(const QDateTime& dt)
{
    const qint64 days = kEpoch.daysTo(dt.date());
    const double fraction = dt.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the fraction is subtracted, so two days earlier at 18:00 gives -2 - 0.75 =
    // -2.75.
    return days >= 0 ? days + fraction : days - fraction;
}

QDate DatePart(double days)
{
    if (!inRange(days))
        return {};
    return kEpoch.addDays(static_cast<qint64>(std::trunc(days)));
}

QTime TimePart(double days)
{
    if (!inRange(days))
        return {};
    double fraction = std::fabs(days - std::trunc(days));
    qint64 ms = std::llround(fraction * kMsPerDay);
    // A fraction just under 1 can round up to a full day, which fromMSecsSinceStartOfDay would
    // reject, so it is held at the last millisecond of the day.
    if (ms >= 86400000)
        ms = 86399999;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

QDateTime ToQDateTime(double days)
{
    return QDateTime(DatePart(days), TimePart(days));
}

double Now()
{
    return FromQDateTime(QDateTime::currentDateTime());
}

double Today()
{
    return static_cast<double>(kEpoch.daysTo(QDate::currentDate()));
}

}  // namespace DateTime
