/*
 * Parses INI text once into sections of key/value entries. Hash indexes keyed on case-folded names
 * make lookups agree with QString's case-insensitive comparison. The file constructor and
 * FromBytes both go through parse, and each Read and Exists method resolves names through the two
 * find overloads. A name missing from the indexes gives the caller's default or an empty list.
 */
#include "core/IniFile.h"

#include "core/CodePage.h"

#include <QFile>

namespace {

constexpr qint64 kMaxIniBytes = 64 * 1024 * 1024;

QString unquote(const QString& v)
{
    // Only a matching pair at both ends is removed: 'abc' becomes abc, while "abc' or a single
    // quote character stays as it is.
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

// Folds each code point the way QString::compare(..., Qt::CaseInsensitive)
// does, so hashing the folded text matches exactly what that comparison
// treats as equal.
QString foldKey(const QString& s)
{
    QList<uint> ucs = s.toUcs4();
    for (uint& c : ucs)
        c = QChar::toCaseFolded(c);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs.constData()), ucs.size());
}

}  // namespace

TIniFile::TIniFile(const QString& fileName) : fileName_(fileName)
{
    QFile file(fileName);
    // fileName_ is kept even when reading fails, so FileName still reports the path of an empty
    // INI.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxIniBytes)
        return;
    parse(file.readAll());
}

TIniFile TIniFile::FromBytes(const QByteArray& bytes)
{
    TIniFile ini;
    ini.parse(bytes);
    return ini;
}

void TIniFile::parse(const QByteArray& bytes)
{
    QString text;
    // Bytes after a UTF-8 byte-order mark are decoded as UTF-8 without the mark; all other bytes
    // go through the code page conversion.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else
        text = CodePage::toUnicode(bytes);

    Section* current = nullptr;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        const QString line = text.mid(pos, end - pos).trimmed();
        pos = end;
        // CR, LF or CRLF ends one line. LFCR counts as two line ends, and the empty line between
        // them is skipped below.
        if (pos < n && text[pos] == QLatin1Char('\r'))
            ++pos;
        if (pos < n && text[pos] == QLatin1Char('\n'))
            ++pos;

        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // The name runs to the first ], or to the end of the line when there is none.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            const QString folded = foldKey(name);
            // A repeated section still gets its own Section, but the index keeps pointing at the
            // first one, so keys under the repeat are stored yet never found.
            if (!sectionIndex_.contains(folded))
                sectionIndex_.insert(folded, sections_.size());
            sections_.push_back(Section{name, {}, {}});
            // current is taken after push_back because growing the vector may move earlier
            // elements and invalidate any older pointer.
            current = &sections_.back();
            continue;
        }
        // Keys before the first section header, and lines without =, are ignored.
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString folded = foldKey(key);
        if (!current->index.contains(folded)) {
            current->index.insert(folded, current->entries.size());
            current->entries.push_back(Entry{key, unquote(line.mid(eq + 1).trimmed())});
        }
    }
}

const TIniFile::Section* TIniFile::find(const QString& section) const
{
    const auto it = sectionIndex_.constFind(foldKey(section));
    return it == sectionIndex_.cend() ? nullptr : &sections_[*it];
}

const TIniFile::Entry* TIniFile::find(const QString& section, const QString& key) const
{
    const Section* s = find(section);
    if (!s)
        return nullptr;
    const auto it = s->index.constFind(foldKey(key));
    return it == s->index.cend() ? nullptr : &s->entries[*it];
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Entry* e = find(section, key);
    return e ? e->value : defaultValue;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const Entry* e = find(section, key);
    if (!e)
        return defaultValue;
    QString v = e->value.trimmed();
    bool ok = false;
    int result;
    // $1F and 0x1F are both read as hexadecimal 31. Text that does not parse, or overflows int,
    // gives the default.
    if (v.startsWith(QLatin1Char('$')))
        result = v.mid(1).toInt(&ok, 16);
    else if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        result = v.mid(2).toInt(&ok, 16);
    else
        result = v.toInt(&ok, 10);
    return ok ? result : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    // Any nonzero integer is true. A value such as "yes" does not parse and yields the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const QString& section) const
{
    return find(section) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return find(section, key) != nullptr;
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        // Names come out in file order, one for each distinct folded name.
        if (sectionIndex_.value(foldKey(sections_[i].name)) == i)  // later duplicates are shadowed
            names.append(sections_[i].name);
    }
    return names;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const Section* s = find(section)) {
        for (const Entry& e : s->entries)
            keys.append(e.key);
    }
    return keys;
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    QStringList lines;
    if (const Section* s = find(section)) {
        for (const Entry& e : s->entries)
            lines.append(e.key + QLatin1Char('=') + e.value);
    }
    return lines;
}
