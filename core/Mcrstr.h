#pragma once

#include "core/Exception.h"

#include <QString>
#include <QStringList>

VELMORA_DECLARE_EXCEPTION(EMacroString, Exception);

// A table of "name=value" lines whose values may refer to each other as
// $(Name) or $(Name:Format). Names are matched without regard to case.
class TMacroString {
public:
    TMacroString() = default;

    // When true, a result enclosed in double quotes loses them.
    bool StripQuotes = true;

    // The text with every macro reference replaced by its value.
    QString Expand(const QString& text);
    // The value of one reference: the part between "$(" and ")".
    QString ExpandName(const QString& reference);

    // String-list access to the table.
    const QStringList& Lines() const { return lines_; }
    void SetLines(const QStringList& lines) { lines_ = lines; }
    QString Text() const;
    void SetText(const QString& text);
    void Add(const QString& line) { lines_.append(line); }
    void Clear() { lines_.clear(); }
    int Count() const { return static_cast<int>(lines_.size()); }

    // Index of the line naming the macro, or -1.
    int IndexOfName(const QString& name) const;
    // The value of a name, empty when there is no such line.
    QString Value(const QString& name) const;
    // Replaces the value of a name, adding a line when there is none; an
    // empty value removes the line, as a string list does.
    void SetValue(const QString& name, const QString& value);
    bool HasValue(const QString& name) const { return !Value(name).isEmpty(); }

private:
    QStringList lines_;
    QStringList expanding_;  // names being expanded: the recursion guard
};
