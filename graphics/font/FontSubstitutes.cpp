/*
 * Keeps the table that maps font names stored in documents to installed families, and resolves a
 * name against a FontCatalogue. The user's entries are read from the settings on first use and
 * then kept in memory. merged() builds the table in force from them: user entries come first,
 * followed by each shipped entry whose case-folded name no user entry already has, together with a
 * lookup hash. tableMutex guards both cached tables. SetUserEntries replaces the user copy and
 * drops the merged table, so the next lookup rebuilds it. InstalledFamily tries the name itself,
 * then its candidates; UsableName adds the fallback order on top.
 */
#include "graphics/font/FontSubstitutes.h"

#include "core/Settings.h"
#include "graphics/font/FontCatalogue.h"

#include <QHash>
#include <QMutex>
#include <QSet>

#include <optional>

namespace FontSubstitutes {
namespace {

// Guards userTable and mergedTable. loadedUserTable() and merged() do not lock, so every caller
// must already hold it.
QMutex tableMutex;
// Read from the settings once; afterwards the run's own copy is the truth
// (settings writes are dropped when there is no settings key).
std::optional<QList<Entry>> userTable;

// The table in force, built from the user's entries and the shipped ones
// when either is first needed and again whenever the user's entries change;
// fonts are looked up on every layout.
struct Merged {
    QList<Entry> table;
    // Entries with the same key have their candidate lists concatenated in table order, so the
    // earlier entry's candidates are tried first.
    QHash<QString, QStringList> candidates;  // trimmed, case-folded name -> candidates in table order
};
std::optional<Merged> mergedTable;

QList<Entry>& loadedUserTable()
{
    // An absent or unparsable setting decodes to an empty list, which is cached too, so the
    // setting is read at most once per run.
    if (!userTable)
        userTable = Decode(ReadSetting(Setting::FontSubstitutes));
    return *userTable;
}

const Merged& merged()
{
    if (mergedTable)
        return *mergedTable;
    Merged m;
    m.table = loadedUserTable();
    QSet<QString> overridden;
    for (const Entry& e : m.table)
        overridden.insert(e.name.toCaseFolded());
    // A shipped entry survives only if no user entry has its case-folded name: a user line
    // "arial=Foo" hides the shipped "Arial" entry completely rather than adding to it.
    for (const Entry& shipped : Defaults())
        if (!overridden.contains(shipped.name.toCaseFolded()))
            m.table.append(shipped);
    for (const Entry& e : m.table)
        m.candidates[e.name.trimmed().toCaseFolded()] += e.candidates;
    mergedTable = std::move(m);
    return *mergedTable;
}

// Builds a QStringList from UTF-16 literals, used for the candidate lists and the fallback order.
QStringList list(std::initializer_list<const char16_t*> names)
{
    QStringList out;
    for (const char16_t* n : names)
        out.append(QString::fromUtf16(n));
    return out;
}

}  // namespace

QList<Entry> Defaults()
{
    // IPA faces share the advance widths of the usual Japanese faces, so
    // documents keep their line lengths; Noto CJK covers what IPA lacks.
    const QStringList pGothic = list({u"IPAPGothic", u"Noto Sans CJK JP", u"IPAGothic"});
    const QStringList gothic = list({u"IPAGothic", u"Noto Sans Mono CJK JP", u"IPAPGothic"});
    const QStringList pMincho = list({u"IPAPMincho", u"Noto Serif CJK JP", u"IPAMincho"});
    const QStringList mincho = list({u"IPAMincho", u"Noto Serif CJK JP", u"IPAPMincho"});
    const QStringList uiGothic = list({u"Noto Sans CJK JP", u"IPAPGothic", u"IPAGothic"});
    const QStringList uiMincho = list({u"Noto Serif CJK JP", u"IPAPMincho", u"IPAMincho"});
    const QStringList system = list({u"Noto Sans CJK JP", u"IPAPGothic", u"IPAGothic", u"DejaVu Sans"});
    return {
        {QString::fromUtf16(u"ＭＳ Ｐゴシック"), pGothic},
        {QStringLiteral("MS PGothic"), pGothic},
        {QString::fromUtf16(u"ＭＳ ゴシック"), gothic},
        {QStringLiteral("MS Gothic"), gothic},
        {QString::fromUtf16(u"ＭＳ Ｐ明朝"), pMincho},
        {QStringLiteral("MS PMincho"), pMincho},
        {QString::fromUtf16(u"ＭＳ 明朝"), mincho},
        {QStringLiteral("MS Mincho"), mincho},
        {QString::fromUtf16(u"ＭＳ ＵＩ Gothic"), pGothic},
        {QStringLiteral("MS UI Gothic"), pGothic},
        {QString::fromUtf16(u"メイリオ"), uiGothic},
        {QStringLiteral("Meiryo"), uiGothic},
        {QStringLiteral("Meiryo UI"), uiGothic},
        {QString::fromUtf16(u"游ゴシック"), uiGothic},
        {QStringLiteral("Yu Gothic"), uiGothic},
        {QString::fromUtf16(u"游明朝"), uiMincho},
        {QStringLiteral("Yu Mincho"), uiMincho},
        {QString::fromUtf16(u"標準ゴシック"), uiGothic},
        {QString::fromUtf16(u"標準明朝"), uiMincho},
        {QStringLiteral("System"), system},
        {QStringLiteral("Arial"), list({u"Liberation Sans", u"DejaVu Sans"})},
        {QStringLiteral("Times New Roman"), list({u"Liberation Serif", u"DejaVu Serif"})},
        {QStringLiteral("Courier New"), list({u"Liberation Mono", u"DejaVu Sans Mono"})},
    };
}

QList<Entry> Current()
{
    QMutexLocker lock(&tableMutex);
    // Returns a copy, so the caller can keep using it after the lock is released and the table is
    // rebuilt.
    return merged().table;
}

QList<Entry> UserEntries()
{
    QMutexLocker lock(&tableMutex);
    return loadedUserTable();
}

void SetUserEntries(const QList<Entry>& entries)
{
    {
        QMutexLocker lock(&tableMutex);
        userTable = entries;
        // Dropping the merged table makes the next Current() or InstalledFamily() rebuild it from
        // the new entries.
        mergedTable.reset();
    }
    // The settings write happens outside the lock and stores the entries exactly as passed, so an
    // empty list writes empty text.
    WriteSetting(Setting::FontSubstitutes, Encode(entries));
}

void ResetToDefaults()
{
    // Afterwards the table in force is exactly Defaults().
    SetUserEntries({});
}

QString Encode(const QList<Entry>& table)
{
    QStringList lines;
    // For example, name "Arial" with two candidates becomes "Arial=Liberation Sans;DejaVu Sans".
    for (const Entry& e : table)
        lines.append(e.name + QLatin1Char('=') + e.candidates.join(QLatin1Char(';')));
    return lines.join(QLatin1Char('\n'));
}

QList<Entry> Decode(const QString& text)
{
    QList<Entry> out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines with no '=' and lines starting with '=', since neither has a name.
        if (eq <= 0)
            continue;
        Entry e{line.left(eq).trimmed(), {}};
        // Splitting on ';' with SkipEmptyParts drops ";;" gaps, and the trim check drops
        // whitespace-only candidates.
        for (const QString& c : line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!c.trimmed().isEmpty())
                e.candidates.append(c.trimmed());
        // "Arial=" or "=X" yield nothing; duplicate names are kept, and merged() later joins their
        // candidates.
        if (!e.name.isEmpty() && !e.candidates.isEmpty())
            out.append(e);
    }
    return out;
}

const QStringList& FallbackOrder()
{
    // Built on first call and shared afterwards; the order is the one UsableName tries.
    static const QStringList order = list({u"ＭＳ Ｐゴシック", u"ＭＳ Ｐ明朝", u"ＭＳ ゴシック", u"ＭＳ 明朝", u"標準ゴシック",
                                           u"標準明朝", u"System"});
    return order;
}

QString InstalledFamily(const QString& name, const FontCatalogue& catalogue)
{
    QString plain = name.trimmed();
    // A name starting with '@' is never usable here; callers strip the '@' first.
    if (plain.startsWith(QLatin1Char('@')))  // a vertical form is reached through its plain family
        return {};
    if (plain.isEmpty())
        return {};
    // An installed family wins over any substitution entry with the same name.
    if (catalogue.hasFamily(plain))
        return plain;
    QStringList candidates;
    {
        QMutexLocker lock(&tableMutex);
        // The lookup trims and case-folds, so " arial " finds the "Arial" entry. The candidates
        // are copied out so that the catalogue checks run without the lock.
        candidates = merged().candidates.value(plain.toCaseFolded());
    }
    for (const QString& candidate : candidates)
        if (catalogue.hasFamily(candidate))
            return candidate;
    return {};
}

QString UsableName(const QString& name, const FontCatalogue& catalogue)
{
    if (!InstalledFamily(name, catalogue).isEmpty())
        return name;
    for (const QString& candidate : FallbackOrder())
        if (!InstalledFamily(candidate, catalogue).isEmpty())
            return candidate;
    // Returned even when "System" itself does not resolve, so the result is never empty.
    return QStringLiteral("System");
}

}  // namespace FontSubstitutes
