#include "graphics/UColorSpecHistory.h"

#include "graphics/UColorSpec.h"
#include "tests/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TColorSpec Solid(TColor colour)
{
    TColorSpec colourSpec;
    colourSpec.SetColor(colour);
    return colourSpec;
}

// A picture of noise, large enough that its stored data is longer than
// the 256 bytes the key's fold remembers.
TColorSpec WithPicture(bool tiled)
{
    QImage image(40, 40, QImage::Format_BGR888);
    uint32_t seed = 12345;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            seed = seed * 1103515245 + 12345;
            image.setPixel(x, y, seed >> 8);
        }
    TColorSpec colourSpec;
    colourSpec.SetKind(cskBitmap);
    colourSpec.SetBitmap(image);
    colourSpec.SetTile(tiled);
    return colourSpec;
}

class ColorSpecHistory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        history_.Filename = dir_.filePath(QStringLiteral("prefs/ColorSpec.hst"));
    }
    QTemporaryDir dir_;
    TColorSpecHistory history_;
};

TEST_F(ColorSpecHistory, AMissingFileIsAnEmptyHistory)
{
    EXPECT_EQ(history_.Count(), 0);
    TPictureEx preview;
    history_.LoadPreview(0, preview);
    EXPECT_FALSE(preview.HasGraphic());
    TColorSpec colourSpec;
    EXPECT_THROW(history_.Load(0, colourSpec), ERangeError);
}

TEST_F(ColorSpecHistory, NewestFirstEachOnceWithinTheLimit)
{
    history_.Limit = 3;
    for (TColor c : {0x000001, 0x000002, 0x000001, 0x000003, 0x000004})
        history_.Add(Solid(c));
    ASSERT_EQ(history_.Count(), 3);
    std::vector<TColor> colours;
    for (int i = 0; i < 3; ++i) {
        TColorSpec colourSpec;
        history_.Load(i, colourSpec);
        colours.push_back(colourSpec.Color());
    }
    // 1 was added twice and moved to the front, then fell off the end.
    EXPECT_EQ(colours, (std::vector<TColor>{4, 3, 1}));

    TPictureEx preview;
    history_.LoadPreview(0, preview);
    ASSERT_TRUE(preview.HasGraphic());
    EXPECT_EQ(preview.Width(), 48);
    EXPECT_EQ(preview.Graphic()->ToImage().pixel(24, 24) & 0xFFFFFF, 0x040000u);

    history_.Delete(1);
    EXPECT_EQ(history_.Count(), 2);
    history_.Clear();
    EXPECT_FALSE(QFile::exists(history_.Filename));
}

// The fold keeps only the last 64 words, so a picture stretched and the
// same picture tiled share a key; both are kept all the same.
TEST_F(ColorSpecHistory, SpecificationsSharingAKeyAreBothKept)
{
    const TColorSpec stretched = WithPicture(false), tiled = WithPicture(true);
    ASSERT_EQ(TColorSpecHistory::FoldKey(TColorSpecHistory::KeyBytes(stretched)),
              TColorSpecHistory::FoldKey(TColorSpecHistory::KeyBytes(tiled)));
    history_.Add(stretched);
    history_.Add(tiled);
    ASSERT_EQ(history_.Count(), 2);
    const QStringList keys = history_.Keys();
    EXPECT_EQ(keys[0].toLongLong(), keys[1].toLongLong() + 1);
    TColorSpec first, second;
    history_.Load(0, first);
    history_.Load(1, second);
    EXPECT_TRUE(first.Tile());
    EXPECT_FALSE(second.Tile());
    EXPECT_EQ(second.Bitmap(), stretched.Bitmap());
    // Added again, each finds its own entry.
    history_.Add(stretched);
    EXPECT_EQ(history_.Count(), 2);
    history_.Load(0, first);
    EXPECT_FALSE(first.Tile());
}

TEST_F(ColorSpecHistory, KeysFoldLittleEndianWords)
{
    // X := (X << 1) xor word, words sign-extended.
    QByteArray bytes = QByteArray::fromHex("01000000" "ffffffff" "02000000");
    // ((1 << 1) ^ -1) << 1 ^ 2 = (-3 << 1) ^ 2 = -6 ^ 2 = -8
    EXPECT_EQ(TColorSpecHistory::FoldKey(bytes), QStringLiteral("-8"));
    EXPECT_EQ(TColorSpecHistory::FoldKey(bytes + "\x01\x02"), QStringLiteral("-8"));  // a partial word is not folded
}

TEST_F(ColorSpecHistory, AnUnreadableHistoryIsReplacedOnTheNextAdd)
{
    QDir().mkpath(QFileInfo(history_.Filename).absolutePath());
    QFile file(history_.Filename);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000, 'x'));
    file.close();
    EXPECT_EQ(history_.Count(), 0);
    history_.Add(Solid(clRed));
    EXPECT_EQ(history_.Count(), 1);
    // Nothing is left beside it.
    EXPECT_EQ(QDir(QFileInfo(history_.Filename).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

}  // namespace
