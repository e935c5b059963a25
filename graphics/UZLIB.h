#pragma once

#include "core/Exception.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class QIODevice;

// The compressed container shared by face streams, compressed bitmaps and
// downloaded catalogue data: a 13-byte marker, the payload's length as an
// unsigned 32-bit little-endian number and the payload as a zlib stream.
namespace UZLIB {

VELMORA_DECLARE_EXCEPTION(EZLibError, Exception);

// "ZLIBCompress" followed by 0x1A.
inline constexpr char Signature[13] = {'Z', 'L', 'I', 'B', 'C', 'o', 'm', 'p', 'r', 'e', 's', 's', 0x1A};
inline constexpr int HeaderSize = 17;
// The largest payload inflated into memory (a picture at the program's pixel
// limit fits); longer ones are refused as damaged.
inline constexpr int64_t MaxPayload = int64_t(1) << 30;

// Stored levels: 0 none, 1 fastest, 2 zlib's default, 3 best (the one the
// program writes everything with).
enum CompressionLevel { clNone = 0, clFastest = 1, clDefault = 2, clMax = 3 };

// Reads the marker and the length when present and leaves the stream after
// them (true); otherwise the stream stays where it was (false).
bool IsCompressed(QIODevice& stream, uint32_t& length);
// Writes the container holding everything from the source's position to its end.
void Compress(QIODevice& source, QIODevice& target, CompressionLevel level = clMax);
// Copies exactly `length` inflated bytes from the source (positioned after
// the header) into the target; a stream that ends early or is damaged
// raises EZLibError and nothing beyond what was inflated is written.
void Decompress(QIODevice& source, QIODevice& target, uint32_t length);

bool IsCompressedFile(const QString& path);
// Writes the payload of a compressed file to the target path (through a new
// file renamed into place); does nothing when the source is not compressed.
void DecompressFile(const QString& sourcePath, const QString& targetPath);

// The same on bytes in memory.
bool IsCompressed(const QByteArray& data);
QByteArray CompressBytes(const QByteArray& payload, CompressionLevel level = clMax);
// The payload of a container; raises EZLibError when the data is not a
// container or is damaged.
QByteArray DecompressBytes(const QByteArray& data);
// The payload of a container, or the data itself when it is not one.
QByteArray PayloadOf(const QByteArray& data);

}  // namespace UZLIB
