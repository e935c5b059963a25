/*
 * These tests compare the vertical glyphs the font layer picks for a column with those harfbuzz's
 * hb-shape tool picks in top-to-bottom direction, for each installed IPA face. hbShapeTtb runs the
 * tool on the face's file, parses one record per glyph, and the test pairs each record with
 * FontFace::vertical for the matching character. Glyph ids, origin offsets and advances must
 * agree, and marks must really be replaced while a kanji keeps its horizontal glyph. Families that
 * are not installed are skipped, but at least one must be checked.
 */
#include "graphics/font/FontCatalogue.h"
#include "graphics/font/FontFace.h"
#include "tests/TestSupport.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

// The vertical forms the font layer picks for a column must be the ones an
// independent shaper picks top to bottom: the long vowel mark, brackets and
// punctuation turn into their vertical designs.
namespace {

// One glyph as hb-shape reports it; the x advance is not kept.
struct Shaped {
    uint32_t glyph;
    int xOffset, yOffset, yAdvance;
};

QList<Shaped> hbShapeTtb(const QString& file, const QString& text)
{
    QByteArray out;
    const int rc = TestSupport::Run(QStringLiteral("hb-shape"),
                                    {QStringLiteral("--direction=ttb"), QStringLiteral("--no-glyph-names"),
                                     QStringLiteral("--no-clusters"), file, text},
                                    &out);
    EXPECT_EQ(rc, 0);
    QList<Shaped> result;
    // Each record reads glyph@xOffset,yOffset+xAdvance,yAdvance; for example,
    // "12@-500,-880+0,-1000" yields glyph 12, offsets -500 and -880 and y advance -1000, with
    // capture 4 (the x advance) ignored.
    static const QRegularExpression item(QStringLiteral(R"((\d+)@(-?\d+),(-?\d+)\+(-?\d+),(-?\d+))"));
    auto it = item.globalMatch(QString::fromUtf8(out));
    while (it.hasNext()) {
        const auto m = it.next();
        result.append({m.captured(1).toUInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(5).toInt()});
    }
    return result;
}

TEST(LabelFontInterop, VerticalSubstitutesMatchTopToBottomShaping)
{
    VELMORA_REQUIRE_PEER(TestSupport::HaveProgram(QStringLiteral("hb-shape")), "hb-shape (libharfbuzz-bin)");
    const QString text = QString::fromUtf16(u"ー「」、。ぁ漢");
    int checkedFaces = 0;
    for (const char* family : {"IPAGothic", "IPAPGothic", "IPAMincho", "IPAPMincho"}) {
        const FontFileFace* entry = FontCatalogue::instance().find(QLatin1String(family), false, false);
        if (!entry)
            continue;
        SCOPED_TRACE(family);
        const std::shared_ptr<FontFace> face = FontFace::open(*entry);
        ASSERT_TRUE(face);
        ASSERT_TRUE(face->hasVerticalForms());
        const QList<Shaped> expected = hbShapeTtb(entry->file, text);
        const QList<uint> chars = text.toUcs4();
        // Each character must shape to exactly one glyph for the pairing by index to hold.
        ASSERT_EQ(expected.size(), chars.size());
        for (qsizetype i = 0; i < chars.size(); ++i) {
            SCOPED_TRACE(i);
            const FontFace::VerticalGlyph v = face->vertical(chars[i]);
            EXPECT_EQ(v.glyph, expected[i].glyph);
            // The font layer's origin and advance have the opposite sign to hb-shape's offsets and
            // y advance.
            EXPECT_EQ(v.originX, -expected[i].xOffset);
            EXPECT_EQ(v.originY, -expected[i].yOffset);
            EXPECT_EQ(v.advance, -expected[i].yAdvance);
        }
        // The marks really are replaced (a kanji keeps its glyph).
        for (char32_t ch : {U'ー', U'「', U'。'})
            EXPECT_NE(face->vertical(ch).glyph, face->glyphFor(ch));
        EXPECT_EQ(face->vertical(U'漢').glyph, face->glyphFor(U'漢'));
        ++checkedFaces;
    }
    // Requires that at least one IPA face was actually checked.
    VELMORA_REQUIRE_PEER(checkedFaces > 0, "the IPA fonts (fonts-ipafont)");
}

}  // namespace
