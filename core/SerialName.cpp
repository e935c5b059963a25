#include "core/SerialName.h"

#include <algorithm>

QString FormatSerialName(uint32_t number, bool upperCase)
{
    QString name = QStringLiteral("$%1").arg(number, 8, 16, QLatin1Char('0'));
    return upperCase ? name.toUpper() : name;
}

bool ParseSerialName(QStringView name, uint32_t& number)
{
    // Parsed by hand: the library's number parsing also takes signs, blanks
    // and a "0x" prefix, which would let two different names share a number.
    if (name.size() < 2 || name.size() > 9 || name[0] != QLatin1Char('$'))
        return false;
    uint32_t value = 0;
    for (qsizetype i = 1; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        uint32_t digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        value = value << 4 | digit;
    }
    number = value;
    return true;
}

bool SerialNameLess(const QString& a, const QString& b)
{
    uint32_t x = 0, y = 0;
    const bool serialA = ParseSerialName(a, x);
    const bool serialB = ParseSerialName(b, y);
    if (serialA != serialB)
        return serialA;
    if (serialA && x != y)
        return x < y;
    return a < b;
}

std::optional<QString> NextSerialName(const QString& last, bool upperCase)
{
    uint32_t value = 0;
    if (!ParseSerialName(last, value) || value == 0xFFFFFFFFu)
        return std::nullopt;
    QString next = FormatSerialName(value + 1, upperCase);
    // Element names compare without regard to case; a short name such as
    // "$9" would be followed by "$0000000a", which sorts before it.
    if (last.compare(next, Qt::CaseInsensitive) >= 0)
        return std::nullopt;
    return next;
}

std::optional<QString> NextSerialNameAfter(const QStringList& names, bool upperCase)
{
    const QString* last = nullptr;
    uint32_t highest = 0;
    for (const QString& name : names) {
        uint32_t value = 0;
        if (ParseSerialName(name, value) && (!last || value > highest || (value == highest && SerialNameLess(*last, name)))) {
            last = &name;
            highest = value;
        }
    }
    if (!last)
        return FormatSerialName(1, upperCase);
    return NextSerialName(*last, upperCase);
}
