/*
 * Serial names are "$" followed by one to eight hex digits, in either case. ParseSerialName
 * accepts only that shape. NextSerialNameAfter gives the name after the highest one present,
 * written with eight digits. It gives nothing when that would overflow or sort before an existing
 * name as text. SerialNameLess puts numeric names first by value, ahead of every other name.
 */
#include "core/SerialName.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(SerialName, ParseTakesOnlyDollarAndHexDigits)
{
    struct Case {
        const char* name;
        bool ok;
        uint32_t number;
    };
    const Case cases[] = {
        {"$00000001", true, 1},  {"$0000001a", true, 0x1a}, {"$0000001A", true, 0x1a},
        {"$1", true, 1},         {"$ffffffff", true, 0xffffffffu},
        {"$", false, 0},         {"$100000000", false, 0}, {"$ 1", false, 0},
        {"$+1", false, 0},       {"$0x1", false, 0},       {"$g", false, 0},
        {"00000001", false, 0},  {"", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t n = 0;
        EXPECT_EQ(ParseSerialName(QString::fromLatin1(c.name), n), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(n, c.number) << c.name;
        }
    }
}

TEST(SerialName, NextNameNeverRepeatsOrSortsBack)
{
    struct Case {
        QStringList names;
        const char* next;  // nullptr: there is none
    };
    const Case cases[] = {
        {{}, "$00000001"},
        {{"$00000001", "$0000000f"}, "$00000010"},
        // Names of other shapes can never be taken and are passed over.
        {{"$00000003", "$zz", "NameList", "$00000001"}, "$00000004"},
        {{"$00000001", "$ffffffff"}, nullptr},
        // "$0000000a" would sort before "$9" as text.
        {{"$9"}, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QString> next = NextSerialNameAfter(c.names);
        ASSERT_EQ(next.has_value(), c.next != nullptr) << c.names.join(' ').toStdString();
        if (c.next) {
            EXPECT_EQ(*next, QString::fromLatin1(c.next));
        }
    }
    // The boolean argument is not explained here; with true, the upper-case hex name is accepted
    // and the next name comes back in lower case.
    EXPECT_EQ(NextSerialName("$0000000F", true).value_or(QString()), QStringLiteral("$00000010"));
    EXPECT_FALSE(NextSerialName("PaperImages"));
}

TEST(SerialName, OrderPutsNumbersFirstAndIsStrict)
{
    QStringList names = {"$zz", "$00000010", "$2", "Info", "$00000002", "$0000000f"};
    std::sort(names.begin(), names.end(), SerialNameLess);
    // "$00000002" and "$2" have the same value yet still get a fixed order, and the loops below
    // check that the order is irreflexive and never holds both ways.
    EXPECT_EQ(names, QStringList({"$00000002", "$2", "$0000000f", "$00000010", "$zz", "Info"}));
    for (const QString& a : names) {
        EXPECT_FALSE(SerialNameLess(a, a)) << a.toStdString();
        for (const QString& b : names)
            EXPECT_FALSE(SerialNameLess(a, b) && SerialNameLess(b, a)) << a.toStdString() << b.toStdString();
    }
}

}  // namespace
