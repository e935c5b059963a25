/*
 * Expands a message template in a single pass, copying literal text and turning each % directive
 * into formatted argument text. A running argument cursor moves forward with each value used,
 * including values taken by a * width or precision, and an explicit index moves it elsewhere. A
 * malformed directive, a missing argument or a type mismatch throws EConvertError through invalid,
 * so no partial result is returned. groupDigits and formatNumber serve only the n and m types.
 */
#include "core/Format.h"

#include <QList>
#include <QLocale>

#include <cmath>

namespace {

[[noreturn]] void invalid(const QString& pattern)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(pattern));
}

// Thousands separators for the "n" and "m" types.
QString groupDigits(const QString& digits)
{
    // A comma follows each digit that still has a multiple of three digits to its right, so
    // "1234567" gets commas after the 1 and the 4, giving "1,234,567".
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        out.append(digits[i]);
        const qsizetype left = n - 1 - i;
        if (left > 0 && left % 3 == 0)
            out.append(QLatin1Char(','));
    }
    return out;
}

QString formatNumber(double v, int precision, bool grouped)
{
    // Formats the magnitude so that the sign goes in front of the grouped digits: -1234.5 with
    // precision 2 becomes "-1,234.50".
    QString s = QString::number(std::fabs(v), 'f', precision);
    if (grouped) {
        const qsizetype dot = s.indexOf(QLatin1Char('.'));
        const QString whole = dot < 0 ? s : s.left(dot);
        s = groupDigits(whole) + (dot < 0 ? QString() : s.mid(dot));
    }
    return v < 0 ? QLatin1Char('-') + s : s;
}

}  // namespace

QString Format(const QString& pattern, std::initializer_list<FormatArg> args)
{
    return Format(pattern, QList<FormatArg>(args));
}

QString Format(const QString& pattern, const QList<FormatArg>& args)
{
    QString out;
    out.reserve(pattern.size() + 16);
    qsizetype nextArg = 0;
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = pattern[i];
        if (c != QLatin1Char('%')) {
            out.append(c);
            ++i;
            continue;
        }
        ++i;
        // A lone % at the end of the template has no type letter.
        if (i >= n)
            invalid(pattern);
        if (pattern[i] == QLatin1Char('%')) {
            out.append(QLatin1Char('%'));
            ++i;
            continue;
        }
        // Reads a count from the next argument, which must be an integer, when the text has *, or
        // otherwise from digits, refusing values above a million; returns whether anything was
        // read.
        auto readNumber = [&](int& value) -> bool {
            if (i < n && pattern[i] == QLatin1Char('*')) {
                if (nextArg >= args.size() || !std::holds_alternative<qint64>(args[nextArg].value()))
                    invalid(pattern);
                value = static_cast<int>(std::get<qint64>(args[nextArg++].value()));
                ++i;
                return true;
            }
            bool any = false;
            value = 0;
            while (i < n && pattern[i].isDigit()) {
                value = value * 10 + pattern[i].digitValue();
                if (value > 1000000)
                    invalid(pattern);
                ++i;
                any = true;
            }
            return any;
        };
        // Optional argument index followed by ':'.
        int number = 0;
        // A number counts as an argument index only when a colon follows it; otherwise the
        // position is restored and the number is read again as the width. "%1:s" takes args[1],
        // and later directives carry on from args[2].
        const qsizetype save = i;
        if (readNumber(number) && i < n && pattern[i] == QLatin1Char(':')) {
            nextArg = number;
            ++i;
        } else {
            i = save;
        }
        bool leftAlign = false;
        if (i < n && pattern[i] == QLatin1Char('-')) {
            leftAlign = true;
            ++i;
        }
        int width = 0;
        readNumber(width);
        // -1 marks an absent precision, which each type replaces with its own default.
        int precision = -1;
        if (i < n && pattern[i] == QLatin1Char('.')) {
            ++i;
            readNumber(precision);
        }
        if (i >= n)
            invalid(pattern);
        const QChar type = pattern[i].toLower();
        ++i;
        if (nextArg >= args.size())
            invalid(pattern);
        const auto& arg = args[nextArg++].value();
        QString text;
        switch (type.unicode()) {
        case 'd':
        case 'u': {
            if (!std::holds_alternative<qint64>(arg))
                invalid(pattern);
            qint64 v = std::get<qint64>(arg);
            // A negative value under u is shown as its low 32 bits read unsigned, so -1 prints
            // 4294967295.
            if (type == QLatin1Char('u') && v < 0)
                v = static_cast<qint64>(static_cast<quint32>(v));
            text = QString::number(v < 0 ? -v : v);
            // Precision sets a minimum digit count, and the zeros go in before the sign is added:
            // -5 with %.3d gives "-005".
            if (precision > text.size())
                text = QString(precision - text.size(), QLatin1Char('0')) + text;
            if (v < 0)
                text.prepend(QLatin1Char('-'));
            break;
        }
        case 'x': {
            if (!std::holds_alternative<qint64>(arg))
                invalid(pattern);
            const qint64 v = std::get<qint64>(arg);
            // Negative values print as their low 32 bits, so -1 gives FFFFFFFF; digits are upper
            // case.
            text = QString::number(v < 0 ? static_cast<quint64>(static_cast<quint32>(v)) : static_cast<quint64>(v), 16)
                       .toUpper();
            if (precision > text.size())
                text = QString(precision - text.size(), QLatin1Char('0')) + text;
            break;
        }
        case 's': {
            if (!std::holds_alternative<QString>(arg))
                invalid(pattern);
            text = std::get<QString>(arg);
            // For strings, precision is a maximum length.
            if (precision >= 0 && precision < text.size())
                text.truncate(precision);
            break;
        }
        case 'f':
        case 'e':
        case 'g':
        case 'n':
        case 'm': {
            double v;
            if (std::holds_alternative<double>(arg))
                v = std::get<double>(arg);
            else if (std::holds_alternative<qint64>(arg))
                v = static_cast<double>(std::get<qint64>(arg));
            else
                invalid(pattern);
            // Defaults are two decimals for f and n, fifteen significant digits for e and g, and
            // no decimals for m. For e, precision counts all digits, hence precision - 1 after the
            // point.
            if (type == QLatin1Char('f'))
                text = QString::number(v, 'f', precision < 0 ? 2 : precision);
            else if (type == QLatin1Char('e'))
                text = QString::number(v, 'E', precision < 0 ? 14 : precision - 1);
            else if (type == QLatin1Char('g'))
                text = QString::number(v, 'g', precision < 0 ? 15 : precision);
            else if (type == QLatin1Char('n'))
                text = formatNumber(v, precision < 0 ? 2 : precision, true);
            else
                text = QStringLiteral("¥") + formatNumber(v, precision < 0 ? 0 : precision, true);
            break;
        }
        default:
            invalid(pattern);
        }
        // Width is a minimum; longer text is kept whole, and the padding goes on the right when -
        // was given.
        if (text.size() < width) {
            const QString pad(width - text.size(), QLatin1Char(' '));
            text = leftAlign ? text + pad : pad + text;
        }
        out.append(text);
    }
    return out;
}
