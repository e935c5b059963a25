#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>

// Names of numbered elements in a storage: "$" and the number in eight
// hexadecimal digits ("$0000001a"). Catalogues and album files keep papers,
// records and albums under such names, and a new element always takes the
// name after the last one.

QString FormatSerialName(uint32_t number, bool upperCase = false);
// True for "$" and one to eight hexadecimal digits (either case), and nothing
// else.
bool ParseSerialName(QStringView name, uint32_t& number);

// One order for any mix of names: serial names by number (equal numbers
// written differently by their text), then every other name by its text.
bool SerialNameLess(const QString& a, const QString& b);

// The name that follows `last`. There is none when `last` is not a serial
// name or holds the last number, or when the next name would not sort after
// `last` as text: any of these would give a name that may already be taken,
// and writing under it would replace another element.
std::optional<QString> NextSerialName(const QString& last, bool upperCase = false);
// The name after the highest-numbered serial name among `names` (others
// cannot collide with a serial name and are passed over); the first name
// when there is none.
std::optional<QString> NextSerialNameAfter(const QStringList& names, bool upperCase = false);
