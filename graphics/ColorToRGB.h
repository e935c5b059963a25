#pragma once

#include "core/PersistentTypes.h"

#include <QColor>
#include <QRgb>

// Stored colours ($00BBGGRR) as pixels. A negative colour names a system
// colour by its low byte; clNone is "no colour" and is handed back as it is,
// so callers can tell it apart from every real colour.
TColor ColorToRGB(TColor colour);

// The colour as a pixel value (opaque); system colours resolved. clNone
// gives white, the colour it would paint as.
QRgb ColorToQRgb(TColor colour);
inline QColor ColorToQColor(TColor colour) { return QColor::fromRgb(ColorToQRgb(colour)); }

// A pixel value as a stored colour.
inline TColor QRgbToColor(QRgb rgb)
{
    return TColor(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}
