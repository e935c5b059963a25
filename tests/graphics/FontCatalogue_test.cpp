/*
 * These tests check how a requested font name becomes an installed face: directly, through the
 * substitution table (shipped and user entries), or through a fallback order that skips
 * bitmap-only fonts. They also check LabelFont's metrics in label units, synthesized bold and
 * italic, vertical forms and sideways glyphs in columns, glyphs borrowed from a Japanese face for
 * a Latin font, and outline caching. The fixture resets the substitution table before and after
 * each test and requires the IPA and DejaVu families. catalogueOf builds restricted catalogues
 * from the installed faces so that fallback can be seen on any machine. A separate test checks
 * DirectionCosSin against the direct formula.
 */
#include "core/Rounding.h"
#include "graphics/font/FontCatalogue.h"
#include "graphics/font/FontSubstitutes.h"
#include "graphics/font/LabelFont.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Looks the family up in the machine-wide catalogue; callers treat a null result as "not
// installed".
const FontFileFace* installed(const char* family)
{
    return FontCatalogue::instance().find(QLatin1String(family), false, false);
}

// A catalogue of chosen installed faces, to see the fallback order work on a
// machine that lacks some of them.
FontCatalogue catalogueOf(std::initializer_list<const char*> families, QStringList bitmapOnly = {})
{
    // Families that are not installed are silently left out, which is how latinOnly ends up
    // holding DejaVu Sans alone.
    QList<FontFileFace> faces;
    for (const char* f : families)
        if (const FontFileFace* face = installed(f))
            faces.append(*face);
    // The second argument names fonts that this catalogue treats as bitmap-only.
    return FontCatalogue(faces, bitmapOnly);
}

class FontLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        FontSubstitutes::ResetToDefaults();
        // All three families must be installed; the second argument names the packages that
        // provide them.
        VELMORA_REQUIRE_PEER(installed("IPAPGothic") && installed("IPAMincho") && installed("DejaVu Sans"),
                             "fonts-ipafont and fonts-dejavu-core");
    }
    // Resetting again keeps a user table set by one test from leaking into later tests.
    void TearDown() override { FontSubstitutes::ResetToDefaults(); }
};

TEST_F(FontLayer, NamesResolveThroughSubstitutionAndFallback)
{
    const FontCatalogue full = catalogueOf({"IPAPGothic", "IPAMincho", "DejaVu Sans"}, {QStringLiteral("Fixed")});
    const FontCatalogue latinOnly = catalogueOf({"DejaVu Sans"});
    struct Case {
        const char* name;
        const FontCatalogue* catalogue;
        const char16_t* used;
        const char* family;
    };
    const Case cases[] = {
        {"installed under its own name", &full, u"IPAMincho", "IPAMincho"},
        {"Japanese family name, any case", &full, u"ipa明朝", "ipa明朝"},
        {"document face via the table", &full, u"ＭＳ 明朝", "IPAMincho"},
        {"missing font takes the first usable fallback", &full, u"ＭＳ Ｐゴシック", "IPAPGothic"},
        {"bitmap-only font is never used", &full, u"ＭＳ Ｐゴシック", "IPAPGothic"},
        {"nothing of the order installed but System", &latinOnly, u"System", "DejaVu Sans"},
    };
    // Parallel to cases: requested[i] is resolved in cases[i]'s catalogue. "No Such Font" and the
    // bitmap-only "Fixed" both end at the first usable fallback, reported under that fallback's
    // name, and with only DejaVu Sans installed the name used is "System".
    const char16_t* requested[] = {u"IPAMincho", u"ipa明朝", u"ＭＳ 明朝", u"No Such Font", u"Fixed", u"ＭＳ 明朝"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Size 85 is the em height that 24 points comes to in label units, as the metrics test
        // shows.
        const LabelFont font(QString::fromUtf16(requested[i]), 85, false, false, *c.catalogue);
        ASSERT_TRUE(font.valid());
        EXPECT_EQ(font.requestedName(), QString::fromUtf16(requested[i]));
        EXPECT_EQ(font.usedName(), QString::fromUtf16(c.used));
        EXPECT_EQ(font.family(), QString::fromUtf8(c.family));
    }
}

TEST_F(FontLayer, UserTableOverridesTheShippedOne)
{
    const FontCatalogue full = catalogueOf({"IPAPGothic", "IPAMincho"});
    const QString gothic = QString::fromUtf16(u"ＭＳ Ｐゴシック");
    EXPECT_EQ(FontSubstitutes::InstalledFamily(gothic, full), QStringLiteral("IPAPGothic"));
    const QList<FontSubstitutes::Entry> table =
        FontSubstitutes::Decode(gothic + QStringLiteral("=Nowhere;IPAMincho\nbroken line\n=x"));
    ASSERT_EQ(table.size(), 1);
    // Encoding and then decoding again keeps the entry's candidates unchanged.
    EXPECT_EQ(FontSubstitutes::Decode(FontSubstitutes::Encode(table)).value(0).candidates, table[0].candidates);
    FontSubstitutes::SetUserEntries(table);
    // Nowhere is not in the catalogue, so the next candidate, IPAMincho, is chosen, taking the
    // place of the shipped IPAPGothic.
    EXPECT_EQ(FontSubstitutes::InstalledFamily(gothic, full), QStringLiteral("IPAMincho"));
    // Shipped entries the user did not replace stay in force.
    EXPECT_EQ(FontSubstitutes::InstalledFamily(QString::fromUtf16(u"ＭＳ 明朝"), full), QStringLiteral("IPAMincho"));
    // User entries are listed ahead of the shipped ones.
    EXPECT_EQ(FontSubstitutes::Current().first().name, gothic);
}

TEST_F(FontLayer, MetricsAreInLabelUnits)
{
    // Points are 1/72 inch and label units 1/254 inch: 24 × 254 / 72 = 84.67, and the em height is
    // expected to come out as 85.
    const int32_t em = Rounding::MulDiv(24, 254, 72);  // 24 points
    const LabelFont gothic(QStringLiteral("IPAGothic"), em, false, false);
    ASSERT_TRUE(gothic.valid());
    EXPECT_EQ(gothic.emHeight(), 85);
    // Full-width characters are one em wide; the cell is at least an em high.
    EXPECT_EQ(gothic.advance(U'あ'), em);
    // The three parts, A, B and C, are the space before the ink, the ink's width and the space
    // after it; together they add up to the advance.
    const TABC a = gothic.abc(U'あ', false);
    EXPECT_EQ(a.A + a.B + a.C, em);
    EXPECT_GT(a.A, 0);
    EXPECT_GT(a.B, em / 2);
    EXPECT_GE(gothic.cellHeight(), em);
    EXPECT_GT(gothic.underlineOffset(), gothic.ascent());
    EXPECT_LT(gothic.strikeOutOffset(), gothic.ascent());
    EXPECT_GE(gothic.underlineThickness(), 1);
    // A space has no ink: its advance is all of it.
    EXPECT_EQ(gothic.abc(U' ', false), (TABC{0, gothic.advance(U' '), 0}));
}

TEST_F(FontLayer, MissingStylesAreSynthesized)
{
    const LabelFont plain(QStringLiteral("IPAGothic"), 100, false, false);
    const LabelFont bold(QStringLiteral("IPAGothic"), 100, true, false);
    const LabelFont italic(QStringLiteral("IPAGothic"), 100, false, true);
    const LabelFont dejavuBold(QStringLiteral("DejaVu Sans"), 100, true, false);
    EXPECT_TRUE(bold.syntheticBold());
    EXPECT_TRUE(italic.syntheticItalic());
    EXPECT_FALSE(dejavuBold.syntheticBold()) << "a real bold face is used as it is";
    // Synthetic bold widens the ink of the same character.
    EXPECT_GT(bold.abc(U'漢', false).B, plain.abc(U'漢', false).B);
    QPainterPath upright, slanted;
    plain.addGlyph(upright, U'I', QPointF(0, 0), 0, false);
    italic.addGlyph(slanted, U'I', QPointF(0, 0), 0, false);
    // At size 100, synthetic italic slants the upright stroke so that its box grows by more than 5
    // units.
    EXPECT_GT(slanted.boundingRect().width(), upright.boundingRect().width() + 5);
}

TEST_F(FontLayer, VerticalFormsAndUprightCharacters)
{
    const LabelFont ipa(QStringLiteral("IPAGothic"), 100, false, false);
    const LabelFont dejavu(QStringLiteral("DejaVu Sans"), 100, false, false);
    EXPECT_TRUE(ipa.hasVerticalForms());
    EXPECT_FALSE(dejavu.hasVerticalForms());
    EXPECT_TRUE(ipa.upright(U'あ'));
    EXPECT_TRUE(ipa.upright(U'ー'));
    EXPECT_FALSE(ipa.upright(U'A')) << "half-width lies sideways";
    EXPECT_FALSE(ipa.upright(U'ｱ')) << "half-width kana lie sideways";
    EXPECT_FALSE(dejavu.upright(U'あ')) << "a face without vertical forms turns everything";

    // In a column, an upright character's ink stays within the column (the
    // cell's height, leftwards from the origin) and within its advance.
    QPainterPath path;
    // Angle 90 with the vertical flag set draws in a column whose origin is at x = 1000 and which
    // runs downwards from y = 0.
    ipa.addGlyph(path, U'漢', QPointF(1000, 0), 90, true);
    const QRectF ink = path.boundingRect();
    EXPECT_GT(ink.left(), 1000 - ipa.cellHeight());
    EXPECT_LT(ink.right(), 1000);
    EXPECT_GT(ink.top(), 0);
    EXPECT_LT(ink.bottom(), 100);
    // Sideways: the horizontal glyph turned a quarter clockwise about the
    // origin, its top facing right.
    QPainterPath flat, sideways;
    // The same character is drawn flat at the origin and sideways at x = 1000, so the two bounding
    // boxes can be related coordinate by coordinate.
    ipa.addGlyph(flat, U'A', QPointF(0, 0), 0, true);
    ipa.addGlyph(sideways, U'A', QPointF(1000, 0), 90, true);
    EXPECT_NEAR(sideways.boundingRect().left(), 1000 - flat.boundingRect().bottom(), 1e-6);
    EXPECT_NEAR(sideways.boundingRect().top(), flat.boundingRect().left(), 1e-6);
}

TEST_F(FontLayer, CharactersALatinFaceLacksComeFromAJapaneseFace)
{
    const LabelFont latin(QStringLiteral("DejaVu Sans"), 100, false, false);
    ASSERT_EQ(latin.family(), QStringLiteral("DejaVu Sans"));
    // Characters the Latin face covers come from that face; the kana comes from another face.
    EXPECT_EQ(latin.faceFor(U'A'), latin.face());
    const FontFace* linked = latin.faceFor(U'あ');
    ASSERT_NE(linked, latin.face());
    EXPECT_NE(linked->glyphFor(U'あ'), 0u);
    // The borrowed glyph is measured at the Latin font's size, so at 100 it advances 100.
    EXPECT_EQ(latin.advance(U'あ'), 100) << "a full-width kana is one em wide at the font's size";
    QPainterPath path;
    latin.addGlyph(path, U'あ', QPointF(0, 0), 0, false);
    ASSERT_FALSE(path.isEmpty());
    // Drawn on the Latin font's baseline, within the cell.
    EXPECT_GT(path.boundingRect().top(), 0);
    EXPECT_LT(path.boundingRect().bottom(), latin.cellHeight());
    // The Latin face has no vertical forms, so the linked kana lies sideways too.
    EXPECT_FALSE(latin.upright(U'あ'));
}

TEST_F(FontLayer, RepaintsUseCachedOutlines)
{
    const LabelFont font(QStringLiteral("IPAMincho"), 100, false, false);
    QPainterPath first, second;
    const QString text = QString::fromUtf16(u"キャッシュの確認");
    for (char32_t ch : text.toUcs4())
        font.addGlyph(first, ch, QPointF(0, 0), 0, false);
    // The counter after the first pass is the baseline; a second pass at a different angle must
    // not extract any outline again.
    const int extracted = font.face()->extractedOutlines();
    for (char32_t ch : text.toUcs4())
        font.addGlyph(second, ch, QPointF(0, 0), 30, false);
    EXPECT_EQ(font.face()->extractedOutlines(), extracted);
    EXPECT_FALSE(second.isEmpty());
}

}  // namespace

namespace {

TEST(DirectionCosSin, EqualsTheDirectFormula)
{
    // Rounded to tenths the way arc text turns: 1234.56 rounds to 1235, which gives 123.5 degrees.
    const double rounded = Rounding::RoundHalfAway(10.0 * 123.456) / 10.0;  // as arc text turns
    for (double degrees : {0.0, 90.0, 30.0, 12.3, rounded, -45.7, -360.0, 359.9, 400.1, 719.9, 1000.5, 0.05}) {
        SCOPED_TRACE(degrees);
        const auto [c, s] = DirectionCosSin(degrees);
        // EXPECT_EQ demands the identical double, not a near value, for negative angles, for
        // angles past a full turn and for small fractions alike.
        EXPECT_EQ(c, std::cos(degrees * M_PI / 180.0));
        EXPECT_EQ(s, std::sin(degrees * M_PI / 180.0));
    }
}

}  // namespace
