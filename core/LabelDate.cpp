/*
 * Renders date-time values as text in a letter-code format language that uses Japanese day names,
 * eras and am/pm words. FormatLabelDate turns a stored day count into a QDateTime, expands
 * month-name macros in the format through TMacroString, then hands the result to Formatter.
 * Formatter scans the format once and appends to out_. Codes that stand for whole standard formats
 * call append again one level deeper, and depth stops those inner formats from expanding such
 * codes again.
 */
#include "core/LabelDate.h"

#include "core/DateTime.h"
#include "core/Mcrstr.h"

#include <array>

namespace {

// Japanese locale names and formats.
const QString kShortDayNames[7] = {u"日"_qs, u"月"_qs, u"火"_qs, u"水"_qs, u"木"_qs, u"金"_qs, u"土"_qs};
const QString kLongDayNames[7] = {u"日曜日"_qs, u"月曜日"_qs, u"火曜日"_qs, u"水曜日"_qs,
                                  u"木曜日"_qs, u"金曜日"_qs, u"土曜日"_qs};
const QString kShortDateFormat = QStringLiteral("yyyy/mm/dd");
const QString kLongDateFormat = QStringLiteral("yyyy'年'm'月'd'日'");
const QString kShortTimeFormat = QStringLiteral("h:mm");
const QString kLongTimeFormat = QStringLiteral("h:mm:ss");
const QString kAmString = QStringLiteral("午前");
const QString kPmString = QStringLiteral("午後");

struct Era {
    QDate start;
    const char16_t* name;
};
// Era start dates, newest first. eraOf relies on this order to return the first era that has begun
// by the given date.
const Era kEras[] = {
    {QDate(2019, 5, 1), u"令和"},
    {QDate(1989, 1, 8), u"平成"},
    {QDate(1926, 12, 25), u"昭和"},
    {QDate(1912, 7, 30), u"大正"},
    {QDate(1868, 9, 8), u"明治"},
};

const Era* eraOf(const QDate& d)
{
    for (const Era& e : kEras) {
        if (d >= e.start)
            return &e;
    }
    // Dates before the oldest era have no era: e then prints the plain year and g prints nothing.
    return nullptr;
}

class Formatter {
public:
    explicit Formatter(const QDateTime& v) : value_(v) {}

    void append(const QString& format, int depth = 0)
    {
        const qsizetype n = format.size();
        qsizetype i = 0;
        // Only an h run sets this. Literal :, / and quoted text leave it unchanged, so in "h:mm"
        // the m run still reads minutes.
        bool lastWasHour = false;
        while (i < n) {
            const QChar c = format[i];
            const QChar lc = c.toLower();
            // Length of the case-insensitive run of one letter starting at i; each branch consumes
            // the whole run.
            auto run = [&](QChar letter) {
                qsizetype k = i;
                while (k < n && format[k].toLower() == letter)
                    ++k;
                return k - i;
            };
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                // An unclosed quote takes the rest of the format as literal text.
                qsizetype close = format.indexOf(c, i + 1);
                if (close < 0)
                    close = n;
                out_.append(format.mid(i + 1, close - i - 1));
                i = close + 1;
                continue;
            }
            if (lc == QLatin1Char('y')) {
                const qsizetype k = run(lc);
                // One or two y give year % 100 as two digits; three or more give the full year.
                out_.append(k <= 2 ? pad(value_.date().year() % 100, 2) : QString::number(value_.date().year()));
                i += k;
                lastWasHour = false;
            } else if (lc == QLatin1Char('m')) {
                const qsizetype k = run(lc);
                // Right after an hour, m or mm is minutes. Otherwise one or two m give the
                // zero-padded month, three give the unpadded month number, and four or more give
                // the number with the month suffix.
                if (lastWasHour && k <= 2) {
                    out_.append(pad(value_.time().minute(), k));
                } else {
                    const int month = value_.date().month();
                    if (k <= 2)
                        out_.append(pad(month, k));
                    else if (k == 3)
                        out_.append(QString::number(month));
                    else
                        out_.append(QString::number(month) + QStringLiteral("月"));
                }
                i += k;
                lastWasHour = false;
            } else if (lc == QLatin1Char('d')) {
                const qsizetype k = run(lc);
                // Qt numbers Monday 1 to Sunday 7; % 7 maps Sunday to 0 to index the Sunday-first
                // name tables.
                const int dow = value_.date().dayOfWeek() % 7;  // Sunday first
                if (k <= 2)
                    out_.append(pad(value_.date().day(), k));
                else if (k == 3)
                    out_.append(kShortDayNames[dow]);
                else if (k == 4)
                    out_.append(kLongDayNames[dow]);
                else if (depth == 0)
                    append(k == 5 ? kShortDateFormat : kLongDateFormat, depth + 1);
                i += k;
                lastWasHour = false;
            } else if (lc == QLatin1Char('e')) {
                const qsizetype k = run(lc);
                const Era* era = eraOf(value_.date());
                // The era year counts from 1 in the era's first calendar year, so a date in the
                // year after the era began gives 2.
                const int year = era ? value_.date().year() - era->start.year() + 1 : value_.date().year();
                out_.append(pad(year, k >= 2 ? 2 : 1));
                i += k;
                lastWasHour = false;
            } else if (lc == QLatin1Char('g')) {
                const qsizetype k = run(lc);
                const Era* era = eraOf(value_.date());
                if (era) {
                    const QString name = QString::fromUtf16(era->name);
                    // g gives the first character of the era name; gg or longer gives the whole
                    // name.
                    out_.append(k >= 2 ? name : name.left(1));
                }
                i += k;
                lastWasHour = false;
            } else if (lc == QLatin1Char('c')) {
                if (depth == 0) {
                    append(kShortDateFormat, depth + 1);
                    // c prints the short date and adds the long time only when the time is not
                    // exactly midnight. Each c is consumed as a single letter.
                    if (value_.time() != QTime(0, 0)) {
                        out_.append(QLatin1Char(' '));
                        append(kLongTimeFormat, depth + 1);
                    }
                }
                i += 1;
                lastWasHour = false;
            } else if (lc == QLatin1Char('h')) {
                const qsizetype k = run(lc);
                int hour = value_.time().hour();
                // On a 12-hour clock, hour 0 becomes 12 and hour 13 becomes 1.
                if (twelveHourFollows(format, i + k)) {
                    hour %= 12;
                    if (hour == 0)
                        hour = 12;
                }
                out_.append(pad(hour, k >= 2 ? 2 : 1));
                i += k;
                lastWasHour = true;
            } else if (lc == QLatin1Char('n')) {
                const qsizetype k = run(lc);
                out_.append(pad(value_.time().minute(), k >= 2 ? 2 : 1));
                i += k;
                lastWasHour = false;
            } else if (lc == QLatin1Char('s')) {
                const qsizetype k = run(lc);
                out_.append(pad(value_.time().second(), k >= 2 ? 2 : 1));
                i += k;
                lastWasHour = false;
            } else if (lc == QLatin1Char('z')) {
                const qsizetype k = run(lc);
                // z pads milliseconds to one digit; zzz or longer pads to three.
                out_.append(pad(value_.time().msec(), k >= 3 ? 3 : 1));
                i += k;
                lastWasHour = false;
            } else if (lc == QLatin1Char('t')) {
                const qsizetype k = run(lc);
                if (depth == 0)
                    append(k >= 2 ? kLongTimeFormat : kShortTimeFormat, depth + 1);
                i += k;
                lastWasHour = false;
            } else if (lc == QLatin1Char('a')) {
                const bool pm = value_.time().hour() >= 12;
                // am/pm is replaced by the half written before or after the slash, keeping its
                // case, so "AM/PM" at 15:00 gives "PM". a/p picks one letter the same way, ampm
                // gives the locale's words, and any other a is copied literally.
                if (format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
                    const QString src = format.mid(i, 5);
                    out_.append(pm ? src.mid(3, 2) : src.left(2));
                    i += 5;
                } else if (format.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
                    out_.append(pm ? format[i + 2] : format[i]);
                    i += 3;
                } else if (format.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
                    out_.append(pm ? kPmString : kAmString);
                    i += 4;
                } else {
                    out_.append(c);
                    i += 1;
                }
            } else if (c == QLatin1Char('/')) {
                out_.append(QLatin1Char('/'));
                i += 1;
            } else if (c == QLatin1Char(':')) {
                out_.append(QLatin1Char(':'));
                i += 1;
            } else {
                out_.append(c);
                i += 1;
            }
        }
    }

    QString result() const { return out_; }

private:
    // rightJustified never truncates, so width is a minimum: minute 5 at width 2 gives "05", while
    // millisecond 123 at width 1 stays "123".
    static QString pad(int v, qsizetype width) { return QString::number(v).rightJustified(width, QLatin1Char('0')); }

    // An am/pm marker anywhere later in the format makes h a 12-hour clock.
    static bool twelveHourFollows(const QString& format, qsizetype from)
    {
        const QString rest = format.mid(from);
        return rest.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
               rest.contains(QLatin1String("a/p"), Qt::CaseInsensitive) ||
               rest.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    }

    QDateTime value_;
    QString out_;
};

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

}  // namespace

QString FormatDateTimeText(const QString& format, const QDateTime& value)
{
    Formatter f(value);
    f.append(format);
    return f.result();
}

QString FormatLabelDate(const QString& format, double date)
{
    // Out-of-range or NaN values give an invalid QDateTime, and the format is then returned
    // untouched.
    const QDateTime value = DateTime::ToQDateTime(date);
    if (!value.isValid())
        return format;
    // month() is 1 to 12 here because the value is valid.
    const QString name = QString::fromLatin1(kMonthNames[value.date().month() - 1]);
    const QString shortName = name.left(3);
    // Names are wrapped in double quotes so that Formatter copies them literally; unquoted,
    // letters such as the m, d and y in English month names would be read as codes.
    auto quoted = [](const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); };
    TMacroString months;
    months.StripQuotes = false;
    months.SetValue(QStringLiteral("LongMonthA"), quoted(name));
    months.SetValue(QStringLiteral("LongMonthB"), quoted(name.toLower()));
    months.SetValue(QStringLiteral("LongMonthC"), quoted(name.toUpper()));
    months.SetValue(QStringLiteral("ShortMonthA"), quoted(shortName));
    months.SetValue(QStringLiteral("ShortMonthB"), quoted(shortName.toLower()));
    months.SetValue(QStringLiteral("ShortMonthC"), quoted(shortName.toUpper()));
    return FormatDateTimeText(months.Expand(format), value);
}
