#pragma once

#include "graphics/UGraphic.h"

#include <QByteArray>
#include <QImage>

// Reading and writing bitmap files ("BM" files of every header version).
namespace UDIB {

// Reads a bitmap file. 1- and 8-bit pictures keep their colour tables, 4-bit
// ones become 8-bit, 16-bit ones 24-bit (bytes B, G, R), 32-bit ones keep
// their four bytes. Raises EInvalidGraphic with "ビットマップイメージが不正です"
// for anything that is not a complete, sane bitmap file.
QImage ReadBitmapFile(const QByteArray& file);

// The device-independent bitmap of the clipboard: an information header,
// colour table and bits without the file header.
QImage ReadPackedDIB(const QByteArray& dib);

// Writes a bitmap file with a 40-byte header, rows bottom-up: 1-bit and
// 8-bit pictures with their colour tables, 32-bit ones as 32 bits, every
// other format as 24 bits. A 32-bit picture with transparency gets the
// 108-byte header with bit-field masks, so its alpha survives.
QByteArray WriteBitmapFile(const QImage& image);

// The bitmap's bits per pixel as stored (1, 8, 24 or 32).
int BitsPerPixel(const QImage& image);

QString InvalidBitmapMessage();

}  // namespace UDIB
