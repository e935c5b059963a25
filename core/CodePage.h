#pragma once

#include <QByteArray>
#include <QString>

// 8-bit text at file-format, clipboard and plug-in boundaries. Inside the
// program everything is QString; these are the only conversions to and from
// Windows code pages.
namespace CodePage {

constexpr int Japanese = 932;

// Encodes text in the given Windows code page. A character the code page
// cannot represent becomes "?", as the Windows converter does by default.
QByteArray fromUnicode(const QString& text, int codePage = Japanese);

// Decodes bytes of the given Windows code page. A byte sequence that is not
// valid in the code page becomes U+FFFD; decoding never fails.
QString toUnicode(const QByteArray& bytes, int codePage = Japanese);

// The code page used for text in a font of the given character set
// (the charset byte of a Windows font description).
int forCharset(int charset);

// True when the character takes two bytes in code page 932 (a "full-width"
// character in the Japanese sense).
bool isDoubleByte932(char32_t ch);

}  // namespace CodePage
