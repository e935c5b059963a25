/*
 * Splits a Windows-style relative path into components, then either joins them as text or walks
 * them below an existing folder. Resolve keeps the folder reached so far in current. For each
 * component it tries the exact spelling first. Otherwise it lists the folder, takes a
 * case-insensitive or wildcard match, and appends that name as it is on disk.
 */
#include "core/ProductPath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace ProductPath {
namespace {

QStringList components(const QString& relativePath)
{
    QString p = relativePath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Empty parts are skipped, so doubled, leading or trailing separators add no component.
    return p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

}  // namespace

QString Join(const QString& baseDir, const QString& relativePath)
{
    QString result = baseDir;
    for (const QString& c : components(relativePath)) {
        if (!result.endsWith(QLatin1Char('/')))
            result.append(QLatin1Char('/'));
        result.append(c);
    }
    return result;
}

QString Resolve(const QString& baseDir, const QString& relativePath, bool allowParent)
{
    if (baseDir.isEmpty() || !QFileInfo(baseDir).isDir())
        return {};
    // Cleaning drops a trailing slash, so the '/' appended for each component is never doubled;
    // with no components, the cleaned base is returned.
    QString current = QDir::cleanPath(baseDir);
    const QStringList parts = components(relativePath);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!allowParent)
                return {};
            current = QDir::cleanPath(current + QStringLiteral("/.."));
            continue;
        }
        const bool last = i == parts.size() - 1;
        const QString direct = current + QLatin1Char('/') + part;
        const bool wildcard = part.contains(QLatin1Char('*')) || part.contains(QLatin1Char('?'));
        if (!wildcard && QFileInfo::exists(direct)) {
            current = direct;
            continue;
        }
        QDir dir(current);
        // Inner components must be folders. The last may be any entry, except that a last pattern
        // matches only files. Hidden and system entries are listed too.
        const QDir::Filters filters = (last ? (wildcard ? QDir::Files : QDir::AllEntries) : QDir::Dirs) | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
        const QStringList entries = dir.entryList(filters, QDir::Name);
        QString found;
        if (wildcard) {
            const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(part),
                                        QRegularExpression::CaseInsensitiveOption);
            for (const QString& e : entries) {
                if (re.match(e).hasMatch() && (last || QFileInfo(current + QLatin1Char('/') + e).isDir())) {
                    found = e;
                    break;
                }
            }
        } else {
            for (const QString& e : entries) {
                // When names differ only in case, the first in name order wins.
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    found = e;
                    break;
                }
            }
        }
        if (found.isEmpty())
            return {};
        // For example, Data\*.DAT below /p, with a folder named Data holding a file Template.dat,
        // gives /p/Data/Template.dat.
        current += QLatin1Char('/') + found;
    }
    return current;
}

}  // namespace ProductPath
