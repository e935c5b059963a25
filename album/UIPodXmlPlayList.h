#pragma once

// The XML property list a music player writes when it exports its library:
// every track dictionary under "Tracks" becomes a playlist entry.

#include "core/Exception.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class TM3UFileInfo;

// Raised by the tokenizer for a character that the markup cannot hold.
VELMORA_DECLARE_EXCEPTION(EWebBrokerException, Exception);

// Cuts markup into tags and texts. Blanks between tokens are skipped; a tag
// is everything between "<" and ">", a text everything up to the next "<".
// Line breaks inside a token are dropped.
class TWebBrokerHtmlParser {
public:
    enum TTokenKind { tkEnd = 0, tkTag = 1, tkText = 2 };

    explicit TWebBrokerHtmlParser(QByteArrayView text) : text_(text) {}

    // The next token; its text (without the angle brackets) in Token().
    TTokenKind Next();
    QByteArrayView Token() const { return token_; }

private:
    QByteArrayView text_;
    qsizetype pos_ = 0;
    QByteArrayView token_;
    QByteArray unbroken_;  // a token that had line breaks, without them
};

class TIPodXmlPlayList {
public:
    explicit TIPodXmlPlayList(TM3UFileInfo& list) : list_(list) {}

    // Adds the tracks of a library export (UTF-8 text). A list that does not
    // start with the XML declaration, the document type and "plist" gives
    // nothing; damaged markup ends the walk, keeping the tracks read before.
    void Parse(const QByteArray& text);

    // A track's location (a file URL) as a path.
    static QString LocationToPath(const QByteArray& location);
    // Text with its character references (&amp;, &#38;, &#x26; ...) decoded.
    static QString DecodeText(QByteArrayView text);

private:
    struct Walk;
    TM3UFileInfo& list_;
};
