/*
 * Checks how product files are found. FindProductFile looks for a backslash path first in the
 * installed folders, then under the mounted media roots, where only a folder holding one of the
 * marker files counts. It remembers the disc folder it finds for later calls, so SetUp and
 * TearDown both call ForgetRememberedProductFolder to keep tests apart. LocateProductFile adds a
 * message box around the search and searches again each time the answer is OK.
 */
#include "core/LocateProductFile.h"

#include "tests/core/MacroFrameFixture.h"

#include <QDir>
#include <QFile>

namespace {

// Makes an empty file after creating its parent folders; a failing ASSERT_TRUE here returns only
// from this helper, not from the calling test.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

class ProductSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path();
        touch(root_ + "/share/Data/Template/Template.dat");
        touch(root_ + "/media/usbstick/readme.txt");               // no marker: never used
        touch(root_ + "/media/usbstick/Data/Illust/Illust.dat");
        // This marker is in lower case while markerNames are upper case, and the data path below
        // is all upper case, so both matches must ignore case.
        touch(root_ + "/media/cdrom/velmora.key");
        touch(root_ + "/media/cdrom/DATA/ILLUST/ILLUST.DAT");
        touch(root_ + "/discs/disk1/VELMORA.KEY");
        touch(root_ + "/discs/disk2/VELMORA0.KEY");
        touch(root_ + "/discs/disk2/Data/Shade/Shade.dat");
        search_.installedFolders = {root_ + "/share"};
        search_.markerNames = {"VELMORA.KEY", "VELMORA0.KEY"};
        ForgetRememberedProductFolder();
    }
    void TearDown() override { ForgetRememberedProductFolder(); }

    QTemporaryDir dir_;
    QString root_;
    TProductSearch search_;
};

TEST_F(ProductSearchTest, SearchOrderAndMarkers)
{
    EXPECT_EQ(FindProductFile("Data\\Template\\Template.dat", search_), root_ + "/share/Data/Template/Template.dat");
    // Not installed and no media: nothing.
    EXPECT_EQ(FindProductFile("Data\\Illust\\Illust.dat", search_), QString());
    // On mounted media only a folder with a marker counts.
    search_.mediaRoots = {root_ + "/media"};
    EXPECT_EQ(FindProductFile("Data\\Illust\\Illust.dat", search_), root_ + "/media/cdrom/DATA/ILLUST/ILLUST.DAT");
    // The disc folder is remembered for later searches.
    search_.mediaRoots.clear();
    // With no media roots left, only the remembered disc folder can supply this result; the
    // lower-case wildcard pattern still matches the upper-case file.
    EXPECT_EQ(FindProductFile("data\\illust\\*.dat", search_), root_ + "/media/cdrom/DATA/ILLUST/ILLUST.DAT");
}

TEST_F(ProductSearchTest, DiscSetSiblings)
{
    // disk1 holds a marker but not the data; the file is found in the sibling disk2, which carries
    // the second marker name. Once markerNames no longer list that name, the sibling stops
    // counting.
    search_.cdPath = root_ + "/discs/disk1";
    EXPECT_EQ(FindProductFile("Data\\Shade\\Shade.dat", search_), root_ + "/discs/disk2/Data/Shade/Shade.dat");
    search_.markerNames = {"OTHER.KEY"};
    EXPECT_EQ(FindProductFile("Data\\Shade\\Shade.dat", search_), QString());
}

TEST_F(MacroFrameTest, LocatePromptsUntilCancelled)
{
    QStringList shown;
    frame_->OnMessageBox = [&](const TMessageRequest& r) {
        shown.append(r.text);
        // The first prompt answers OK and the second answers Cancel, so exactly two messages are
        // shown before the search gives up.
        return static_cast<int>(shown.size() < 2 ? mrOk : mrCancel);
    };
    EXPECT_EQ(LocateProductFile("Data\\Nowhere\\x.dat", "@"), QString());
    ASSERT_EQ(shown.size(), 2);  // OK searched again, Cancel gave up
    EXPECT_EQ(shown[0], QStringLiteral("必要なファイルが見つかりません\r\nVelmoraのＣＤを正しくセットしてください。"));
    shown.clear();
    // With an empty second argument no message is shown at all, and the result is simply empty.
    EXPECT_EQ(LocateProductFile("Data\\Nowhere\\x.dat", ""), QString());
    EXPECT_TRUE(shown.isEmpty());
}

}  // namespace
