/*
 * Converts between a list of lines and one text, writing CR LF after each line and splitting on CR
 * LF, LF or CR.
 */
#include "core/TextLines.h"

namespace TextLines {

QString Join(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

QStringList Split(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            // The LF after a CR is skipped so CR LF counts as one break: "a\r\n\nb" gives "a", ""
            // and "b".
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // After a trailing break start equals n, so no empty last line is added.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

}  // namespace TextLines
