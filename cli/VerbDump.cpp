// velmora-cli dump FILE [PATH]: component streams as readable text.
#include "cli/Verb.h"
#include "core/ComponentStream.h"
#include "core/ComponentText.h"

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

int runDump(const QStringList& args)
{
    if (args.isEmpty() || args.size() > 2)
        throw CliUsageError(QStringLiteral("expected FILE and an optional PATH"));
    QFile file(args[0]);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("%1: %2").arg(args[0], file.errorString()));
    const QByteArray bytes = file.readAll();
    if (bytes.startsWith(QByteArrayView(kCompoundSignature, 8)))
        throw Exception(QStringLiteral("%1: compound files are not supported by this build yet; "
                                       "extract a stream and dump it")
                            .arg(args[0]));
    if (args.size() == 2)
        throw CliUsageError(QStringLiteral("PATH applies only to compound files"));
    CliOut(dumpStream(bytes));
    return 0;
}

CliVerb verb{"dump", "dump FILE [PATH]",
             "component streams of a document, or of a bare stream file, as text (object Name: TClass ... end)",
             &runDump};

}  // namespace
