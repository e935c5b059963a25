/*
 * Reads playlists of several formats into five parallel string lists that hold one item per entry.
 * LoadFromBytes picks the text encoding from byte-order marks, the ".m3u8" suffix and the bytes
 * themselves. It then chooses a reader: the XML library export (handed to TIPodXmlPlayList) by its
 * first bytes, otherwise by the first line the tab-separated export, XML, ASX, PLS or, failing all
 * these, M3U. The readers here add entries through AddEntry or addFileEntry, resolve written paths
 * against folder_ with ResolveEntryPath, and may read a file's tags when a title is missing.
 * padLists runs after each reader, so the lists reach count_ even when a reader stopped early.
 */
#include "album/UM3UFileInfo.h"

#include "album/UIPodXmlPlayList.h"
#include "album/UMP3FileInfo.h"
#include "core/CodePage.h"
#include "core/ProductPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

namespace {

// Splits at CR LF, a lone CR or a lone LF. Empty lines between breaks are kept, but a final break
// adds no empty line: "a\r\n\nb\n" gives "a", "", "b", while "\n\r" counts as two breaks.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        lines.append(text.mid(pos, end - pos));
        pos = end;
        if (pos < n && text[pos] == QLatin1Char('\r'))
            ++pos;
        if (pos < n && text[pos] == QLatin1Char('\n'))
            ++pos;
    }
    return lines;
}

// Text that is valid UTF-8 and not plain ASCII was written as UTF-8 (as
// players on this kind of system write their lists); other 8-bit text is
// code page 932. Japanese text in that code page is practically never
// valid UTF-8.
QString decode8Bit(const QByteArray& bytes, bool utf8)
{
    // A byte-order mark or an ".m3u8" name sets utf8 and skips the test below.
    if (utf8)
        return QString::fromUtf8(bytes);
    // Pure ASCII reads the same either way, so it goes straight to the code page conversion.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii) {
        // A decoder object is used because it reports invalid sequences, which fromUtf8 would
        // silently replace.
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString text = decoder(bytes);
        if (!decoder.hasError())
            return text;
    }
    return CodePage::toUnicode(bytes);
}

// The parse of an ASX line ends when a token that must follow is missing.
struct AsxEnd {};

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The tokens of one ASX line: quoted texts (quotes included), "$" with hex
// digits, numbers, the comparison signs, identifiers and single characters.
class AsxTokens {
public:
    // Keeps a reference to the line, so the tokenizer must not outlive it.
    explicit AsxTokens(const QString& line) : line_(line) {}

    qsizetype Position() const { return pos_; }

    QString Next()
    {
        const qsizetype n = line_.size();
        // Blanks are every control character, the space and the ideographic space U+3000.
        while (pos_ < n && (line_[pos_].unicode() <= 32 || line_[pos_] == QChar(0x3000)))
            ++pos_;
        if (pos_ >= n)
            return {};
        const qsizetype start = pos_;
        const QChar c = line_[pos_];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A quote without a closing partner takes the rest of the line, and Quoted() then
            // rejects it.
            const qsizetype close = line_.indexOf(c, pos_ + 1);
            pos_ = close < 0 ? n : close + 1;
        } else if (c == QLatin1Char('$')) {
            ++pos_;
            // Only ASCII characters reach isxdigit; anything else ends the hex digits.
            while (pos_ < n && isxdigit(line_[pos_].unicode() < 128 ? line_[pos_].toLatin1() : 0))
                ++pos_;
        } else if (isDigit(c)) {
            while (pos_ < n && isDigit(line_[pos_]))
                ++pos_;
            // A dot belongs to the number only with a digit after it, and an exponent only with
            // digits after its optional sign: "3e" gives "3" and then "e".
            if (pos_ + 1 < n && line_[pos_] == QLatin1Char('.') && isDigit(line_[pos_ + 1])) {
                ++pos_;
                while (pos_ < n && isDigit(line_[pos_]))
                    ++pos_;
            }
            if (pos_ < n && (line_[pos_] == QLatin1Char('e') || line_[pos_] == QLatin1Char('E'))) {
                qsizetype e = pos_ + 1;
                if (e < n && (line_[e] == QLatin1Char('+') || line_[e] == QLatin1Char('-')))
                    ++e;
                if (e < n && isDigit(line_[e])) {
                    pos_ = e;
                    while (pos_ < n && isDigit(line_[pos_]))
                        ++pos_;
                }
            }
        } else if (c == QLatin1Char('<')) {
            // Comparison signs "<", "<>", "<=", ">" and ">=" are single tokens, so "<Entry" gives
            // "<" and then "Entry".
            ++pos_;
            if (pos_ < n && (line_[pos_] == QLatin1Char('>') || line_[pos_] == QLatin1Char('=')))
                ++pos_;
        } else if (c == QLatin1Char('>')) {
            ++pos_;
            if (pos_ < n && line_[pos_] == QLatin1Char('='))
                ++pos_;
        } else if (isAsciiLetter(c) || c == QLatin1Char('_')) {
            while (pos_ < n && (isAsciiLetter(line_[pos_]) || isDigit(line_[pos_]) || line_[pos_] == QLatin1Char('_')))
                ++pos_;
        } else {
            // Any other character is a token of its own, with a surrogate pair kept together.
            pos_ += c.isHighSurrogate() && pos_ + 1 < n ? 2 : 1;
        }
        return line_.mid(start, pos_ - start);
    }

    // The next token, which must be the given one (ignoring case).
    void Expect(const char* token)
    {
        if (Next().compare(QLatin1String(token), Qt::CaseInsensitive) != 0)
            throw AsxEnd();
    }
    // The next token, which must be a quoted text; its inside.
    QString Quoted()
    {
        const QString t = Next();
        // Needs at least two characters, with the same quote character at both ends.
        if (t.size() < 2 || (t[0] != QLatin1Char('"') && t[0] != QLatin1Char('\'')) || t.back() != t[0])
            throw AsxEnd();
        return t.mid(1, t.size() - 2);
    }

private:
    const QString& line_;
    qsizetype pos_ = 0;
};

bool same(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// "h:m:s" (a fraction of the seconds ignored) in seconds.
std::optional<int> asxDuration(const QString& text)
{
    // Everything from the last dot on is dropped, so "01:02:03.50" is read as "01:02:03": 1*3600 +
    // 2*60 + 3 = 3723. Tokens after the seconds are ignored.
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? text : text.left(dot);
    AsxTokens t(whole);
    bool ok[3] = {};
    const int h = t.Next().toInt(&ok[0]);
    // Each part must be one number token followed by ":". A missing token comes back empty and
    // fails either this test or toInt.
    if (t.Next() != QLatin1String(":"))
        return std::nullopt;
    const int m = t.Next().toInt(&ok[1]);
    if (t.Next() != QLatin1String(":"))
        return std::nullopt;
    const int s = t.Next().toInt(&ok[2]);
    // Bounded so that the sum stays within 32 bits.
    if (!ok[0] || !ok[1] || !ok[2] || h < 0 || m < 0 || s < 0 || h > 500000 || m > 1000000 || s > 1000000)
        return std::nullopt;
    return h * 3600 + m * 60 + s;
}

QString xmlText(const QString& text)
{
    // Goes through UTF-8 because the XML reader's decoder works on bytes.
    return TIPodXmlPlayList::DecodeText(text.toUtf8());
}

}  // namespace

// ---------------------------------------------------------------- entries

QString TM3UFileInfo::Path(int n) const
{
    // Checked against both count_ and the list itself, because the public lists can be changed or
    // cleared from outside.
    return n >= 1 && n <= count_ && n <= Paths.size() ? Paths[n - 1] : QString();
}

QString TM3UFileInfo::Title(int n) const
{
    return n >= 1 && n <= count_ && n <= Titles.size() ? Titles[n - 1] : QString();
}

QString TM3UFileInfo::Artist(int n) const
{
    return n >= 1 && n <= count_ && n <= Artists.size() ? Artists[n - 1] : QString();
}

QString TM3UFileInfo::Album(int n) const
{
    return n >= 1 && n <= count_ && n <= Albums.size() ? Albums[n - 1] : QString();
}

int TM3UFileInfo::Length(int n) const
{
    if (n < 1 || n > count_ || n > Lengths.size())
        return 0;
    bool ok = false;
    // Surrounding blanks are allowed. Text that is not a whole integer gives 0, and so does an
    // empty length.
    const int value = Lengths[n - 1].trimmed().toInt(&ok);
    return ok ? value : 0;
}

// folder_ is left as it was; LoadFromBytes sets it after clearing.
void TM3UFileInfo::Clear()
{
    Paths.clear();
    Titles.clear();
    Lengths.clear();
    Artists.clear();
    Albums.clear();
    PlaylistTitle.clear();
    PlaylistArtist.clear();
    count_ = 0;
}

int TM3UFileInfo::AddEntry()
{
    // Padding first makes every list exactly count_ long, so the appended strings all land at
    // index count_, which is the value returned.
    padLists();
    Paths.append(QString());
    Titles.append(QString());
    Lengths.append(QString());
    Artists.append(QString());
    Albums.append(QString());
    return count_++;
}

void TM3UFileInfo::padLists()
{
    // Only lengthens: a list already longer than count_ keeps its extra items.
    for (QStringList* list : {&Paths, &Titles, &Lengths, &Artists, &Albums}) {
        while (list->size() < count_)
            list->append(QString());
    }
}

QString TM3UFileInfo::EntryFileName(const QString& path)
{
    QString p = path;
    // Backslashes become slashes so a Windows path yields its own name: "C:\Music\a.b.mp3" gives
    // "a.b".
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(p).completeBaseName();
}

QString TM3UFileInfo::ResolveEntryPath(const QString& written, const QString& folder)
{
    QString path = written.trimmed();
    if (path.isEmpty())
        return path;
    // A file URL that the URL parser cannot turn into a local path stays as written.
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QString local = QUrl(path).toLocalFile();
        if (!local.isEmpty())
            path = local;
    }
    if (path.contains(QLatin1String("://")))
        return path;  // a stream on the network
    // A letter and a colon at the start, as in "D:\Music".
    const bool drive = path.size() >= 2 && path[1] == QLatin1Char(':') && isAsciiLetter(path[0]);
    if (drive)
        return path;  // another machine's drive: nothing here to find it on
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An absolute path is taken as it is when it exists. Otherwise ProductPath::Resolve searches
    // from the root, and when that finds nothing the cleaned path is kept.
    if (slashed.startsWith(QLatin1Char('/'))) {
        if (QFileInfo::exists(slashed))
            return QDir::cleanPath(slashed);
        const QString found = ProductPath::Resolve(QStringLiteral("/"), slashed, true);
        return found.isEmpty() ? QDir::cleanPath(slashed) : found;
    }
    // "a\..\b" means "b" whether or not "a" is there, as where the list was
    // written.
    slashed = QDir::cleanPath(slashed);
    // Without a folder, as for bytes loaded with no file name, a relative path stays relative.
    if (folder.isEmpty())
        return slashed;
    // The plain join is tried first, and ProductPath::Resolve is asked only when no such file
    // exists. An empty answer keeps the join: folder "/m" with "Sub/A.mp3" gives "/m/Sub/A.mp3".
    const QString direct = QDir::cleanPath(folder + QLatin1Char('/') + slashed);
    if (QFileInfo::exists(direct))
        return direct;
    const QString found = ProductPath::Resolve(folder, slashed, true);
    return found.isEmpty() ? direct : found;
}

void TM3UFileInfo::addFileEntry(const QString& written, const QString& title, const QString& length)
{
    // The path is resolved and the entry added before any tag reading, so a failed read still
    // leaves an entry.
    const QString path = ResolveEntryPath(written, folder_);
    const int entry = AddEntry();
    Paths[entry] = path;
    // A title from the playlist wins: the file is not opened, and the written length is kept as it
    // is.
    if (!title.isEmpty()) {
        Titles[entry] = title;
        Lengths[entry] = length;
        return;
    }
    TMP3FileInfo info;
    info.FileName = path;
    bool read = false;
    try {
        // ReadEntryFiles set to false skips the read. ReadFile throws EMusicFile for a path that
        // is not a plain file or does not open.
        read = ReadEntryFiles && info.ReadFile();
    } catch (const EMusicFile&) {
        // A missing file does not spoil the rest of the list.
    }
    if (read) {
        Titles[entry] = info.Title;
        Lengths[entry] = QString::number(info.Length);
    } else {
        // The fallback name comes from the path as written, not the resolved one, and the length
        // stays empty.
        Titles[entry] = EntryFileName(written);
    }
}

// ---------------------------------------------------------------- loading

bool TM3UFileInfo::Load()
{
    // Cleared first, so a failed load leaves no entries from an earlier one.
    Clear();
    QFile file(FileName);
    if (!QFileInfo(FileName).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    // The size is checked before reading and again after, because the file can grow between the
    // two.
    if (file.size() > MaxFileBytes)
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.size() > MaxFileBytes)
        return false;
    return LoadFromBytes(bytes, FileName);
}

bool TM3UFileInfo::LoadFromBytes(const QByteArray& raw, const QString& fileName)
{
    Clear();
    // An empty fileName leaves folder_ empty, and relative paths then stay unresolved.
    folder_ = fileName.isEmpty() ? QString() : QFileInfo(fileName).absolutePath();
    try {
        QString text;
        QByteArray utf8;  // the same text as UTF-8, for the XML reader
        // A UTF-16LE byte-order mark. At least three bytes are needed, so a file holding just the
        // mark falls to the 8-bit branch. An odd last byte is dropped by the halving.
        if (raw.size() >= 3 && raw.startsWith("\xFF\xFE")) {
            text = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData() + 2), (raw.size() - 2) / 2);
            // NULs become spaces here and in the 8-bit branch, before the text is split into
            // lines.
            text.replace(QChar(0), QLatin1Char(' '));
            utf8 = text.toUtf8();
        } else {
            QByteArray bytes = raw;
            bytes.replace('\0', ' ');
            const bool bom = bytes.startsWith("\xEF\xBB\xBF");
            if (bom)
                bytes.remove(0, 3);
            const bool utf8Name = QFileInfo(fileName).suffix().compare(QLatin1String("m3u8"), Qt::CaseInsensitive) == 0;
            // The XML export is UTF-8 and read as bytes; the other formats
            // as text.
            const QByteArray head = bytes.left(16).trimmed();
            // Only the first 16 bytes are tested, after leading blanks are trimmed. Paths not
            // starting with "/" are then resolved against the playlist folder, and this branch
            // pads and returns on its own.
            if (head.startsWith("<?xm")) {
                TIPodXmlPlayList(*this).Parse(bytes);
                for (QString& path : Paths)
                    if (!path.startsWith(QLatin1Char('/')))
                        path = ResolveEntryPath(path, folder_);
                padLists();
                return count_ > 0;
            }
            text = decode8Bit(bytes, bom || utf8Name);
        }
        const QStringList lines = splitLines(text);
        const QString first = lines.isEmpty() ? QString() : lines.first().trimmed();
        // The first trimmed line picks the reader; the tab-separated export is recognised by its
        // title column heading at the start.
        if (first.startsWith(QStringLiteral("名前"), Qt::CaseInsensitive)) {
            loadTabText(lines);
        } else if (first.startsWith(QLatin1String("<?xm"))) {
            // Mostly reached for text decoded from UTF-16, whose UTF-8 copy made above is parsed;
            // otherwise the decoded text is encoded again.
            TIPodXmlPlayList(*this).Parse(utf8.isEmpty() ? text.toUtf8() : utf8);
        } else if (first.startsWith(QLatin1String("<ASX"), Qt::CaseInsensitive)) {
            loadASX(lines);
        } else if (first.startsWith(QLatin1String("[playlist]"), Qt::CaseInsensitive)) {
            loadPLS(lines);
        } else {
            // Anything unrecognised is read as M3U, where any non-comment line is a path.
            loadM3U(lines);
        }
        padLists();
    } catch (const std::exception&) {
        padLists();
        return false;
    }
    return count_ > 0;
}

// ---------------------------------------------------------------- M3U

void TM3UFileInfo::loadM3U(const QStringList& lines)
{
    QString path;
    QString title;
    QString length;
    // A pending entry is added once its path is known; until then the
    // information line waits for it.
    auto flush = [&] {
        if (path.isEmpty())
            return;
        addFileEntry(path, title, length);
        path.clear();
        title.clear();
        length.clear();
    };
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('#'))) {
            // Only #EXTINF carries data; other comment lines such as #EXTM3U are skipped.
            if (line.mid(1, 6).compare(QLatin1String("EXTINF"), Qt::CaseInsensitive) != 0)
                continue;
            flush();
            // Skips "#EXTINF:" by position. "#EXTINF:185,Band - Song" gives length "185" and title
            // "Band - Song", cut to 255 characters; without a comma neither is set.
            const QString rest = line.mid(8);
            const qsizetype comma = rest.indexOf(QLatin1Char(','));
            if (comma >= 0) {
                length = rest.left(comma).trimmed();
                title = rest.mid(comma + 1).left(255);
            }
            continue;
        }
        // Adds the pending path, if there is one, with the information read for it. The new path
        // then waits until the next #EXTINF, the next path line or the end.
        flush();
        path = line;
    }
    // Adds the last pending path.
    flush();
}

// ---------------------------------------------------------------- PLS

void TM3UFileInfo::loadPLS(const QStringList& lines)
{
    struct Entry {
        QString file, title, length;
    };
    // Keyed by entry number, so the three keys of one number meet in one record and the entries
    // come out in numeric order whatever the line order.
    std::map<int, Entry> entries;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without "=", or starting with it, such as "[playlist]", are skipped.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // Splits trailing digits from the key: "Title12" gives name "Title" and number 12. Keys
        // without a number, such as "NumberOfEntries" or "Version", fail toInt and are skipped.
        qsizetype digits = key.size();
        while (digits > 0 && isDigit(key[digits - 1]))
            --digits;
        bool ok = false;
        const int n = key.mid(digits).toInt(&ok);
        if (!ok || n < 1)
            continue;
        const QString name = key.left(digits);
        // A length starting with "-" is stored as empty.
        if (same(name, "File"))
            entries[n].file = value;
        else if (same(name, "Title"))
            entries[n].title = value;
        else if (same(name, "Length"))
            entries[n].length = value.startsWith(QLatin1Char('-')) ? QString() : value;
    }
    for (const auto& [n, e] : entries) {
        // A number with no File key adds no entry.
        if (!e.file.isEmpty())
            addFileEntry(e.file, e.title, e.length);
    }
}

// ---------------------------------------------------------------- ASX

void TM3UFileInfo::loadASX(const QStringList& lines)
{
    int entry = -1;
    // AsxEnd thrown on any line ends the whole walk, not just that line; the catch below keeps
    // what was already read.
    try {
        // Works line by line. Only a line whose first token is "<" counts, and a closing tag such
        // as "</Entry>" is passed over because its second token is "/".
        for (const QString& line : lines) {
            AsxTokens t(line);
            if (t.Next() != QLatin1String("<"))
                continue;
            const QString element = t.Next();
            if (same(element, "ASX")) {
                // Another <ASX> discards the entries read so far, but not the list's title and
                // artist.
                Paths.clear();
                Titles.clear();
                Lengths.clear();
                Artists.clear();
                Albums.clear();
                count_ = 0;
                entry = -1;
            } else if (same(element, "Entry")) {
                entry = AddEntry();
            } else if (same(element, "Title")) {
                // The text runs from after ">" to the last "<" on the line, or to the line's end:
                // "<Title>A &amp; B</Title>" gives "A & B". A title before any entry is dropped.
                if (t.Next() != QLatin1String(">"))
                    throw AsxEnd();
                const qsizetype start = t.Position();
                const qsizetype lt = line.lastIndexOf(QLatin1Char('<'));
                const QString title = xmlText(lt >= start ? line.mid(start, lt - start) : line.mid(start));
                if (entry >= 0)
                    Titles[entry] = title;
            } else if (same(element, "Duration")) {
                // Expects value="h:m:s" in the tag: value="00:03:25.00" gives 205 seconds. An
                // unreadable time ends the walk.
                t.Expect("value");
                t.Expect("=");
                const std::optional<int> seconds = asxDuration(t.Quoted());
                if (!seconds)
                    throw AsxEnd();
                if (entry >= 0)
                    Lengths[entry] = QString::number(*seconds);
            } else if (same(element, "Ref")) {
                // The href is decoded and then resolved like any other written path.
                t.Expect("href");
                t.Expect("=");
                const QString href = xmlText(t.Quoted());
                if (entry >= 0)
                    Paths[entry] = ResolveEntryPath(href, folder_);
            } else if (same(element, "Param")) {
                t.Expect("Name");
                t.Expect("=");
                const QString name = t.Quoted();
                // Other parameter names leave the rest of the line unread.
                if (!same(name, "Album") && !same(name, "Artist") && !same(name, "Name"))
                    continue;
                t.Expect("Value");
                t.Expect("=");
                const QString value = xmlText(t.Quoted());
                // Before the first <Entry>, the values describe the whole list.
                if (entry < 0) {
                    if (same(name, "Artist"))
                        PlaylistArtist = value;
                    else
                        PlaylistTitle = value;
                } else if (same(name, "Album")) {
                    Albums[entry] = value;
                } else {
                    Artists[entry] = value;
                }
            }
        }
    } catch (const AsxEnd&) {
        // The entries read so far stay.
    }
}

// ---------------------------------------------------------------- text export

void TM3UFileInfo::loadTabText(const QStringList& lines)
{
    // Drops control characters except tabs, then splits at tabs, so stray control bytes such as a
    // trailing carriage return never reach a field.
    auto split = [](const QString& line) {
        QString kept;
        kept.reserve(line.size());
        for (QChar c : line)
            if (c == QLatin1Char('\t') || c.unicode() >= 32)
                kept += c;
        return kept.split(QLatin1Char('\t'));
    };
    const QStringList header = split(lines.value(0));
    // Columns are found by their header names in the first line. A missing column is -1 and gives
    // empty fields.
    const qsizetype path = header.indexOf(QStringLiteral("場所"));
    const qsizetype title = header.indexOf(QStringLiteral("名前"));
    const qsizetype length = header.indexOf(QStringLiteral("時間"));
    const qsizetype artist = header.indexOf(QStringLiteral("アーティスト"));
    const qsizetype album = header.indexOf(QStringLiteral("アルバム"));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        const QStringList fields = split(lines[i]);
        // A row shorter than the header gives empty texts for the missing fields.
        auto field = [&](qsizetype column) { return column >= 0 ? fields.value(column) : QString(); };
        const int entry = AddEntry();
        Paths[entry] = ResolveEntryPath(field(path), folder_);
        Titles[entry] = field(title);
        // The length is copied as written, not converted.
        Lengths[entry] = field(length);
        Artists[entry] = field(artist);
        Albums[entry] = field(album);
    }
}
