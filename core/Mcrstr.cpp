/*
 * Keeps macros as "name=value" lines and expands $(Name) references recursively. Expand scans text
 * and hands each outermost reference to ExpandName, which first expands the reference itself, so
 * names can be built from macros, then looks the name up, expands its value through Expand again
 * and applies the optional format. The expanding_ list is shared across these mutual calls: it
 * holds the names being expanded and turns a self-referencing chain into an error instead of
 * endless recursion.
 */
#include "core/Mcrstr.h"

#include "core/Format.h"
#include "core/TextLines.h"

namespace {

QString stripEnclosingQuotes(const QString& s)
{
    if (s.size() >= 2 && s.front() == QLatin1Char('"') && s.back() == QLatin1Char('"'))
        return s.mid(1, s.size() - 2);
    return s;
}

const QString kMsgBadMacro = QStringLiteral("%sの%d文字目から始まるマクロが間違っています");
const QString kMsgUnclosed = QStringLiteral("%sの%d文字目から始まるマクロが閉じていません");
const QString kMsgCircular = QStringLiteral("%s マクロが循環参照されています");
const QString kMsgUndefined = QStringLiteral("未定義の%sマクロが使用されています");
const QString kMsgBadFormat = QStringLiteral("未定義のフォーマット指定(%s)が使用されています");

}  // namespace

QString TMacroString::Text() const
{
    return TextLines::Join(lines_);
}

void TMacroString::SetText(const QString& text)
{
    lines_ = TextLines::Split(text);
}

int TMacroString::IndexOfName(const QString& name) const
{
    for (int i = 0; i < lines_.size(); ++i) {
        const QString& line = lines_[i];
        // Lines without "=" never match; with duplicate names the first line wins for both Value
        // and SetValue.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TMacroString::Value(const QString& name) const
{
    const int i = IndexOfName(name);
    if (i < 0)
        return {};
    const QString& line = lines_[i];
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

void TMacroString::SetValue(const QString& name, const QString& value)
{
    const int i = IndexOfName(name);
    // An empty value removes the line, so Value and HasValue cannot tell an empty macro from a
    // missing one.
    if (value.isEmpty()) {
        if (i >= 0)
            lines_.removeAt(i);
        return;
    }
    const QString line = name + QLatin1Char('=') + value;
    if (i >= 0)
        lines_[i] = line;
    else
        lines_.append(line);
}

QString TMacroString::Expand(const QString& text)
{
    QString result;
    int depth = 0;
    qsizetype start = -1;  // index of the "(" that opened the current macro
    const qsizetype n = text.size();
    // Depth counts nested "$(" so that in "$(A$(B))" only the final ")" closes the reference; the
    // whole "A$(B)" goes to ExpandName and nothing inside it is copied to the result.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('$') && i + 1 < n && text[i + 1] == QLatin1Char('(')) {
            ++depth;
            if (start < 0)
                start = i + 1;
            ++i;  // the "(" belongs to the reference markup
            continue;
        }
        // Outside a reference every character, including a stray ")", is copied unchanged.
        if (start < 0) {
            result.append(c);
            continue;
        }
        if (c == QLatin1Char(')')) {
            if (depth == 1) {
                const QString reference = text.mid(start + 1, i - start - 1);
                if (reference.isEmpty())
                    throw EMacroString(Format(kMsgBadMacro, {text, static_cast<int>(start + 1)}));
                result.append(ExpandName(reference));
                start = -1;
            }
            --depth;
        }
    }
    if (start >= 0)
        throw EMacroString(Format(kMsgUnclosed, {text, static_cast<int>(start + 1)}));
    return StripQuotes ? stripEnclosingQuotes(result) : result;
}

QString TMacroString::ExpandName(const QString& reference)
{
    const QString expanded = Expand(reference);
    const qsizetype colon = expanded.indexOf(QLatin1Char(':'));
    const QString name = colon < 0 ? expanded : expanded.left(colon);
    // The format is whatever follows the first colon, cut to 255 characters;
    // "SysDataFolder:inessential" gives name "SysDataFolder" and format "inessential".
    const QString format = colon < 0 ? QString() : expanded.mid(colon + 1).left(255);

    if (expanding_.contains(name, Qt::CaseInsensitive))
        throw EMacroString(Format(kMsgCircular, {name}));

    // Both spellings mark an optional reference, whose missing value expands to an empty string
    // instead of throwing.
    const bool optional = format.compare(QLatin1String("unessential"), Qt::CaseInsensitive) == 0 ||
                          format.compare(QLatin1String("inessential"), Qt::CaseInsensitive) == 0;
    const QString raw = Value(name);
    if (raw.isEmpty() && !optional)
        throw EMacroString(Format(kMsgUndefined, {name}));

    expanding_.append(name);
    QString value;
    try {
        value = Expand(raw);
    } catch (...) {
        // The name is popped before rethrowing so a failed expansion does not leave it on the
        // stack, where later expansions would report a false circular reference.
        expanding_.removeLast();
        throw;
    }
    expanding_.removeLast();
    if (StripQuotes)
        value = stripEnclosingQuotes(value);

    if (format.isEmpty() || optional)
        return value;
    if (format.compare(QLatin1String("Drive"), Qt::CaseInsensitive) == 0)
        return value.left(1);
    if (format.compare(QLatin1String("shortPath"), Qt::CaseInsensitive) == 0)
        return value;  // no short (8.3) names on this platform
    throw EMacroString(Format(kMsgBadFormat, {format}));
}
