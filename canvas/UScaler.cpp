/*
 * TScaler converts between label units and device pixels using dpi*scale over unitDpi*100, and
 * puts that factor on a painter. Setters and Assign call OnChange.
 */
#include "canvas/UScaler.h"

#include "core/Rounding.h"

VELMORA_PROPERTIES(TScaler, TPersistent)
{
    // The zoom percentage is 100 unless a stored value says otherwise.
    d.Integer("Scale", &TScaler::Scale, &TScaler::SetScale).Default(100);
    d.Integer("UnitDPI", &TScaler::UnitDPI, &TScaler::SetUnitDPI);
    // OnChange is read as an empty string and written as nothing, so a stored value is accepted
    // but not kept.
    d.Method("OnChange", [](const TScaler&) { return QString(); }, [](TScaler&, const QString&) {});
}

void TScaler::SetScale(int32_t scale)
{
    // Equal values return early, so listeners hear only real changes.
    if (scale == scale_)
        return;
    scale_ = scale;
    if (OnChange)
        OnChange();
}

void TScaler::SetUnitDPI(int32_t unitDpi)
{
    if (unitDpi == unitDpi_)
        return;
    unitDpi_ = unitDpi;
    if (OnChange)
        OnChange();
}

void TScaler::Assign(const TScaler& other)
{
    scale_ = other.scale_;
    unitDpi_ = other.unitDpi_;
    if (OnChange)
        OnChange();
}

int32_t TScaler::LogToDev(int dpi, int32_t v) const
{
    const int64_t b = int64_t(unitDpi_) * 100;
    // Computes v*dpi*scale/(unitDpi*100). For 254 units per inch at 100% and 96 dpi, v=254 gives
    // 254*9600/25400 = 96 pixels. A zero unitDpi gives 0 instead of dividing.
    return b == 0 ? 0 : Rounding::MulDiv64(v, int64_t(dpi) * scale_, b);
}

int32_t TScaler::DevToLog(int dpi, int32_t v) const
{
    const int64_t c = int64_t(dpi) * scale_;
    return c == 0 ? 0 : Rounding::MulDiv64(v, int64_t(unitDpi_) * 100, c);
}

QPoint TScaler::LogToDev(int dpi, QPoint p) const
{
    return QPoint(LogToDev(dpi, p.x()), LogToDev(dpi, p.y()));
}

QPoint TScaler::DevToLog(int dpi, QPoint p) const
{
    return QPoint(DevToLog(dpi, p.x()), DevToLog(dpi, p.y()));
}

TRect TScaler::LogRectToDev(int dpi, const TRect& r) const
{
    const int64_t a = int64_t(dpi) * scale_;
    const int64_t b = int64_t(unitDpi_) * 100;
    if (b == 0)
        return {};
    // (b + a*R - 1) / b is the ceiling of a*R/b for a non-negative product. For example a=9600,
    // b=25400 and Right=10 give 3.78, which becomes 4.
    return TRect(int32_t(a * r.Left / b), int32_t(a * r.Top / b), int32_t((b + a * r.Right - 1) / b),
                 int32_t((b + a * r.Bottom - 1) / b));
}

void TScaler::ApplyTo(TRenderContext& context) const
{
    QPainter* p = context.painter;
    // Keeps where logical (0,0) lands on the device and replaces the rest of the transform with a
    // pure scale f on both axes.
    const QPointF origin = p->worldTransform().map(QPointF(0, 0));
    const double f = Factor(context.dpi);
    p->setWorldTransform(QTransform(f, 0, 0, f, origin.x(), origin.y()));
}
