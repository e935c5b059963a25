/*
 * Checks THistoryList: a most-recent-first list of strings stored under a key, capped at a size,
 * with an optional case rule for duplicates. MacroFrameTest provides the surroundings the list
 * reads from and writes to; the last test shows that nothing is kept without them.
 */
#include "core/UHistoryList.h"
#include "tests/core/MacroFrameFixture.h"

class HistoryListTest : public MacroFrameTest {};

TEST_F(HistoryListTest, MostRecentFirstWithoutDuplicatesAndWithinTheLimit)
{
    THistoryList list(QStringLiteral("$(OpenFileHistory)"), 3);
    int changes = 0;
    list.OnChange = [&] { ++changes; };
    for (const char* name : {"/a.vmd", "/b.vmd", "/c.vmd", "/a.vmd", "/d.vmd"})
        list.Add(QString::fromLatin1(name));
    // Re-adding /a.vmd moves it to the front, and /b.vmd falls off at the limit of 3.
    EXPECT_EQ(list.Items(), (QStringList{"/d.vmd", "/a.vmd", "/c.vmd"}));
    // All five adds count as changes, including the repeated one.
    EXPECT_EQ(changes, 5);

    // Another list on the same key sees the same entries: they are stored.
    THistoryList again(QStringLiteral("$(OpenFileHistory)"), 3);
    EXPECT_EQ(again.Items(), list.Items());

    list.Remove(QStringLiteral("/a.vmd"));
    EXPECT_EQ(again.Items(), (QStringList{"/d.vmd", "/c.vmd"}));
    list.Remove(QStringLiteral("/missing.vmd"));
    EXPECT_EQ(changes, 6);  // removing nothing changes nothing
    list.Clear();
    EXPECT_TRUE(again.IsEmpty());
}

TEST_F(HistoryListTest, FileNamesDifferingInCaseAreDifferentFiles)
{
    THistoryList files(QStringLiteral("$(OpenFileHistory)"));
    files.Add(QStringLiteral("/x/Label.vmd"));
    files.Add(QStringLiteral("/x/label.vmd"));
    EXPECT_EQ(files.Items().size(), 2);

    // In a case-insensitive list, DISC replaces Disc, and the newer spelling is kept.
    THistoryList words(QStringLiteral("$(FindPaperHistory)"), 10, Qt::CaseInsensitive);
    words.Add(QStringLiteral("Disc"));
    words.Add(QStringLiteral("DISC"));
    EXPECT_EQ(words.Items(), QStringList{"DISC"});
}

TEST(HistoryListWithoutFrame, ReadsNothingAndWritesNothing)
{
    THistoryList list(QStringLiteral("$(OpenFileHistory)"));
    list.Add(QStringLiteral("/a.vmd"));
    EXPECT_TRUE(list.Items().isEmpty());
}
