/*
 * Checks that a point-sized font is written to the component stream as its charset, colour, name,
 * point size and style rather than a height. It also checks that reading the font back restores
 * those values through its setters, that size and height convert into each other, and that
 * assigning a platform font copies it. A small owner class registers the font as a nested object,
 * so its properties appear under the owner with a "Font." prefix.
 */
#include "core/ComponentStream.h"
#include "core/ComponentText.h"
#include "objects/USimpleText.h"

#include <gtest/gtest.h>

namespace {

// An owner that stores the font as a nested object, as text objects do.
class TFontOwner : public TComponent {
    VELMORA_PERSISTENT(TFontOwner)
public:
    TPointBasedFont& Font() { return font_; }

private:
    TPointBasedFont font_;
};

}  // namespace

VELMORA_PROPERTIES(TFontOwner, TComponent)
{
    // Registering the font as an Object property is what makes the stream write each font property
    // as Font.<name> inside the owner, as the expected text below shows.
    d.Object("Font", &TFontOwner::Font);
}

namespace {

TEST(PointBasedFont, StoresThePointSizeAndNotTheHeight)
{
    TFontOwner owner;
    owner.Font().SetName(QString::fromUtf16(u"ＭＳ 明朝"));
    owner.Font().SetSize(24);
    owner.Font().SetCharset(SHIFTJIS_CHARSET);
    owner.Font().SetStyle(fsBold | fsUnderline);
    // Heights count 254 units per inch, as -254 gives 72 points below: 24 points is 24 × 254 / 72
    // ≈ 84.67 units, rounded and stored negative as -85.
    EXPECT_EQ(owner.Font().Height(), -85);
    const QByteArray data = WriteComponentData(owner);
    // The colour is written although it was never set, and the height does not appear at all.
    EXPECT_EQ(ObjectBinaryToText(data), QString::fromUtf16(u"object TFontOwner\n"
                                                           u"  Font.Charset = SHIFTJIS_CHARSET\n"
                                                           u"  Font.Color = clWindowText\n"
                                                           u"  Font.Name = 'ＭＳ 明朝'\n"
                                                           u"  Font.Size = 24\n"
                                                           u"  Font.Style = [fsBold, fsUnderline]\n"
                                                           u"end\n"));

    TFontOwner back;
    int changes = 0;
    // The handler is installed before reading, so every property the reader applies through a
    // setter is counted.
    back.Font().OnChange = [&] { ++changes; };
    ReadComponentData(data, &back);
    EXPECT_EQ(back.Font().Name(), owner.Font().Name());
    EXPECT_EQ(back.Font().Size(), 24);
    EXPECT_EQ(back.Font().Charset(), SHIFTJIS_CHARSET);
    EXPECT_EQ(back.Font().Style(), fsBold | fsUnderline);
    EXPECT_GT(changes, 0) << "reading goes through the setters";
}

TEST(PointBasedFont, SizeAndHeightFollowEachOther)
{
    TPointBasedFont font;
    font.SetHeight(-254);
    EXPECT_EQ(font.Size(), 72);
    // Each whole size is turned into a height and back, and rounding must return the same number
    // across the range.
    for (int size : {1, 5, 9, 24, 72, 100, 1638}) {
        font.SetSize(size);
        EXPECT_EQ(font.Size(), size) << "a whole point size survives the height";
    }
}

TEST(PointBasedFont, IsThePlatformFontAndAnnouncesAssignments)
{
    TPointBasedFont font;
    int changes = 0;
    font.OnChange = [&] { ++changes; };
    TFont plain;
    plain.SetName(QStringLiteral("IPAMincho"));
    plain.SetHeight(-85);
    plain.SetStyle(fsItalic);
    font.Assign(plain);
    EXPECT_EQ(changes, 1);
    // Comparing through a TFont reference checks only the platform-font part that Assign copied.
    const TFont& asPlatformFont = font;
    EXPECT_TRUE(asPlatformFont == plain);
    EXPECT_EQ(font.Size(), 24);
    font.Assign(plain);
    EXPECT_EQ(changes, 1) << "nothing changed";
}

}  // namespace
