#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class FontCatalogue;

// Documents name the Japanese faces of the platform they were made on. The
// substitution table maps such a stored name to installed fonts (the first
// installed candidate wins); the stored name itself is never rewritten, so a
// document saved here opens with its own faces elsewhere.
namespace FontSubstitutes {

struct Entry {
    QString name;           // as stored in documents
    QStringList candidates; // installed families to try, in order
};

// The table shipped with the program.
QList<Entry> Defaults();

// The table in force: the user's entries (kept as a setting) before the
// shipped ones; a user entry replaces a shipped entry of the same name.
QList<Entry> Current();
// The user's entries; setting them stores them in the settings as well.
QList<Entry> UserEntries();
void SetUserEntries(const QList<Entry>& entries);
// Forgets the user's entries.
void ResetToDefaults();

// The table as one text ("name=cand1;cand2" per line) and back; lines that
// do not parse are skipped.
QString Encode(const QList<Entry>& table);
QList<Entry> Decode(const QString& text);

// The names tried, in this order, when a document's font is not usable.
const QStringList& FallbackOrder();

// The installed family a stored name stands for: the name itself when such a
// scalable font is installed, else the first installed candidate of its
// substitution entry; empty when the name is not usable.
QString InstalledFamily(const QString& name, const FontCatalogue& catalogue);

// The font name to lay out with: `name` when usable, else the first usable
// name of the fallback order, "System" when none is.
QString UsableName(const QString& name, const FontCatalogue& catalogue);

}  // namespace FontSubstitutes
