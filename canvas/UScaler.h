#pragma once

#include "canvas/UCanvas.h"
#include "core/Geometry.h"
#include "core/Persistent.h"

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <functional>

// Maps label units (1/UnitDPI inch; 254 per inch in the editor, so 0.1 mm)
// to device pixels at a zoom percentage.
class TScaler : public TPersistent {
    VELMORA_PERSISTENT(TScaler)
public:
    explicit TScaler(int32_t unitDpi = kLabelUnitsPerInch, int32_t scale = 100) : scale_(scale), unitDpi_(unitDpi) {}

    int32_t Scale() const { return scale_; }
    int32_t UnitDPI() const { return unitDpi_; }
    // Both fire OnChange only when the value really changes.
    void SetScale(int32_t scale);
    void SetUnitDPI(int32_t unitDpi);
    // Copies both values and fires this scaler's OnChange.
    void Assign(const TScaler& other);

    std::function<void()> OnChange;

    // Rounded to the nearest pixel (halves away from zero).
    QPoint LogToDev(int dpi, QPoint p) const;
    QPoint DevToLog(int dpi, QPoint p) const;
    int32_t LogToDev(int dpi, int32_t v) const;
    int32_t DevToLog(int dpi, int32_t v) const;
    // Left and top truncated, right and bottom rounded up: the pixels an
    // object's bounds touch.
    TRect LogRectToDev(int dpi, const TRect& r) const;

    // Puts the label-unit mapping on the painter, keeping the device position
    // of the logical origin (a scrolled or banded origin survives).
    void ApplyTo(TRenderContext& context) const;
    // Device pixels per label unit.
    double Factor(int dpi) const { return double(dpi) * scale_ / (double(unitDpi_) * 100.0); }

private:
    int32_t scale_;
    int32_t unitDpi_;
};

