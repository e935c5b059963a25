/*
 * Reads and writes the container described in the header: a 17-byte header followed by a zlib
 * stream. Decompress inflates in 64 KiB chunks and checks the output against the declared length.
 * Byte arrays are packed in one compress2 call, and unpacked by wrapping them in QBuffers and
 * reusing Decompress. Damaged or inconsistent input raises EZLibError with one shared message,
 * while write failures carry the device's own error text.
 */
#include "graphics/UZLIB.h"

#include "core/AtomicFile.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace UZLIB {

namespace {

const QString kDamaged = QStringLiteral("圧縮データが壊れています");

// A value outside the enum falls through the switch to 9, the same as clMax.
int ZLevel(CompressionLevel level)
{
    switch (level) {
    case clNone: return 0;
    case clFastest: return 1;
    case clDefault: return Z_DEFAULT_COMPRESSION;
    case clMax: break;
    }
    return 9;
}

// The 13 marker bytes plus 4 length bytes make HeaderSize, 17. A 300-byte payload is stored as 2C
// 01 00 00.
QByteArray HeaderFor(uint32_t length)
{
    QByteArray header(Signature, sizeof Signature);
    char le[4];
    qToLittleEndian<quint32>(length, le);
    header.append(le, 4);
    return header;
}

// deflate's worst case is far below this: 1032:1 is the ceiling of its
// expansion, so a claimed length beyond that is refused at once.
constexpr qint64 kMaxRatio = 1032;
// What is reserved before inflating: the declared length up to this much;
// beyond it the buffer grows with what the data really holds.
constexpr qint64 kMaxReserve = 16 * 1024 * 1024;

}  // namespace

// A short read and a wrong marker both rewind to the start, so the caller can still read the
// stream as plain data.
bool IsCompressed(QIODevice& stream, uint32_t& length)
{
    const qint64 start = stream.pos();
    char header[HeaderSize];
    const qint64 got = stream.read(header, HeaderSize);
    if (got == HeaderSize && std::memcmp(header, Signature, sizeof Signature) == 0) {
        length = qFromLittleEndian<quint32>(header + sizeof Signature);
        return true;
    }
    stream.seek(start);
    return false;
}

void Compress(QIODevice& source, QIODevice& target, CompressionLevel level)
{
    const QByteArray payload = source.readAll();
    const QByteArray packed = CompressBytes(payload, level);
    if (target.write(packed) != packed.size())
        throw EZLibError(target.errorString());
}

void Decompress(QIODevice& source, QIODevice& target, uint32_t length)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw EZLibError(kDamaged);
    // The guard runs inflateEnd on every exit, each throw below included.
    struct Guard {
        z_stream* z;
        ~Guard() { inflateEnd(z); }
    } guard{&z};

    char in[64 * 1024];
    char out[64 * 1024];
    uint32_t remaining = length;
    for (;;) {
        if (z.avail_in == 0) {
            const qint64 got = source.read(in, sizeof in);
            if (got <= 0)
                throw EZLibError(kDamaged);  // the stream ends before its data does
            z.next_in = reinterpret_cast<Bytef*>(in);
            z.avail_in = static_cast<uInt>(got);
        }
        // Once the declared length is reached, room for one byte more tells a
        // stream that ends there from one that would go on.
        z.next_out = reinterpret_cast<Bytef*>(out);
        // Output is capped at what is still owed. For a length of 100000 the calls ask for 65536
        // bytes, then 34464, then 1.
        z.avail_out = remaining > 0 ? static_cast<uInt>(std::min<uint32_t>(remaining, sizeof out)) : 1;
        const uInt asked = z.avail_out;
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            throw EZLibError(kDamaged);
        const uInt produced = asked - z.avail_out;
        // Once nothing is owed, any byte inflated into the spare room lands here.
        if (produced > remaining)
            throw EZLibError(kDamaged);  // more data than the header declares
        if (produced > 0 && target.write(out, produced) != produced)
            throw EZLibError(target.errorString());
        remaining -= produced;
        if (rc == Z_STREAM_END) {
            if (remaining > 0)
                throw EZLibError(kDamaged);
            break;
        }
        // Z_BUF_ERROR with input left and nothing produced means inflate cannot advance, and
        // without this check the loop would never end.
        if (rc == Z_BUF_ERROR && produced == 0 && z.avail_in != 0)
            throw EZLibError(kDamaged);
    }
    // Give back what was read beyond the zlib stream, so that a container
    // embedded in a larger stream leaves it right after its own data.
    if (z.avail_in > 0 && !source.isSequential())
        source.seek(source.pos() - z.avail_in);
}

bool IsCompressedFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    uint32_t length = 0;
    return IsCompressed(file, length);
}

void DecompressFile(const QString& sourcePath, const QString& targetPath)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        throw EZLibError(source.errorString());
    uint32_t length = 0;
    if (!IsCompressed(source, length))
        return;
    // Commit is reached only after inflating and flushing succeed; any throw before it skips
    // Commit.
    AtomicFile file(targetPath);
    QFile target;
    if (!target.open(file.Handle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        throw EZLibError(target.errorString());
    Decompress(source, target, length);
    if (!target.flush())
        throw EZLibError(target.errorString());
    target.close();
    file.Commit();
}

bool IsCompressed(const QByteArray& data)
{
    return data.size() >= HeaderSize && std::memcmp(data.constData(), Signature, sizeof Signature) == 0;
}

QByteArray CompressBytes(const QByteArray& payload, CompressionLevel level)
{
    // compressBound gives zlib's worst-case size. compress2 overwrites bound with the real packed
    // size, which the second resize trims to.
    uLongf bound = compressBound(static_cast<uLong>(payload.size()));
    QByteArray out = HeaderFor(static_cast<uint32_t>(payload.size()));
    out.resize(HeaderSize + static_cast<qsizetype>(bound));
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data() + HeaderSize), &bound,
                             reinterpret_cast<const Bytef*>(payload.constData()),
                             static_cast<uLong>(payload.size()), ZLevel(level));
    if (rc != Z_OK)
        throw EZLibError(kDamaged);
    out.resize(HeaderSize + static_cast<qsizetype>(bound));
    return out;
}

QByteArray DecompressBytes(const QByteArray& data)
{
    if (!IsCompressed(data))
        throw EZLibError(kDamaged);
    const uint32_t length = qFromLittleEndian<quint32>(data.constData() + sizeof Signature);
    const qint64 packed = data.size() - HeaderSize;
    // With 100 packed bytes, at most 100 * 1032 + 64 = 103264 declared bytes are accepted.
    // Anything larger, or above MaxPayload, is refused before memory is reserved.
    if (static_cast<qint64>(length) > packed * kMaxRatio + 64 || static_cast<qint64>(length) > MaxPayload)
        throw EZLibError(kDamaged);
    QByteArray out;
    out.reserve(static_cast<qsizetype>(std::min<qint64>(length, kMaxReserve)));
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    QByteArray body = QByteArray::fromRawData(data.constData() + HeaderSize, data.size() - HeaderSize);
    QBuffer source(&body);
    source.open(QIODevice::ReadOnly);
    Decompress(source, sink, length);
    return out;
}

// Only non-containers pass through unchanged; a damaged container still throws.
QByteArray PayloadOf(const QByteArray& data)
{
    return IsCompressed(data) ? DecompressBytes(data) : data;
}

}  // namespace UZLIB
