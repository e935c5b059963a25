/*
 * Splits and joins backslash-separated paths, resolving "." and ".." while a relative path is
 * combined with a base.
 */
#include "core/Pathutil.h"

QStringList SplitPath(const QString& path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString CombinePath(const QString& base, const QString& relative)
{
    QStringList collected;
    auto add = [&collected](const QString& path) {
        for (const QString& component : SplitPath(path)) {
            if (component == QLatin1String("."))
                continue;
            if (component == QLatin1String("..")) {
                if (collected.isEmpty())
                    throw EPathUtil(QStringLiteral("too many \"..\""));
                collected.removeLast();
                continue;
            }
            collected.append(component);
        }
    };
    // Base "\a\b" with "..\c" gives "\a\c"; a relative path starting with "\" discards the base,
    // and the result starts with "\" only when the base does.
    add(base);
    if (relative.startsWith(QLatin1Char('\\')))
        collected.clear();
    add(relative);
    const QString joined = collected.join(QLatin1Char('\\'));
    return base.startsWith(QLatin1Char('\\')) ? QLatin1Char('\\') + joined : joined;
}
