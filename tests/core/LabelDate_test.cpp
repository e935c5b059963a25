/*
 * Checks the date formatting layer with two tables. FormatDateTimeText takes a QDateTime and a
 * pattern and must return the expected text. FormatLabelDate takes a stored day number and a
 * pattern that may hold month-name macros. Each row's pattern goes into the failure message, so a
 * failing row names itself.
 */
#include "core/DateTime.h"
#include "core/LabelDate.h"

#include <gtest/gtest.h>

namespace {

TEST(LabelDate, FormatterGrammar)
{
    // The 45 milliseconds show that "zzz" pads to three digits, and the one-digit month, day,
    // hour, minute and second separate the padded letters from the unpadded ones.
    const QDateTime morning(QDate(2026, 3, 5), QTime(9, 7, 3, 45));
    // An hour of 21 checks the 12-hour forms, which print 9 with a marker, against plain hh, which
    // keeps 21.
    const QDateTime evening(QDate(2019, 5, 1), QTime(21, 30, 0));
    struct Case { QDateTime value; const char* format; const char* expected; };
    // Quoted text is copied literally, ddddd and dddddd print whole dates, and "c" drops the time
    // when it is midnight. The era rows use two consecutive days that fall in different eras, with
    // the year counted from the era (e/ee).
    const Case cases[] = {
        {morning, "yyyy/mm/dd", "2026/03/05"},
        {morning, "yy-m-d", "26-3-5"},
        {morning, "YYYY.MM.DD", "2026.03.05"},
        {morning, "mmm mmmm", "3 3月"},
        {morning, "ddd dddd", "木 木曜日"},
        {morning, "hh:mm:ss", "09:07:03"},   // mm after hh means minutes
        {morning, "h:n:s.zzz", "9:7:3.045"},
        {evening, "h:nn am/pm", "9:30 pm"},
        {evening, "h:nn AM/PM", "9:30 PM"},
        {evening, "hh a/p", "09 p"},
        {morning, "h ampm", "9 午前"},
        {evening, "hh:nn", "21:30"},
        {morning, "\"yyyy\" 'mm' yyyy", "yyyy mm 2026"},
        {morning, "ddddd", "2026/03/05"},
        {morning, "dddddd", "2026年3月5日"},
        {morning, "c", "2026/03/05 9:07:03"},
        {QDateTime(QDate(2026, 3, 5), QTime(0, 0)), "c", "2026/03/05"},
        {morning, "gg e年", "令和 8年"},
        {QDateTime(QDate(1989, 1, 7), QTime(0, 0)), "ggee", "昭和64"},
        {QDateTime(QDate(1989, 1, 8), QTime(0, 0)), "g e", "平 1"},
        {morning, "tt", "9:07:03"},
    };
    // Each row's pattern is streamed into the failure message, so a failing row can be told apart
    // from the others.
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTimeText(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected)) << c.format;
}

TEST(LabelDate, MonthNameMacros)
{
    // FormatLabelDate works on the stored double rather than on a QDateTime, so the date is
    // converted first.
    const double march5 = DateTime::FromQDateTime(QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    struct Case { const char* format; const char* expected; };
    // Suffix A gives the name as written, B gives it in lower case and C gives it in upper case,
    // for both the short and the long month names.
    const Case cases[] = {
        {"$(ShortMonthC) dd", "MAR 05"},
        {"$(LongMonthA) d, yyyy", "March 5, 2026"},
        {"$(LongMonthB)", "march"},
        {"$(LongMonthC)", "MARCH"},
        {"$(ShortMonthA)-$(ShortMonthB)", "Mar-mar"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatLabelDate(QString::fromUtf8(c.format), march5), QString::fromUtf8(c.expected)) << c.format;
    // Month names with format letters in them ("December": d, e, m) are copied as they stand.
    const double dec = DateTime::FromQDateTime(QDateTime(QDate(2026, 12, 24), QTime(0, 0)));
    EXPECT_EQ(FormatLabelDate(QStringLiteral("$(LongMonthA) dd"), dec), QStringLiteral("December 24"));
    // A stored date that is no date leaves the format as it is.
    EXPECT_EQ(FormatLabelDate(QStringLiteral("$(LongMonthA) dd"), 1e300), QStringLiteral("$(LongMonthA) dd"));
}

}  // namespace
