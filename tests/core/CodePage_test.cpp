/*
 * Checks the code-page converter in both directions: exact round trips, '?' for characters it
 * cannot map, U+FFFD for undecodable bytes, other pages chosen by charset, and the charset table.
 */
#include "core/CodePage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RoundTrip {
    const char* name;
    const char16_t* text;
    QByteArray bytes;
};

TEST(CodePage, Cp932RoundTripTable)
{
    const RoundTrip cases[] = {
        {"ascii", u"Velmora 1.0", QByteArray("Velmora 1.0")},
        {"backslash stays 0x5C", u"C:\\Data", QByteArray("C:\\Data")},
        {"wave dash is the full-width tilde", u"\uFF5E", QByteArray("\x81\x60")},
        {"full-width hyphen-minus", u"\uFF0D", QByteArray("\x81\x7C")},
        {"hiragana", u"あいう", QByteArray("\x82\xA0\x82\xA2\x82\xA4")},
        {"half-width katakana", u"ｱｲｳﾞ", QByteArray("\xB1\xB2\xB3\xDE")},
        {"kanji", u"漢字", QByteArray("\x8A\xBF\x8E\x9A")},
        {"NEC special: circled one", u"①", QByteArray("\x87\x40")},
        {"empty", u"", QByteArray()},
    };
    // Each case must hold both ways, so a mapping that is right in one direction only still fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(CodePage::fromUnicode(text), c.bytes);
        EXPECT_EQ(CodePage::toUnicode(c.bytes), text);
    }
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks)
{
    // The emoji is a surrogate pair in UTF-16 yet becomes a single '?'.
    EXPECT_EQ(CodePage::fromUnicode(QString::fromUtf16(u"a\u00E9b\U0001F600c")), QByteArray("a?b?c"));
    // A valid pair is one character; every lone half is one of its own.
    const struct {
        std::vector<char16_t> units;
        QByteArray bytes;
    } halves[] = {
        {{u'a', 0xDC00, u'b'}, "a?b"},
        {{u'a', 0xD800, u'b'}, "a?b"},
        {{0xDC00, 0xD800}, "??"},
        {{0xD800, 0xD800, 0xDC00}, "??"},
        {{0xD800, 0xDC00, 0xDC00}, "??"},
    };
    // In {D800, D800, DC00} the first high half is lone and the next two form a pair, giving two
    // '?'. {D800, DC00, DC00} is a pair followed by a lone low half.
    for (const auto& c : halves) {
        SCOPED_TRACE(&c - halves);
        EXPECT_EQ(CodePage::fromUnicode(QString(reinterpret_cast<const QChar*>(c.units.data()), qsizetype(c.units.size()))),
                  c.bytes);
    }
}

TEST(CodePage, InvalidBytesDecodeToReplacementAndContinue)
{
    const QByteArray bytes("A\x82", 2);  // a lead byte without its trail byte
    // The leading A is kept, and the dangling lead byte becomes one U+FFFD.
    EXPECT_EQ(CodePage::toUnicode(bytes), QString::fromUtf16(u"A\uFFFD"));
}

TEST(CodePage, OtherCodePagesThroughCharset)
{
    EXPECT_EQ(CodePage::fromUnicode(QString::fromUtf16(u"é"), CodePage::forCharset(0)), QByteArray("\xE9"));
    EXPECT_EQ(CodePage::toUnicode(QByteArray("\xC0"), CodePage::forCharset(204)), QString::fromUtf16(u"А"));
}

TEST(CodePage, CharsetTable)
{
    const std::pair<int, int> table[] = {{128, 932}, {129, 949}, {134, 936}, {136, 950}, {161, 1253},
                                         {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257},
                                         {204, 1251}, {222, 874},  {238, 1250}, {0, 1252},   {1, 1252},
                                         {2, 1252},   {255, 1252}};
    // Ids 0, 1, 2 and 255 all give 1252.
    for (auto [charset, codePage] : table)
        EXPECT_EQ(CodePage::forCharset(charset), codePage) << "charset " << charset;
}

TEST(CodePage, DoubleByteClassification)
{
    // Half-width katakana is single-byte, while hiragana, the long-vowel mark and full-width Latin
    // take two bytes.
    EXPECT_FALSE(CodePage::isDoubleByte932(U'A'));
    EXPECT_FALSE(CodePage::isDoubleByte932(U'ｱ'));
    EXPECT_TRUE(CodePage::isDoubleByte932(U'あ'));
    EXPECT_TRUE(CodePage::isDoubleByte932(U'ー'));
    EXPECT_TRUE(CodePage::isDoubleByte932(U'Ａ'));
}

}  // namespace
