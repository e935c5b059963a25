/*
 * Implements the "storage" verb, which looks inside a compound file. "ls" walks every element
 * through cfb::ForEachElement and prints one line per storage or stream, while "cat" opens one
 * stream by its path and copies its raw bytes to standard output. A wrong argument count or an
 * unknown sub-command raises CliUsageError.
 */
#include "cli/Verb.h"
#include "core/cfb/StorageWalk.h"
#include "core/UDocFile.h"

namespace {

QString list(const cfb::Storage& storage)
{
    QString out;
    // Storages have no size, so a dash is right-aligned in the same 12-character field that stream
    // sizes use, which keeps every path in one column.
    cfb::ForEachElement(storage, [&](const QString& path, const cfb::ElementStat& s, const cfb::Storage&) {
        if (s.type == cfb::ElementType::Storage)
            out += QStringLiteral("storage %1  %2\n").arg(QStringLiteral("-"), 12).arg(path);
        else
            out += QStringLiteral("stream  %1  %2\n").arg(s.size, 12).arg(path);
    });
    return out;
}

int run(const QStringList& args)
{
    if (args.isEmpty())
        throw CliUsageError(QStringLiteral("no sub-command given"));
    const QString& what = args.first();
    if (what == QLatin1String("ls")) {
        if (args.size() != 2)
            throw CliUsageError(QStringLiteral("ls takes one file"));
        TFileStorage file(args[1], FileMode::fmOpenRead);
        CliOut(list(file.Storage()));
        return 0;
    }
    if (what == QLatin1String("cat")) {
        if (args.size() != 3)
            throw CliUsageError(QStringLiteral("cat takes a file and a stream path"));
        TFileStorage file(args[1], FileMode::fmOpenRead);
        TDocStream stream(&file, FileMode::fmOpenRead, args[2]);
        CliOutBytes(stream.Stream().readAll());
        return 0;
    }
    throw CliUsageError(QStringLiteral("unknown sub-command '%1'").arg(what));
}

// Constructing this object registers the verb under "storage" in the registry kept by main.cpp.
CliVerb verb{"storage", "storage ls FILE | storage cat FILE PATH",
             "the storages and streams of a compound file with their sizes, or the bytes of one stream", &run};

}  // namespace
