/*
 * Tests the simple text object's layout. It starts with the free functions that place a line of
 * glyph widths and stagger lines for a feed angle. A fixture with a 24-point font then covers
 * displayed lines and their conversions, bounds, tab widths, vertical and arc placement, underline
 * and strike-out, change notification, and extreme stored values. Layouts() is read only after a
 * TextBounds or Place call on the same text.
 */
#include "objects/USimpleText.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>

namespace {

// Each width gets a placeholder character, so widths and chars stay the same length.
TCharLayout lineOf(std::initializer_list<TABC> widths)
{
    TCharLayout line;
    for (const TABC& w : widths) {
        line.widths.append(w);
        line.chars.push_back(U'x');
    }
    return line;
}

TEST(LayoutLine, AlignmentAndJustifyTable)
{
    // With spacing 3 the first glyph is placed at -A = -1, so its ink starts at 0. Its advance 1 +
    // 10 + 2 plus the spacing makes 16, which puts the second glyph at 15, and its ink ends at 15
    // + 0 + 8 = 23.
    const auto two = {TABC{1, 10, 2}, TABC{0, 8, 1}};
    const auto three = {TABC{0, 10, 0}, TABC{0, 10, 0}, TABC{0, 10, 0}};
    struct Case {
        const char* name;
        std::initializer_list<TABC> widths;
        int32_t extent, spacing, align;
        QList<int32_t> positions;
        int32_t inkStart, inkEnd;
    };
    // Centre and end shift the whole line by the spare room: centre by (100 − 23) / 2 = 38 and end
    // by 77. With extent 0, centre shifts by −23 / 2, truncated to −11. Justify ends the last
    // glyph's ink at the extent. Three 10-wide glyphs in 50 leave 20 spare, which is 10 per gap.
    // In 23 the spare room is −7, and −7 × i / 2 truncates to −3 and −7, giving 0, 7 and 13. An
    // empty line's ink collapses to the point where its alignment would start.
    const Case cases[] = {
        {"start", two, 100, 3, taStart, {-1, 15}, 0, 23},
        {"centre", two, 100, 3, taCentre, {37, 53}, 38, 61},
        {"end", two, 100, 3, taEnd, {76, 92}, 77, 100},
        {"centre truncates toward zero", two, 0, 3, taCentre, {-12, 4}, -11, 12},
        {"justify one character starts at the start", {TABC{2, 10, 3}}, 100, 0, taJustify, {-2}, 0, 100},
        {"justify spreads the spare room", three, 50, 0, taJustify, {0, 20, 40}, 0, 50},
        {"justify ignores spacing", three, 50, 7, taJustify, {0, 20, 40}, 0, 50},
        {"over-long justify compresses, truncating", three, 23, 0, taJustify, {0, 7, 13}, 0, 23},
        {"empty start", {}, 80, 0, taStart, {}, 0, 0},
        {"empty centre", {}, 80, 0, taCentre, {}, 40, 40},
        {"empty end", {}, 80, 0, taEnd, {}, 80, 80},
        {"empty justify", {}, 80, 0, taJustify, {}, 0, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCharLayout line = lineOf(c.widths);
        LayoutLine(line, c.extent, c.spacing, c.align);
        EXPECT_EQ(line.positions, c.positions);
        EXPECT_EQ(line.inkStart, c.inkStart);
        EXPECT_EQ(line.inkEnd, c.inkEnd);
        // A single justified glyph is skipped here because it stays at the start rather than
        // reaching the extent.
        if (c.align == taJustify && line.widths.size() > 1) {
            const TABC& last = line.widths.last();
            EXPECT_EQ(line.positions.last() + last.A + last.B, c.extent) << "last glyph ends at the extent";
        }
    }
}

// The step between lines matches the pitch times the sine of the angle, rounded: 100 × sin 30° =
// 50. For 232°, whose sine is about −0.788, the steps are 78.8 and 157.6, rounded to 79 and 158.
// The sign of the sine and the alignment decide which end of the block gets the largest offset.
TEST(LayoutLine, FeedOffsetsTable)
{
    struct Case {
        const char* name;
        int32_t angle, align;
        QList<int32_t> offsets;
    };
    // Line pitch 100 (height 90 + spacing 10), three lines.
    const Case cases[] = {
        {"start, positive angle: first furthest, last at 0", 30, taStart, {100, 50, 0}},
        {"end, positive angle: all at or before the start", 30, taEnd, {0, -50, -100}},
        {"start, negative angle", -30, taStart, {0, 50, 100}},
        {"end, negative angle", -30, taEnd, {-100, -50, 0}},
        {"centre takes no feed", 30, taCentre, {0, 0, 0}},
        {"justify takes no feed", 30, taJustify, {0, 0, 0}},
        {"no angle", 0, taStart, {0, 0, 0}},
        {"a full turn less is the same angle", -330, taStart, {100, 50, 0}},
        {"a whole number of turns is no angle", 720, taStart, {0, 0, 0}},
        {"the lowest stored angle (-2147483648 = 232 mod 360)", INT32_MIN, taStart, {0, 79, 158}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments are angle, alignment, line height 90, line spacing 10 and three lines.
        EXPECT_EQ(FeedOffsets(c.angle, c.align, 90, 10, 3), c.offsets);
    }
}

class SimpleText : public ::testing::Test {
protected:
    void SetUp() override
    {
        text.Font().SetName(QString::fromUtf16(u"ＭＳ ゴシック"));
        text.Font().SetSize(24);
        // Every fixture test depends on the canvas font built from this font being valid.
        VELMORA_REQUIRE_PEER(text.CanvasFont().valid(), "a scalable Japanese font (fonts-ipafont)");
    }
    TSimpleText text;
};

TEST_F(SimpleText, DisplayLinesAndConversions)
{
    struct Case {
        const char* name;
        QStringList lines;
        bool hanToZen, numToKnj, minusExc;
        QStringList display;
    };
    // With no lines, the placeholder is shown. Half-to-full widens "A-1", and the minus switch
    // keeps the hyphen half width. Kanji numerals replace only full-width digits, so plain 12
    // stays unchanged. With both switches on, 12 is widened first and then converted.
    const Case cases[] = {
        {"no lines: placeholder", {}, true, true, false, {QString::fromUtf16(u"未入力項目")}},
        {"no switches: as entered", {"A-1", "12"}, false, false, false, {"A-1", "12"}},
        {"half to full", {"A-1"}, true, false, false, {QString::fromUtf16(u"Ａ－１")}},
        {"half to full, minus kept", {"A-1"}, true, false, true, {QString::fromUtf16(u"Ａ-１")}},
        {"kanji numerals need full width", {QString::fromUtf16(u"12１２")}, false, true, false,
         {QString::fromUtf16(u"12一二")}},
        {"both switches", {"12"}, true, true, false, {QString::fromUtf16(u"一二")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The object is reused across rows, so each row sets every switch again.
        text.SetText(c.lines);
        text.SetHanToZen(c.hanToZen);
        text.SetNumToKnj(c.numToKnj);
        text.SetMinusExc(c.minusExc);
        EXPECT_EQ(text.DisplayLines(), c.display);
    }
}

TEST_F(SimpleText, EmptyTextLaysOutThePlaceholder)
{
    const TRect rect = TRect::FromSize(0, 0, 2000, 500);
    // With false, Place lays out glyphs without underline or strike-out lines.
    const TTextPlacement placement = text.Place(rect, false);
    QString placed;
    // Joining each glyph's code point shows that the placeholder text itself is laid out when the
    // text is empty.
    for (const TGlyphPlacement& g : placement.glyphs)
        placed += QString::fromUcs4(&g.ch, 1);
    EXPECT_EQ(placed, TSimpleText::Placeholder());
    // The point list carries the same outline, at whole units.
    const QRectF box = text.OutlinePath(rect, false).boundingRect();
    ASSERT_FALSE(box.isEmpty());
    // BuildOutline gives the same outline as a point list in whole units, so its bounds may differ
    // from the path's bounds by up to one unit.
    TStroke points;
    text.BuildOutline(points, rect, false);
    const TRect listed = points.BoundingRect();
    EXPECT_NEAR(listed.Left, box.left(), 1.0);
    EXPECT_NEAR(listed.Top, box.top(), 1.0);
    EXPECT_NEAR(listed.Right, box.right(), 1.0);
    EXPECT_NEAR(listed.Bottom, box.bottom(), 1.0);
}

TEST_F(SimpleText, TabIsAsWideAsZerosToTheNextStop)
{
    text.SetText({QStringLiteral("abc\tX\t")});
    text.TextBounds(TRect::FromSize(0, 0, 1000, 100), false);
    const TCharLayout& line = text.Layouts().at(0);
    // A tab's width is a whole multiple of the zero digit's advance and has no A or C part; the
    // two tabs get different multiples because each one fills to its next stop from a different
    // position.
    const int32_t zero = text.CanvasFont().advance(U'0');
    EXPECT_EQ(line.widths[3], (TABC{0, 5 * zero, 0}));
    EXPECT_EQ(line.widths[5], (TABC{0, 3 * zero, 0}));
    for (const TGlyphPlacement& g : text.Place(TRect::FromSize(0, 0, 1000, 100), false).glyphs)
        EXPECT_NE(g.ch, U'\t') << "tabs are never drawn";
}

TEST_F(SimpleText, BoundsOfHorizontalAndVerticalBlocks)
{
    const int32_t h = text.LineHeight();
    text.SetText({QString::fromUtf16(u"一二三"), QString::fromUtf16(u"四五")});
    text.SetLineSpacing(10);
    const TRect rect = TRect::FromSize(100, 200, 1000, 800);

    text.SetAlign(taEnd);
    // Two lines of height h with spacing 10 are 2h + 10 tall from the top at 200, and end
    // alignment ends them at the right edge, 100 + 1000 = 1100.
    TRect box = text.TextBounds(rect, false);
    EXPECT_EQ(box.Top, 200);
    EXPECT_EQ(box.Height(), 2 * h + 10);
    EXPECT_EQ(box.Right, 1100) << "end alignment ends at the right edge";

    text.SetVertical(true);
    text.SetAlign(taStart);
    // Vertically, lines become columns laid leftward from the right edge, so the width is 2h + 10,
    // and the height is the ink end of the first, three-character line, which is the longer one.
    box = text.TextBounds(rect, false);
    EXPECT_EQ(box.Right, 1100) << "columns start at the right edge";
    EXPECT_EQ(box.Width(), 2 * h + 10);
    EXPECT_EQ(box.Top, 200);
    EXPECT_EQ(box.Height(), text.Layouts()[0].inkEnd);

    // Justify measures as start alignment when sizing.
    text.SetAlign(taJustify);
    // With false, the justified column spans the full 800 height; with true, the result equals the
    // start-aligned box found above.
    EXPECT_EQ(text.TextBounds(rect, false).Height(), 800);
    EXPECT_EQ(text.TextBounds(rect, true), box);
}

TEST_F(SimpleText, VerticalLinesArePlacedRightToLeft)
{
    text.SetVertical(true);
    text.SetLineSpacing(20);
    text.SetText({QString::fromUtf16(u"一二"), QString::fromUtf16(u"三四")});
    const TRect rect = TRect::FromSize(0, 0, 1000, 1000);
    const int32_t h = text.LineHeight();
    const TTextPlacement placement = text.Place(rect, false);
    ASSERT_EQ(placement.glyphs.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TGlyphPlacement& g = placement.glyphs[i];
        EXPECT_EQ(g.direction, 90.0);
        EXPECT_TRUE(g.vertical);
        // A column's origin x is its right edge: 1000 for the first line, then one line height
        // plus the 20 spacing further left for the second.
        EXPECT_EQ(g.origin.x(), i < 2 ? 1000 : 1000 - h - 20);
    }
    EXPECT_LT(placement.glyphs[0].origin.y(), placement.glyphs[1].origin.y()) << "top to bottom";
    // The ink of the first column lies left of the right edge, within one cell.
    const QRectF ink = text.OutlinePath(rect, false).boundingRect();
    EXPECT_LE(ink.right(), 1000);
    EXPECT_GE(ink.left(), 1000 - 2 * h - 20);
}

TEST_F(SimpleText, FeedStaggersOnlyStartAndEnd)
{
    text.SetText({QStringLiteral("AAAA"), QStringLiteral("AAAA"), QStringLiteral("AAAA")});
    const TRect rect = TRect::FromSize(0, 0, 3000, 1000);
    text.SetFeedAngle(45);
    // Centre and justify bounds must match their zero-feed bounds because FeedOffsets gives these
    // alignments no offset.
    for (int32_t align : {taCentre, taJustify}) {
        text.SetAlign(align);
        text.SetFeedAngle(0);
        const TRect plain = text.TextBounds(rect, false);
        text.SetFeedAngle(45);
        EXPECT_EQ(text.TextBounds(rect, false), plain) << "align " << align;
    }
    // With start alignment at 45 degrees the first line gets the largest feed and the last none.
    // The block still begins at the left edge, and its width is the first line's ink end.
    text.SetAlign(taStart);
    const TRect staggered = text.TextBounds(rect, false);
    // The line spacing is 0 here because the fixture never sets it.
    const QList<int32_t> offsets = FeedOffsets(45, taStart, text.LineHeight(), 0, 3);
    EXPECT_EQ(staggered.Left, 0);
    EXPECT_EQ(staggered.Width(), text.Layouts()[0].inkEnd);
    EXPECT_EQ(text.Layouts()[0].inkStart, offsets[0]);
    EXPECT_EQ(text.Layouts()[2].inkStart, 0);
}

TEST_F(SimpleText, AngleAndBulgeChooseTheDrawingPath)
{
    text.SetText({QString::fromUtf16(u"円弧の文字列")});
    const TRect rect = TRect::FromSize(0, 0, 1200, 300);
    struct Case {
        const char* name;
        int32_t angle, bulge;
        size_t distinctDirections;
        double direction;  // when all share one
    };
    // On an arc, each of the six characters gets its own direction and the angle is ignored; off
    // the arc, every glyph takes the angle as its direction.
    const Case cases[] = {
        {"straight", 0, 0, 1, 0.0},
        {"rotated", 30, 0, 1, 30.0},
        {"arc", 0, 200, 6, 0.0},
        {"arc whatever the angle", 30, 200, 6, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        text.SetAngle(c.angle);
        text.SetBulge(c.bulge);
        const TTextPlacement placement = text.Place(rect, false);
        // The set counts only exactly equal directions as one.
        std::set<double> directions;
        for (const TGlyphPlacement& g : placement.glyphs)
            directions.insert(g.direction);
        EXPECT_EQ(directions.size(), c.distinctDirections);
        if (c.distinctDirections == 1) {
            EXPECT_EQ(*directions.begin(), c.direction);
        }
    }
}

TEST_F(SimpleText, ArcTextRisesAndCentresOnTheCircle)
{
    text.SetText({QString::fromUtf16(u"円弧")});
    text.SetAlign(taCentre);
    text.SetBulge(300);
    const TRect rect = TRect::FromSize(0, 0, 2000, 400);
    const TTextPlacement placement = text.Place(rect, false);
    ASSERT_EQ(placement.glyphs.size(), 2);
    // Centred on the top of the arc: one glyph turned left, one right, by
    // about the same amount.
    const double left = std::remainder(placement.glyphs[0].direction, 360.0);
    const double right = std::remainder(placement.glyphs[1].direction, 360.0);
    EXPECT_LT(left, -0.5);
    EXPECT_GT(right, 0.5);
    EXPECT_NEAR(left, -right, 0.5);
    const QRectF ink = text.OutlinePath(rect, false).boundingRect();
    // y grows downward, so lifted text has smaller y; its ink must end above y = 200, half the
    // rectangle's height.
    EXPECT_LT(ink.bottom(), 200) << "a positive bulge lifts the text above the chord";
    // Centre alignment puts the ink around x = 1000, the middle of the 2000-wide rectangle, within
    // 30 units.
    EXPECT_NEAR(ink.center().x(), 1000, 30);
}

TEST_F(SimpleText, DegenerateArcsDoNotFail)
{
    text.SetText({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    struct Case {
        const char* name;
        TRect rect;
        int32_t bulge;
    };
    // The rows cover a rectangle with no chord, a radius too small for the inner lines of four,
    // and bulges at the limits of int32.
    const Case cases[] = {
        {"zero-width rectangle", TRect::FromSize(100, 100, 0, 0), 50},
        {"inner lines run out of radius", TRect::FromSize(0, 0, 100, 100), 40},
        {"huge bulge", TRect::FromSize(0, 0, 1000, 100), 2147483647},
        {"huge negative bulge", TRect::FromSize(0, 0, 1000, 100), -2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        text.SetBulge(c.bulge);
        // Only finiteness is checked, and the outline call must also complete.
        const TTextPlacement placement = text.Place(c.rect, true);
        for (const TGlyphPlacement& g : placement.glyphs) {
            EXPECT_TRUE(std::isfinite(g.origin.x()) && std::isfinite(g.origin.y()));
            EXPECT_TRUE(std::isfinite(g.direction));
        }
        (void)text.OutlinePath(c.rect, true);
    }
}

TEST_F(SimpleText, ExtremeStoredValuesStayDefined)
{
    // Values a damaged or hostile document may carry.
    struct Case {
        const char* name;
        TRect rect;
        int32_t size, charSpacing, lineSpacing, angle, bulge, feed, align;
        bool vertical;
    };
    const Case cases[] = {
        {"largest spacings", TRect(0, 0, 1000, 1000), 24, INT_MAX, INT_MAX, 0, 0, 0, taStart, false},
        {"smallest spacings, vertical", TRect(0, 0, 1000, 1000), 24, INT_MIN, INT_MIN, 0, 0, 45, taEnd, true},
        {"rectangle at the ends of the range", TRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 24, 0, 0, 0, 0, 0, taCentre,
         false},
        {"rotated at the ends of the range", TRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 24, 0, 0, 359, 0, 0, taJustify,
         true},
        {"arc at the ends of the range", TRect(INT_MIN, 0, INT_MAX, 10), 24, INT_MAX, INT_MIN, 0, INT_MAX, 0, taEnd,
         false},
        {"enormous font", TRect(0, 0, 1000, 1000), INT_MAX, 0, 0, 0, 0, 0, taStart, false},
        {"negative font size", TRect(0, 0, 1000, 1000), -24, 0, 0, 0, 0, 0, taStart, true},
        {"feed with huge line spacing", TRect(0, 0, 1000, 1000), 24, 0, INT_MAX, 0, 0, -89, taStart, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object per row keeps values set in earlier rows from carrying over.
        TSimpleText t;
        // A tab, an empty middle line and both decorations bring those layout paths into play
        // alongside the extreme values.
        t.SetText({QStringLiteral("Ab\tc"), QString(), QString::fromUtf16(u"漢字")});
        t.Font().SetSize(c.size);
        t.Font().SetStyle(TPointBasedFont::fsUnderline | TPointBasedFont::fsStrikeOut);
        t.SetCharSpacing(c.charSpacing);
        t.SetLineSpacing(c.lineSpacing);
        t.SetAngle(c.angle);
        t.SetBulge(c.bulge);
        t.SetFeedAngle(c.feed);
        t.SetAlign(c.align);
        t.SetVertical(c.vertical);
        (void)t.TextBounds(c.rect, true);
        const TTextPlacement placement = t.Place(c.rect, true);
        for (const TGlyphPlacement& g : placement.glyphs)
            EXPECT_TRUE(std::isfinite(g.origin.x()) && std::isfinite(g.origin.y()) && std::isfinite(g.direction));
        (void)t.OutlinePath(c.rect, true);
    }
}

TEST_F(SimpleText, UnderlineAndStrikeOutFollowTheLines)
{
    text.SetText({QStringLiteral("Under")});
    text.Font().SetStyle(TPointBasedFont::fsUnderline | TPointBasedFont::fsStrikeOut);
    const TRect rect = TRect::FromSize(0, 0, 1000, 200);
    TTextPlacement placement = text.Place(rect, true);
    // Two lines are expected, with the underline first and the strike-out second.
    ASSERT_EQ(placement.lines.size(), 2);
    const QRectF underline = placement.lines[0].boundingRect();
    const LabelFont& font = text.CanvasFont();
    // The underline's top sits at the font's underline offset, its height is the underline
    // thickness, and it spans the line's ink from start to end.
    EXPECT_EQ(underline.top(), font.underlineOffset());
    EXPECT_EQ(underline.height(), font.underlineThickness());
    EXPECT_EQ(underline.left(), text.Layouts()[0].inkStart);
    EXPECT_EQ(underline.right(), text.Layouts()[0].inkEnd);
    EXPECT_TRUE(text.Place(rect, false).lines.isEmpty()) << "outline without lines";

    text.SetVertical(true);
    placement = text.Place(rect, true);
    ASSERT_EQ(placement.lines.size(), 2);
    // Vertically the underline lies beside the column, with its right edge the underline offset
    // left of x = 1000.
    EXPECT_EQ(placement.lines[0].boundingRect().right(), 1000 - font.underlineOffset());
}

TEST_F(SimpleText, ChangesNotifyOnceAndOnlyWhenSomethingChanged)
{
    int changes = 0;
    text.OnChange = [&] { ++changes; };
    // Passing the current value to either the text's or the font's setter must not notify.
    text.SetAlign(text.Align());
    text.Font().SetSize(text.Font().Size());
    EXPECT_EQ(changes, 0);
    const TRect rect = TRect::FromSize(0, 0, 3000, 500);
    const QPainterPath before = text.OutlinePath(rect, true);
    text.SetAlign(taCentre);
    EXPECT_NE(text.OutlinePath(rect, true).boundingRect(), before.boundingRect()) << "a change rebuilds the outline";
    text.Font().SetSize(30);
    // There is one notification each for the alignment and the font size, so font changes reach
    // the text's own OnChange.
    EXPECT_EQ(changes, 2);
    EXPECT_GT(text.OutlinePath(rect, true).boundingRect().height(), before.boundingRect().height());

    TSimpleText other;
    other.SetText({QStringLiteral("copied")});
    other.SetVertical(true);
    other.SetBulge(100);
    other.Font().SetName(QStringLiteral("IPAMincho"));
    changes = 0;
    // Assign copies the text, font and layout settings but notifies only once in total.
    text.Assign(other);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(text.Text(), other.Text());
    EXPECT_EQ(text.Font().Name(), QStringLiteral("IPAMincho"));
    EXPECT_TRUE(text.Vertical());
    EXPECT_EQ(text.Bulge(), 100);
}

TEST_F(SimpleText, MissingFontFallsBackButKeepsItsName)
{
    text.Font().SetName(QStringLiteral("Font That Is Not Installed"));
    text.SetText({QString::fromUtf16(u"代替")});
    EXPECT_FALSE(text.OutlinePath(TRect::FromSize(0, 0, 500, 200), false).isEmpty());
    EXPECT_EQ(text.Font().Name(), QStringLiteral("Font That Is Not Installed"));
    // The stored name stays as set, while CanvasFont reports the name of the font actually used in
    // its place.
    EXPECT_NE(text.CanvasFont().usedName(), text.Font().Name());
}

}  // namespace
