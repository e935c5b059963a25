#pragma once

#include <QChar>
#include <QString>

// Japanese character-width conversions applied to text before layout and by
// the text entry tools. A "character" is one Unicode code point; it counts as
// double-byte ("full-width") when it takes two bytes in code page 932, as the
// stored text does.
namespace TextConv {

// Half-width to full-width. Double-byte characters and `exempt` (when not
// null) are copied unchanged. A half-width kana followed by a voicing mark
// becomes one voiced katakana; a mark that cannot combine becomes its own
// full-width mark.
QString HanToZen(const QString& text, QChar exempt = QChar());

// Full-width digits to kanji numerals; everything else is copied.
QString NumToKanji(const QString& text);

// Full-width to half-width: symbols, digits, letters, katakana and hiragana
// (only double-byte characters are touched).
QString ZenToHan(const QString& text);

// As ZenToHan, but hiragana stay as they are.
QString ZenToHanKeepHiragana(const QString& text);

// Hiragana to katakana.
QString HiraToKata(const QString& text);

}  // namespace TextConv
