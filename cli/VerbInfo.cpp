// velmora-cli info FILE: what a stored file holds. Face streams (bare, or
// every face inside a compound file) are listed with their objects.
#include "cli/Verb.h"
#include "core/UDocFile.h"
#include "graphics/UZLIB.h"
#include "objects/UDrawObject.h"
#include "objects/ULDObjects.h"

#include <QFile>
#include <QFileInfo>
#include <map>

namespace {

bool isFaceStream(const QByteArray& bytes)
{
    const QByteArray data = UZLIB::IsCompressed(bytes) ? UZLIB::PayloadOf(bytes) : bytes;
    return data.size() > 30 && uchar(data[0]) == 0xFF && data.mid(3, 9) == "LABELDATA";
}

QString describeFace(const QString& where, const QByteArray& bytes)
{
    const auto objects = FaceStream::Read(bytes);
    std::map<QString, int> kinds;
    for (const auto& object : objects)
        ++kinds[object->ClassName()];
    QString text = QStringLiteral("%1: %2 objects%3\n")
                       .arg(where)
                       .arg(objects.size())
                       .arg(UZLIB::IsCompressed(bytes) ? QStringLiteral(" (compressed)") : QString());
    for (const auto& [kind, count] : kinds)
        text += QStringLiteral("  %1 %2\n").arg(kind).arg(count);
    return text;
}

void walk(TDocStorage& storage, const QString& path, QString& out)
{
    QStringList streams, storages;
    storage.GetStreamNames(streams);
    storage.GetStorageNames(storages);
    for (const QString& name : streams) {
        TDocStream stream(&storage, FileMode::fmOpenRead, name);
        const QByteArray bytes = stream.readAll();
        if (isFaceStream(bytes))
            out += describeFace(path + name, bytes);
    }
    for (const QString& name : storages) {
        TDocStorage sub(&storage, false, name);
        walk(sub, path + name + QLatin1Char('\\'), out);
    }
}

int runInfo(const QStringList& args)
{
    if (args.size() != 1)
        throw CliUsageError(QStringLiteral("one file expected"));
    const QString file = args[0];
    if (!QFileInfo(file).isFile())
        throw Exception(QStringLiteral("%1が見つかりません").arg(file));
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("%1を開けません").arg(file));
    const QByteArray head = f.peek(8);
    QString out;
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        f.close();
        TFileStorage root(file, FileMode::fmOpenRead);
        walk(root, QString(), out);
        if (out.isEmpty())
            out = QStringLiteral("no faces\n");
    } else {
        out = describeFace(QFileInfo(file).fileName(), f.readAll());
    }
    CliOut(out);
    return 0;
}

}  // namespace

static CliVerb verb{"info", "info FILE", "the faces a file holds and their objects", &runInfo};
