// velmora-cli dump FILE [PATH]: component streams as readable text, from a
// document (every stream holding component trees, or the storage or stream
// PATH names) or from a bare stream file.
// velmora-cli dump --object-list FILE|-: the objects of a clipboard payload
// (a count, then that many component streams), from a file or standard
// input.
#include "cli/Verb.h"
#include "core/cfb/CompoundFile.h"
#include "core/cfb/StorageWalk.h"
#include "core/ComponentStream.h"
#include "core/ComponentText.h"
#include "core/UDocFile.h"
#include "graphics/UZLIB.h"

#include <QFile>
#include <QtEndian>

#include <cstdio>


namespace {

// Every component tree stored one after the other in a stream's content
// (a compressed face already unpacked).
QString dumpTrees(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    QString text;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const QByteArrayView rest = bytes.sliced(pos);
        qsizetype used = 0;
        if (uchar(rest[0]) == 0xFF)
            text += ObjectResourceToText(rest, CodePage::Japanese, &used);
        else if (rest.startsWith("TPF0"))
            text += ObjectBinaryToText(rest, CodePage::Japanese, &used);
        else if (pos == 0)
            throw EReadError(StreamMessages::InvalidFormat());
        else
            break;  // trailing bytes after the last tree
        pos += used;
    }
    return text;
}

struct CompoundDump {
    QString text;
    QStringList failures;

    // Streams that hold component trees (directly or compressed) are
    // dumped; previews and other data are passed over unless chosen. A
    // damaged compressed stream is reported.
    void stream(const QString& path, const QByteArray& bytes, bool chosen)
    {
        try {
            const QByteArray content = UZLIB::PayloadOf(bytes);
            if (!chosen && !StartsWithComponentData(content))
                return;
            const QString dumped = dumpTrees(content);
            text += QStringLiteral("// %1\n").arg(path) + dumped + u'\n';
        } catch (const Exception& e) {
            failures << QStringLiteral("%1: %2").arg(path, e.message());
        }
    }

    void storage(const cfb::Storage& storage, const QString& prefix)
    {
        cfb::ForEachElement(
            storage,
            [&](const QString& path, const cfb::ElementStat& s, const cfb::Storage& parent) {
                if (s.type == cfb::ElementType::Stream)
                    stream(path, parent.openStream(s.name, false).readAll(), false);
            },
            prefix);
    }
};

// The whole document, one storage of it, or one stream (paths use "\").
int dumpCompound(const QString& fileName, const QString& path)
{
    TFileStorage file(fileName, FileMode::fmOpenRead);
    CompoundDump dump;
    if (path.isEmpty()) {
        dump.storage(file.Storage(), QString());
    } else if (file.StreamExists(path)) {
        TDocStream stream(&file, FileMode::fmOpenRead, path);
        dump.stream(path, stream.Stream().readAll(), true);
    } else {
        TDocStorage storage(&file, false, path);
        dump.storage(storage.Storage(), path);
    }
    CliOut(dump.text);
    for (const QString& failure : dump.failures)
        CliErr(QStringLiteral("velmora-cli dump: %1\n").arg(failure));
    return dump.failures.isEmpty() ? 0 : 1;
}

// A clipboard payload of objects: the count is checked against the bytes
// before anything is read.
QString dumpObjectList(QByteArrayView bytes)
{
    if (bytes.size() < 4)
        throw EReadError(StreamMessages::ReadError());
    const qint32 count = qFromLittleEndian<qint32>(bytes.data());
    constexpr qsizetype kSmallestComponent = 8;
    if (count < 0 || count > (bytes.size() - 4) / kSmallestComponent)
        throw EReadError(StreamMessages::ReadError());
    QString text = QStringLiteral("// %1 objects\n").arg(count);
    qsizetype pos = 4;
    for (qint32 i = 0; i < count; ++i) {
        qsizetype used = 0;
        text += ObjectBinaryToText(bytes.sliced(pos), CodePage::Japanese, &used);
        pos += used;
    }
    return text;
}

QByteArray readInput(const QString& name)
{
    QFile file;
    const bool opened = name == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                  : (file.setFileName(name), file.open(QIODevice::ReadOnly));
    if (!opened)
        throw Exception(QStringLiteral("%1: %2").arg(name, file.errorString()));
    return file.readAll();
}

int runDump(const QStringList& args)
{
    if (!args.isEmpty() && args[0] == QLatin1String("--object-list")) {
        if (args.size() != 2)
            throw CliUsageError(QStringLiteral("--object-list expects one FILE (or - for standard input)"));
        CliOut(dumpObjectList(readInput(args[1])));
        return 0;
    }
    if (args.isEmpty() || args.size() > 2)
        throw CliUsageError(QStringLiteral("expected FILE and an optional PATH"));
    QFile file(args[0]);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("%1: %2").arg(args[0], file.errorString()));
    if (cfb::CompoundFile::HasSignature(file.peek(8))) {
        file.close();
        return dumpCompound(args[0], args.value(1));
    }
    if (args.size() == 2)
        throw CliUsageError(QStringLiteral("PATH applies only to compound files"));
    CliOut(dumpTrees(UZLIB::PayloadOf(file.readAll())));
    return 0;
}

CliVerb verb{"dump", "dump FILE [PATH] | dump --object-list FILE|-",
             "component streams of a document (all, or the storage or stream PATH) or of a bare stream file, "
             "as text (object Name: TClass ... end); --object-list: the objects of a clipboard payload",
             &runDump};

}  // namespace
