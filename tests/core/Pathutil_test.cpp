/*
 * Checks CombinePath, which joins a base and a relative backslash path. It drops empty and "."
 * parts and resolves ".." against the base. A leading backslash on the relative part starts again
 * from the base's root, which is empty unless the base itself is rooted. Climbing above the top
 * raises EPathUtil with a fixed message.
 */
#include "core/Pathutil.h"

#include <gtest/gtest.h>

namespace {

TEST(Pathutil, CombinePathTable)
{
    struct Case {
        const char* base;
        const char* relative;
        const char* expected;
    };
    // For example, "A\\B" plus "..\\.." climbs two levels and leaves the empty path, which is
    // still allowed, while one more ".." raises. "A\\B" plus "\\C" gives "C", because the unrooted
    // base's root is empty.
    const Case cases[] = {
        {"", "Sheets", "Sheets"},
        {"", "Sheets\\NameList0", "Sheets\\NameList0"},
        {"Sheets", "NameList0\\Info", "Sheets\\NameList0\\Info"},
        {"Sheets\\", "Info", "Sheets\\Info"},
        {"Sheets", "Info\\", "Sheets\\Info"},
        {"Sheets", ".\\Info", "Sheets\\Info"},
        {"Sheets\\NameList0", "..\\Preview0", "Sheets\\Preview0"},
        {"A\\B", "..\\..", ""},
        {"A\\B", "\\C", "C"},
        {"\\A\\B", "\\C", "\\C"},
        {"\\A", "B", "\\A\\B"},
        {"A\\..\\B", "C", "B\\C"},
        {"A", "", "A"},
        {"A", "B\\\\C", "A\\B\\C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.relative);
        EXPECT_EQ(CombinePath(QString::fromUtf8(c.base), QString::fromUtf8(c.relative)), QString::fromUtf8(c.expected));
    }
}

TEST(Pathutil, ClimbingAboveTheTopRaises)
{
    // Each pair climbs one level more than its base has, including a rooted relative part that
    // starts from the empty root.
    for (const auto& [base, relative] : {std::pair{"", ".."}, std::pair{"A", "..\\.."}, std::pair{"A\\B", "\\.."}}) {
        SCOPED_TRACE(std::string(base) + " + " + relative);
        try {
            CombinePath(QString::fromUtf8(base), QString::fromUtf8(relative));
            ADD_FAILURE() << "no exception";
        } catch (const EPathUtil& e) {
            EXPECT_EQ(e.message(), QStringLiteral("too many \"..\""));
        }
    }
}

}  // namespace
