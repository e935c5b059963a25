/*
 * Runs a table of text-conversion cases through the TextConv routines. Each row pairs a conversion
 * lambda with a UTF-16 input and the exact output expected. The loop runs every row under a trace
 * carrying its name, so a failing row reports which case broke.
 */
#include "objects/UTextConv.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One conversion check. Both strings are UTF-16 literals so that half-width and full-width forms
// can be written as they are.
struct Case {
    const char* name;
    std::function<QString(const QString&)> convert;
    const char16_t* in;
    const char16_t* out;
};

// Each lambda gives one TextConv entry point the single-argument shape that Case::convert expects.
const auto hanToZen = [](const QString& s) { return TextConv::HanToZen(s); };
// Passes '-' as the second argument; the "hyphen exempted" row shows that this character then
// stays half-width while the rest converts.
const auto hanToZenMinus = [](const QString& s) { return TextConv::HanToZen(s, QChar(u'-')); };
const auto numToKanji = [](const QString& s) { return TextConv::NumToKanji(s); };
const auto zenToHan = [](const QString& s) { return TextConv::ZenToHan(s); };
const auto zenToHanKeepHira = [](const QString& s) { return TextConv::ZenToHanKeepHiragana(s); };
const auto hiraToKata = [](const QString& s) { return TextConv::HiraToKata(s); };

TEST(TextConv, ConversionTable)
{
    const Case cases[] = {
        {"letters digits hyphen", hanToZen, u"A-1", u"Ａ－１"},
        {"hyphen exempted", hanToZenMinus, u"A-1", u"Ａ-１"},
        {"voiced pair", hanToZen, u"ｶﾞｷﾞﾊﾟ", u"ガギパ"},
        {"vu", hanToZen, u"ｳﾞ", u"ヴ"},
        {"stray mark after a letter", hanToZen, u"Aﾞ", u"Ａ゛"},
        {"two marks in a row", hanToZen, u"ﾞﾟ", u"゛゜"},
        {"kana that takes no mark", hanToZen, u"ｱﾞ", u"ア゛"},
        {"symbols with odd partners", hanToZen, u"*\\~\"'", u"×￥″”’"},
        {"half-width punctuation", hanToZen, u"｢ｱｲｳ｣､｡ｰ･", u"「アイウ」、。ー・"},
        {"first occurrence wins", hanToZen, u"ｶｹｬｭﾜ", u"カケャュワ"},
        {"space and full-width untouched", hanToZen, u" 漢字ア", u" 漢字ア"},
        {"full-width digits only", numToKanji, u"12１２０", u"12一二〇"},
        {"full to half", zenToHan, u"ＡＢ１２！ガパあア", u"AB12!ｶﾞﾊﾟｱｱ"},
        {"vu keeps its u", zenToHan, u"ヴ", u"ｳﾞ"},
        {"wi and we have no half-width form", zenToHan, u"ゐゑヰヱ", u"ゐゑヰヱ"},
        {"small ka and ke lose their size", zenToHan, u"ヵヶ", u"ｶｹ"},
        {"half-width input stays", zenToHan, u"abcｱ", u"abcｱ"},
        {"hiragana kept", zenToHanKeepHira, u"がかカガ１", u"がかｶｶﾞ1"},
        {"hiragana to katakana", hiraToKata, u"がっこうゐゎぶ漢", u"ガッコウヰヮブ漢"},
        {"outside the tables", hanToZen, u"\U0001F600é", u"\U0001F600é"},
    };
    for (const Case& c : cases) {
        // Labels any failure from the next check with the row's name.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.convert(QString::fromUtf16(c.in)), QString::fromUtf16(c.out));
    }
}

}  // namespace
