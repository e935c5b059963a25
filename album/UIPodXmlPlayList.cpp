/*
 * Reads an XML property-list playlist into a TM3UFileInfo without a general XML parser.
 * TWebBrokerHtmlParser::Next cuts the bytes into tag and text tokens, and Walk descends the dict
 * and array elements recursively. Walk treats every dictionary under the key "Tracks" as one track
 * and stores its Name, Artist, Album, Total Time and Location values into the entry it added.
 * DecodeText resolves character references, and LocationToPath turns a file URL into a local path.
 * Damage raises EWebBrokerException, which Parse stops, so the tracks read up to that point
 * remain.
 */
#include "album/UIPodXmlPlayList.h"

#include "album/UM3UFileInfo.h"

namespace {

QString notAllowed()
{
    // The one message raised for every kind of damage the tokenizer or the walk meets.
    return QStringLiteral("XMLエンコードでは許されない文字です");
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The element name of a tag's text: up to the first blank ("plist
// version=..." is "plist"); a closing "/" of an empty element stays.
QByteArrayView tagName(QByteArrayView tag)
{
    qsizetype end = 0;
    while (end < tag.size() && !isBlank(tag[end]))
        ++end;
    return tag.first(end);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // -1 marks a byte that is not a hexadecimal digit.
    return -1;
}

}  // namespace

// ---------------------------------------------------------------- tokenizer

TWebBrokerHtmlParser::TTokenKind TWebBrokerHtmlParser::Next()
{
    const qsizetype n = text_.size();
    // Blanks between tokens are skipped, so a text token never starts with a blank, though blanks
    // at its end stay.
    while (pos_ < n && isBlank(text_[pos_]))
        ++pos_;
    if (pos_ >= n) {
        token_ = {};
        return tkEnd;
    }
    TTokenKind kind;
    qsizetype start;
    qsizetype end;
    bool broken = false;
    if (text_[pos_] == '<') {
        kind = tkTag;
        start = pos_ + 1;
        end = start;
        // A tag with no '>' runs to the end of the input and is still returned as a tag.
        while (end < n && text_[end] != '>') {
            const char c = text_[end];
            // Inside a tag, a NUL or a second '<' can only be damage.
            if (c == '\0' || c == '<')
                throw EWebBrokerException(notAllowed());
            broken = broken || c == '\r' || c == '\n';
            ++end;
        }
        // The '>' is consumed so the next token starts after it.
        pos_ = end < n ? end + 1 : end;
    } else {
        kind = tkText;
        start = pos_;
        end = start;
        while (end < n && text_[end] != '<') {
            const char c = text_[end];
            if (c == '>')
                throw EWebBrokerException(notAllowed());
            broken = broken || c == '\r' || c == '\n';
            ++end;
        }
        // The '<' stays in place for the next call, which reads it as a tag.
        pos_ = end;
    }
    token_ = text_.sliced(start, end - start);
    if (broken) {
        // Line breaks inside a token are dropped, not turned into spaces. The copy is kept in the
        // member unbroken_, which lasts until the next call clears it.
        unbroken_.clear();
        for (char c : token_)
            if (c != '\r' && c != '\n')
                unbroken_.append(c);
        token_ = unbroken_;
    }
    return kind;
}

// ---------------------------------------------------------------- texts

QString TIPodXmlPlayList::DecodeText(QByteArrayView text)
{
    // Text without '&' needs no entity pass and is decoded from UTF-8 directly.
    if (!text.contains('&'))
        return QString::fromUtf8(text);
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '&') {
            out.append(c);
            continue;
        }
        const qsizetype semi = text.indexOf(';', i + 1);
        // A reference with no ';', or with more than 11 characters between '&' and ';', is copied
        // as plain text.
        if (semi < 0 || semi - i > 12) {
            out.append(c);
            continue;
        }
        const QByteArrayView name = text.sliced(i + 1, semi - i - 1);
        char32_t code = 0;
        // Five named references and numeric ones are understood; any other name keeps its '&', and
        // the scan continues with the next byte.
        if (name == "amp")
            code = '&';
        else if (name == "lt")
            code = '<';
        else if (name == "gt")
            code = '>';
        else if (name == "quot")
            code = '"';
        else if (name == "apos")
            code = '\'';
        else if (name.startsWith('#')) {
            bool ok = false;
            const uint value = name.size() > 1 && (name[1] == 'x' || name[1] == 'X')
                                   ? name.sliced(2).toByteArray().toUInt(&ok, 16)
                                   : name.sliced(1).toByteArray().toUInt(&ok, 10);
            // Zero, surrogate code points and values past 0x10FFFF leave the reference as text.
            // Example: &#38; and &#x26; both give '&'.
            if (ok && value > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF))
                code = value;
        }
        if (code == 0) {
            out.append(c);
            continue;
        }
        // The character is appended as UTF-8 so the whole result is decoded once. i then jumps to
        // the ';', so "&amp;lt;" gives "&lt;" and not "<".
        out.append(QString::fromUcs4(&code, 1).toUtf8());
        i = semi;
    }
    return QString::fromUtf8(out);
}

QString TIPodXmlPlayList::LocationToPath(const QByteArray& location)
{
    QByteArray s = location;
    // "file://localhost/C:/Music/a.mp3" or "file:///home/me/a.mp3": the
    // scheme and the host go.
    const qsizetype slashes = s.indexOf("//");
    if (slashes >= 0) {
        s = s.mid(slashes + 2);
        const qsizetype slash = s.indexOf('/');
        s = slash >= 0 ? s.mid(slash + 1) : QByteArray();
    }
    while (s.endsWith('/'))
        s.chop(1);
    QByteArray bytes;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            bytes.append(s[i]);
            continue;
        }
        // "%%" stands for one '%'.
        if (i + 1 < s.size() && s[i + 1] == '%') {
            bytes.append('%');
            ++i;
            continue;
        }
        // Two hexadecimal digits must follow the '%'; for example, "%20" gives a space.
        const int hi = i + 2 < s.size() ? hexValue(s[i + 1]) : -1;
        const int lo = hi >= 0 ? hexValue(s[i + 2]) : -1;
        if (lo < 0)
            break;  // a broken escape: what was decoded so far
        bytes.append(char(hi * 16 + lo));
        i += 2;
    }
    // The unescaped bytes are read as UTF-8, and character references among them are resolved as
    // well.
    const QString path = DecodeText(bytes);
    // A drive letter marks a path written on Windows; anything else was a
    // path from the root of this kind of file system.
    if (path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter())
        return QString(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
    // Example: "home/me/a.mp3" becomes "/home/me/a.mp3", while "C:/Music/a.mp3" came out above as
    // "C:\Music\a.mp3".
    return QLatin1Char('/') + path;
}

// ---------------------------------------------------------------- walk

struct TIPodXmlPlayList::Walk {
    // Other is any structure outside the track list. Tracks is the dictionary under "Tracks",
    // whose values are tracks. Track is one track's dictionary and is the only mode whose values
    // are stored.
    enum TMode { Other, Tracks, Track };

    TWebBrokerHtmlParser parser;
    TM3UFileInfo& list;
    // -1 outside a track dictionary, so storeRaw then drops the value.
    int entry = -1;  // the track being filled
    int depth = 0;

    // Deeper than any library goes: damaged input must not exhaust the stack.
    static constexpr int MaxDepth = 200;

    struct Nest {
        int& depth;
        // The count goes up before the check, and the destructor brings it back down even when an
        // exception unwinds through the frame.
        explicit Nest(int& d) : depth(d)
        {
            if (++depth > MaxDepth)
                throw EWebBrokerException(notAllowed());
        }
        ~Nest() { --depth; }
    };

    [[noreturn]] static void broken() { throw EWebBrokerException(notAllowed()); }

    // Anything but a tag here is damage; the name comes back without its attributes.
    QByteArrayView nextTag()
    {
        if (parser.Next() != TWebBrokerHtmlParser::tkTag)
            broken();
        return tagName(parser.Token());
    }

    void run()
    {
        // Input that does not open with the XML declaration, a DOCTYPE and plist, in that order,
        // adds nothing; input that ends before these raises.
        if (!nextTag().startsWith("?xml") || !nextTag().startsWith("!DOCTYPE") || !nextTag().startsWith("plist"))
            return;
        while (true) {
            const auto kind = parser.Next();
            if (kind == TWebBrokerHtmlParser::tkEnd)
                return;
            // Text outside dictionaries and arrays is ignored, and so is any tag other than dict
            // and array.
            if (kind != TWebBrokerHtmlParser::tkTag)
                continue;
            const QByteArrayView tag = tagName(parser.Token());
            if (tag == "/plist")
                return;
            if (tag == "dict")
                dict(Other);
            else if (tag == "array")
                array();
        }
    }

    void dict(TMode mode)
    {
        Nest nest(depth);
        while (true) {
            const auto kind = parser.Next();
            if (kind == TWebBrokerHtmlParser::tkEnd)
                return;
            if (kind != TWebBrokerHtmlParser::tkTag)
                continue;
            const QByteArrayView tag = tagName(parser.Token());
            if (tag == "/dict")
                return;
            if (tag != "key")
                continue;
            // <key></key> gives an empty key; any other tag right after <key> is damage.
            QByteArray key;
            if (parser.Next() == TWebBrokerHtmlParser::tkText) {
                key = parser.Token().toByteArray();
                if (nextTag() != "/key")
                    broken();
            } else if (tagName(parser.Token()) != "/key") {
                broken();
            }
            // Each key is followed by exactly one value, which is read before the next key.
            value(mode, key);
        }
    }

    void array()
    {
        Nest nest(depth);
        while (true) {
            const auto kind = parser.Next();
            if (kind == TWebBrokerHtmlParser::tkEnd)
                return;
            if (kind != TWebBrokerHtmlParser::tkTag)
                continue;
            const QByteArrayView tag = tagName(parser.Token());
            if (tag == "/array")
                return;
            if (tag == "dict")
                dict(Other);
            else if (tag == "array")
                array();
        }
    }

    void value(TMode mode, const QByteArray& key)
    {
        const QByteArrayView tag = nextTag();
        if (tag == "dict") {
            if (mode == Tracks) {
                // Every dictionary of the track list is one track, whatever
                // order its keys come in.
                entry = list.AddEntry();
                dict(Track);
                // Resetting entry keeps values that come after this track's dictionary from
                // reaching it.
                entry = -1;
            } else {
                // Only a "Tracks" key in an ordinary dictionary opens the track list. A dictionary
                // nested inside a track is walked in Other mode, and nothing in it is stored.
                dict(mode == Other && key == "Tracks" ? Tracks : Other);
            }
            return;
        }
        if (tag == "dict/") {
            // An empty dictionary still adds an entry, so the list keeps one entry per track.
            if (mode == Tracks)
                list.AddEntry();
            return;
        }
        if (tag == "array") {
            array();
            return;
        }
        if (tag == "true/" || tag == "false/") {
            // Booleans reach storeRaw as "True" or "False" and matter only under one of the keys
            // it stores.
            store(mode, key, tag == "true/" ? QStringLiteral("True") : QStringLiteral("False"));
            return;
        }
        if (tag.endsWith('/'))
            return;  // an empty value
        // These five are the only value tags allowed; any other is damage.
        const char* closing = tag == "string"    ? "/string"
                              : tag == "integer" ? "/integer"
                              : tag == "real"    ? "/real"
                              : tag == "date"    ? "/date"
                              : tag == "data"    ? "/data"
                                                 : nullptr;
        if (!closing)
            broken();
        if (parser.Next() == TWebBrokerHtmlParser::tkTag) {
            if (tagName(parser.Token()) != closing)
                broken();
            // The entry's field is left unchanged.
            return;  // an empty value is not stored
        }
        // Values outside a track dictionary are read past without being stored.
        if (mode == Track)
            storeRaw(key, parser.Token());
        if (nextTag() != closing)
            broken();
    }

    void store(TMode mode, const QByteArray& key, const QString& text)
    {
        if (mode == Track)
            storeRaw(key, text.toUtf8());
    }

    void storeRaw(const QByteArray& key, QByteArrayView text)
    {
        if (entry < 0)
            return;
        if (key == "Name")
            list.Titles[entry] = DecodeText(text);
        else if (key == "Artist")
            list.Artists[entry] = DecodeText(text);
        else if (key == "Album")
            list.Albums[entry] = DecodeText(text);
        else if (key == "Total Time") {
            bool ok = false;
            const qlonglong ms = text.trimmed().toLongLong(&ok);
            // Milliseconds become whole seconds, truncated: "215999" gives "215". A value that is
            // not a number leaves the length empty.
            list.Lengths[entry] = ok ? QString::number(ms / 1000) : QString();
        } else if (key == "Location") {
            list.Paths[entry] = LocationToPath(text.toByteArray());
        }
    }
};

void TIPodXmlPlayList::Parse(const QByteArray& text)
{
    // The walk runs over the whole text and writes straight into list_.
    Walk walk{TWebBrokerHtmlParser(text), list_};
    try {
        walk.run();
    } catch (const EWebBrokerException&) {
        // The tracks read before the damage stay.
    }
}
