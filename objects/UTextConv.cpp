#include "objects/UTextConv.h"

#include "core/CodePage.h"

#include <QStringView>

namespace TextConv {
namespace {

// Parallel tables: the k-th character of a source table becomes the k-th
// character of its target table; the first occurrence in the source wins.
// Repeated entries keep sizes equal where one side has no counterpart.
constexpr QStringView kHalfSymbols = u"!\"#$%&'()*+,-./:;<=>?@_^[\\]`{|}~｡｢｣､･ｰﾞﾟ";
constexpr QStringView kFullSymbols = u"！”＃＄％＆’（）×＋，－．／：；＜＝＞？＠＿＾［￥］｀｛｜｝″。「」、・ー゛゜";
constexpr QStringView kHalfDigits = u"0123456789";
constexpr QStringView kFullDigits = u"０１２３４５６７８９";
constexpr QStringView kKanjiDigits = u"〇一二三四五六七八九";
constexpr QStringView kHalfLetters = u"AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz";
constexpr QStringView kFullLetters = u"ＡａＢｂＣｃＤｄＥｅＦｆＧｇＨｈＩｉＪｊＫｋＬｌＭｍＮｎＯｏＰｐＱｑＲｒＳｓＴｔＵｕＶｖＷｗＸｘＹｙＺｚ";
constexpr QStringView kHalfKana1 = u"ｱｧｲｨｳｩｴｪｵｫｶｶｷｸｹｹｺｻｼｽｾｿﾀﾁﾂｯﾃﾄﾅﾆﾇﾈﾉ";
constexpr QStringView kKatakana1 = u"アァイィウゥエェオォカヵキクケヶコサシスセソタチツッテトナニヌネノ";
constexpr QStringView kHiragana1 = u"あぁいぃうぅえぇおぉかかきくけけこさしすせそたちつってとなにぬねの";
constexpr QStringView kHalfKana2 = u"ﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔｬｬﾕｭｭﾖｮﾗﾘﾙﾚﾛﾜﾜｦﾝ";
constexpr QStringView kKatakana2 = u"ハヒフヘホマミムメモヤャヰユュヱヨョラリルレロワヮヲン";
constexpr QStringView kHiragana2 = u"はひふへほまみむめもやゃゐゆゅゑよょらりるれろわゎをん";
constexpr QStringView kHalfVoiced = u"ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾌﾞﾍﾞﾎﾞﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ";
constexpr QStringView kVoicedKatakana = u"ガギグゲゴザジズゼゾダヂヅデドバビブヴベボパピプペポ";
constexpr QStringView kVoicedHiragana = u"がぎぐげござじずぜぞだぢづでどばびぶぶべぼぱぴぷぺぽ";

constexpr QChar kVoicedMark = QChar(0xFF9E);      // ﾞ
constexpr QChar kSemiVoicedMark = QChar(0xFF9F);  // ﾟ
constexpr QChar kHalfU = QChar(0xFF73);           // ｳ
constexpr QChar kFullVu = QChar(0x30F4);          // ヴ

// The tables hold no character outside the Basic Multilingual Plane, so a
// code point above it is simply never found.
bool lookup(QStringView from, QStringView to, char32_t ch, QString& out)
{
    if (ch > 0xFFFF)
        return false;
    const qsizetype k = from.indexOf(QChar(static_cast<char16_t>(ch)));
    if (k < 0)
        return false;
    out.append(to.at(k));
    return true;
}

// Same for the two-character voiced pairs, compared pair by pair.
bool lookupPair(QStringView pairs, QStringView to, QChar a, QChar b, QString& out)
{
    for (qsizetype k = 0; k + 1 < pairs.size(); k += 2) {
        if (pairs.at(k) == a && pairs.at(k + 1) == b) {
            out.append(to.at(k / 2));
            return true;
        }
    }
    return false;
}

bool lookupFullToPair(QStringView from, char32_t ch, QString& out)
{
    if (ch > 0xFFFF)
        return false;
    const qsizetype k = from.indexOf(QChar(static_cast<char16_t>(ch)));
    if (k < 0)
        return false;
    out.append(kHalfVoiced.mid(2 * k, 2));
    return true;
}

void appendCodePoint(QString& out, char32_t ch)
{
    if (QChar::requiresSurrogates(ch)) {
        out.append(QChar(QChar::highSurrogate(ch)));
        out.append(QChar(QChar::lowSurrogate(ch)));
    } else {
        out.append(QChar(static_cast<char16_t>(ch)));
    }
}

// Walks text by code point so that a surrogate pair counts as one character.
template <typename Fn>
void forEachCodePoint(const QString& text, Fn fn)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        char32_t ch = text.at(i).unicode();
        qsizetype len = 1;
        if (QChar::isHighSurrogate(ch) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            len = 2;
        }
        fn(ch);
        i += len;
    }
}

// ゐ, ゑ, ヰ and ヱ have no half-width form; the kana tables pair them with
// small ｬ/ｭ only to keep the tables parallel, which would garble the text.
bool hasNoHalfWidthForm(char32_t ch)
{
    return ch == U'ゐ' || ch == U'ゑ' || ch == U'ヰ' || ch == U'ヱ';
}

QString fullToHalf(const QString& text, bool convertHiragana)
{
    QString out;
    out.reserve(text.size() * 2);
    forEachCodePoint(text, [&](char32_t ch) {
        if (!CodePage::isDoubleByte932(ch) || hasNoHalfWidthForm(ch)) {
            appendCodePoint(out, ch);
            return;
        }
        if (ch == kFullVu.unicode()) {  // the voiced pair table maps it to ﾌﾞ
            out.append(kHalfU);
            out.append(kVoicedMark);
            return;
        }
        if (lookup(kFullSymbols, kHalfSymbols, ch, out) || lookup(kFullDigits, kHalfDigits, ch, out)
            || lookup(kFullLetters, kHalfLetters, ch, out))
            return;
        if (convertHiragana && lookupFullToPair(kVoicedHiragana, ch, out))
            return;
        if (lookupFullToPair(kVoicedKatakana, ch, out))
            return;
        if (convertHiragana
            && (lookup(kHiragana1, kHalfKana1, ch, out) || lookup(kHiragana2, kHalfKana2, ch, out)))
            return;
        if (lookup(kKatakana1, kHalfKana1, ch, out) || lookup(kKatakana2, kHalfKana2, ch, out))
            return;
        appendCodePoint(out, ch);
    });
    return out;
}

}  // namespace

QString HanToZen(const QString& text, QChar exempt)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        if (ch.isSurrogate() || CodePage::isDoubleByte932(ch.unicode()) || (!exempt.isNull() && ch == exempt)) {
            out.append(ch);
            continue;
        }
        // A kana with a following voicing mark is one unit; when the pair
        // forms no voiced katakana, the character converts alone and the
        // mark is taken as the next character.
        if (i + 1 < n && (text.at(i + 1) == kVoicedMark || text.at(i + 1) == kSemiVoicedMark)) {
            const QChar mark = text.at(i + 1);
            if (ch == kHalfU && mark == kVoicedMark) {
                out.append(kFullVu);
                ++i;
                continue;
            }
            if (lookupPair(kHalfVoiced, kVoicedKatakana, ch, mark, out)) {
                ++i;
                continue;
            }
        }
        const char32_t c = ch.unicode();
        if (lookup(kHalfSymbols, kFullSymbols, c, out) || lookup(kHalfDigits, kFullDigits, c, out)
            || lookup(kHalfLetters, kFullLetters, c, out) || lookup(kHalfKana1, kKatakana1, c, out)
            || lookup(kHalfKana2, kKatakana2, c, out))
            continue;
        out.append(ch);
    }
    return out;
}

QString NumToKanji(const QString& text)
{
    QString out;
    out.reserve(text.size());
    forEachCodePoint(text, [&](char32_t ch) {
        if (!lookup(kFullDigits, kKanjiDigits, ch, out))
            appendCodePoint(out, ch);
    });
    return out;
}

QString ZenToHan(const QString& text)
{
    return fullToHalf(text, true);
}

QString ZenToHanKeepHiragana(const QString& text)
{
    return fullToHalf(text, false);
}

QString HiraToKata(const QString& text)
{
    QString out;
    out.reserve(text.size());
    forEachCodePoint(text, [&](char32_t ch) {
        if (lookup(kVoicedHiragana, kVoicedKatakana, ch, out) || lookup(kHiragana1, kKatakana1, ch, out)
            || lookup(kHiragana2, kKatakana2, ch, out))
            return;
        appendCodePoint(out, ch);
    });
    return out;
}

}  // namespace TextConv
