// velmora-cli dump FILE [PATH]: component streams as readable text, from a
// document (every stream holding component trees, or the storage or stream
// PATH names) or from a bare stream file.
#include "cli/Verb.h"
#include "core/ComponentStream.h"
#include "core/ComponentText.h"
#include "core/UDocFile.h"

#include <QFile>

#include <zlib.h>

#include <cstring>

namespace {

constexpr char kZlibMarker[] = "ZLIBCompress\x1A";
constexpr qsizetype kZlibMarkerSize = 13;
constexpr char kCompoundSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

bool isZlibContainer(QByteArrayView bytes)
{
    return bytes.size() >= kZlibMarkerSize + 4 && std::memcmp(bytes.data(), kZlibMarker, kZlibMarkerSize) == 0;
}

// The content of a compressed face stream. The stored length is only
// trusted as an upper bound: the output grows with what zlib delivers.
QByteArray inflateContainer(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data()) + kZlibMarkerSize;
    const quint32 expected = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw Exception(QStringLiteral("zlib could not be initialised"));
    zs.next_in = const_cast<Bytef*>(p + 4);
    zs.avail_in = uInt(bytes.size() - kZlibMarkerSize - 4);
    QByteArray out;
    int rc = Z_OK;
    while (rc == Z_OK) {
        const qsizetype chunk = 64 * 1024;
        const qsizetype had = out.size();
        if (quint64(had) > expected) {
            rc = Z_DATA_ERROR;
            break;
        }
        out.resize(had + chunk);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + had);
        zs.avail_out = uInt(chunk);
        rc = inflate(&zs, Z_NO_FLUSH);
        out.resize(had + chunk - qsizetype(zs.avail_out));
        if (rc == Z_BUF_ERROR && zs.avail_in == 0)
            break;
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END || quint64(out.size()) != expected)
        throw EReadError(StreamMessages::ReadError());
    return out;
}

bool isComponentData(QByteArrayView bytes)
{
    return (bytes.size() >= 3 && uchar(bytes[0]) == 0xFF && bytes[1] == 10 && bytes[2] == 0) ||
           bytes.startsWith("TPF0");
}

// Streams of a document that hold component trees (directly or compressed);
// previews and other data are passed over.
bool holdsComponents(QByteArrayView bytes)
{
    if (isZlibContainer(bytes)) {
        try {
            return isComponentData(inflateContainer(bytes));
        } catch (const Exception&) {
            return true;  // a damaged face stream: let the dump report it
        }
    }
    return isComponentData(bytes);
}

// Every component tree stored one after the other in a stream.
QString dumpStream(QByteArrayView bytes)
{
    QByteArray inflated;
    if (isZlibContainer(bytes)) {
        inflated = inflateContainer(bytes);
        bytes = inflated;
    }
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

    void stream(const QString& path, const QByteArray& bytes, bool chosen)
    {
        if (!chosen && !holdsComponents(bytes))
            return;
        try {
            const QString dumped = dumpStream(bytes);
            text += QStringLiteral("// %1\n").arg(path) + dumped + u'\n';
        } catch (const Exception& e) {
            failures << QStringLiteral("%1: %2").arg(path, e.message());
        }
    }

    void storage(const cfb::Storage& storage, const QString& prefix)
    {
        for (const cfb::ElementStat& s : storage.children()) {
            const QString path = prefix.isEmpty() ? s.name : prefix + u'\\' + s.name;
            if (s.type == cfb::ElementType::Storage)
                this->storage(storage.openStorage(s.name, false), path);
            else
                stream(path, storage.openStream(s.name, false).readAll(), false);
        }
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

int runDump(const QStringList& args)
{
    if (args.isEmpty() || args.size() > 2)
        throw CliUsageError(QStringLiteral("expected FILE and an optional PATH"));
    QFile file(args[0]);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("%1: %2").arg(args[0], file.errorString()));
    if (file.peek(8) == QByteArrayView(kCompoundSignature, 8)) {
        file.close();
        return dumpCompound(args[0], args.value(1));
    }
    if (args.size() == 2)
        throw CliUsageError(QStringLiteral("PATH applies only to compound files"));
    CliOut(dumpStream(file.readAll()));
    return 0;
}

CliVerb verb{"dump", "dump FILE [PATH]",
             "component streams of a document (all, or the storage or stream PATH) or of a bare stream file, "
             "as text (object Name: TClass ... end)",
             &runDump};

}  // namespace
