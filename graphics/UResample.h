#pragma once

#include <QImage>
#include <QRect>

// Separable bitmap resampling of 8-, 24- and 32-bit bitmaps (each byte of a
// pixel is a channel of its own).
namespace UResample {

enum TResampleMode { rmNearest = 0, rmLinear = 1, rmCubic = 2 };
// How pixels beyond the source rectangle are taken: repeat its edge pixels;
// use the bitmap's own pixels beyond it where they exist; or wrap around.
enum TEdgeMode { emClamp = 0, emBitmap = 1, emWrap = 2 };

// Fills the whole destination, at its current size, from sourceRect of the
// source; the destination takes the source's pixel format (and colour
// table). Nothing happens when either bitmap is empty, the rectangle is
// empty or reaches outside the source, or the source is not 8-, 24- or
// 32-bit.
void ResampleRect(QImage& dest, const QImage& source, const QRect& sourceRect, int edgeMode, int mode);
// The whole source with edges clamped.
void ResampleBitmap(QImage& dest, const QImage& source, int mode);

}  // namespace UResample
