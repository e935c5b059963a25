#include "objects/UTextConv.h"
#include "tests/TestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>

// Cross-checks the width and kana conversions against ICU's transliterators
// on letters, digits and kana, one character (or voiced pair) per line. The
// few places where the program deliberately differs are listed.
namespace {

QStringList icu(const QString& transform, const QStringList& lines)
{
    QByteArray out;
    const int rc = TestSupport::Run(QStringLiteral("uconv"), {QStringLiteral("-x"), transform}, &out, nullptr,
                                    lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    EXPECT_EQ(rc, 0) << transform.toStdString();
    // The transliterator leaves some voiced kana decomposed (base plus
    // combining mark); composed is what the program produces.
    QStringList result = QString::fromUtf8(out).normalized(QString::NormalizationForm_C).split(QLatin1Char('\n'));
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

QStringList range(char16_t first, char16_t last, const QString& skip = {})
{
    QStringList out;
    for (char16_t c = first; c <= last; ++c)
        if (!skip.contains(QChar(c)))
            out.append(QString(QChar(c)));
    return out;
}

void compare(const QString& transform, const QStringList& input, const std::function<QString(const QString&)>& ours)
{
    const QStringList expected = icu(transform, input);
    ASSERT_EQ(expected.size(), input.size()) << transform.toStdString();
    for (qsizetype i = 0; i < input.size(); ++i)
        EXPECT_EQ(ours(input[i]), expected[i]) << transform.toStdString() << " on " << input[i].toStdString();
}

class TextConvInterop : public ::testing::Test {
protected:
    void SetUp() override
    {
        VELMORA_REQUIRE_PEER(TestSupport::HaveProgram(QStringLiteral("uconv")), "uconv (icu-devtools)");
    }
};

TEST_F(TextConvInterop, HalfToFullWidth)
{
    QStringList input = range(u'0', u'9') + range(u'A', u'Z') + range(u'a', u'z');
    // Half-width kana and punctuation; the lone voicing marks become spacing
    // marks here (゛゜) where the transliterator gives combining ones.
    input += range(0xFF61, 0xFF9D);
    for (const char16_t* pair : {u"ｶﾞ", u"ｷﾞ", u"ｸﾞ", u"ｹﾞ", u"ｺﾞ", u"ｻﾞ", u"ｼﾞ", u"ｽﾞ", u"ｾﾞ", u"ｿﾞ", u"ﾀﾞ", u"ﾁﾞ",
                                 u"ﾂﾞ", u"ﾃﾞ", u"ﾄﾞ", u"ﾊﾞ", u"ﾋﾞ", u"ﾌﾞ", u"ﾍﾞ", u"ﾎﾞ", u"ﾊﾟ", u"ﾋﾟ", u"ﾌﾟ", u"ﾍﾟ",
                                 u"ﾎﾟ", u"ｳﾞ"})
        input.append(QString::fromUtf16(pair));
    compare(QStringLiteral("Halfwidth-Fullwidth"), input, [](const QString& s) { return TextConv::HanToZen(s); });
}

TEST_F(TextConvInterop, FullToHalfWidth)
{
    // ヵ, ヶ and ヮ have no half-width form; the program writes them as the
    // plain kana (ｶ, ｹ, ﾜ) where the transliterator keeps them.
    const QStringList input = range(0xFF10, 0xFF19) + range(0xFF21, 0xFF3A) + range(0xFF41, 0xFF5A)
                              + range(0x30A1, 0x30F6, QString::fromUtf16(u"ヵヶヮ")) + QStringList{QStringLiteral("ー")};
    compare(QStringLiteral("Fullwidth-Halfwidth"), input,
            [](const QString& s) { return TextConv::ZenToHanKeepHiragana(s); });
}

TEST_F(TextConvInterop, HiraganaToKatakana)
{
    const QStringList input = range(0x3041, 0x3093);
    compare(QStringLiteral("Hiragana-Katakana"), input, [](const QString& s) { return TextConv::HiraToKata(s); });
    // Full-to-half on hiragana goes the same way as through katakana (ゐ and
    // ゑ have no half-width form and stay hiragana).
    for (const QString& s : range(0x3041, 0x3093, QString::fromUtf16(u"ゐゑ")))
        EXPECT_EQ(TextConv::ZenToHan(s), TextConv::ZenToHan(TextConv::HiraToKata(s))) << s.toStdString();
}

}  // namespace
