#pragma once

#include <QImage>
#include <QRect>

// A recursive approximation of the Gaussian blur that costs the same for
// every radius. The part of the bitmap inside rect is blurred in place:
// radius1 along columns, then radius2 along rows; a radius below 1 skips its
// pass. Each byte of an 8-, 24- or 32-bit pixel is filtered on its own.
void GaussianBlur(QImage& bitmap, const QRect& rect, int radius1, int radius2);
