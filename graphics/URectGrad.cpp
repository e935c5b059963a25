#include "graphics/URectGrad.h"

#include "core/Rounding.h"
#include "graphics/ColorToRGB.h"
#include "graphics/UResample.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;
constexpr int kOctantCells = 64 * 65 / 2;

// The octant tables, built once: cell (row, column) with row <= column < 64
// sits at index column * (column + 1) / 2 + row.
struct OctantTables {
    std::array<int32_t, kOctantCells> distance{};
    std::array<int32_t, kOctantCells> angle{};

    OctantTables()
    {
        for (int c = 0; c < 64; ++c)
            for (int r = 0; r <= c; ++r) {
                const long double dx = c - 63.5L;
                const long double dy = r - 63.5L;
                const size_t at = size_t(c * (c + 1) / 2 + r);
                distance[at] = Rounding::RoundHalfEven(double(std::sqrt(dx * dx + dy * dy) * 4096.0L));
                angle[at] = Rounding::RoundHalfEven(double(std::atan2(dy, dx) * 4096.0L));
            }
    }
};

const OctantTables& Octants()
{
    static const OctantTables tables;
    return tables;
}

int NormalAngle(int degrees)
{
    // Stored angles may be anything a 32-bit integer holds.
    int a = int(Rounding::FloorMod(degrees, 360));
    return a;
}

// The fixed-point ramp of the straight kinds: value(k, j) = v0 + k * dk + j * dj
// in 16.16, where `across` weighs the columns and `down` the rows.
struct Ramp {
    int32_t v0, dk, dj;

    Ramp(long double across, long double down)
    {
        const long double a = across * 512.0L * 65536.0L;
        const long double b = down * 512.0L * 65536.0L;
        v0 = -int32_t(std::trunc(b)) - int32_t(std::trunc(a - 33554432.0L));
        dk = int32_t(std::trunc(2.0L * a / 127.0L));
        dj = int32_t(std::trunc(2.0L * b / 127.0L));
    }
    int32_t At(int k, int j) const { return v0 + k * dk + j * dj; }
};

struct SinCos {
    long double s, c, m;
    explicit SinCos(int angle)
    {
        const long double theta = (360 - angle) * kPi / 180.0L;
        s = std::sin(theta);
        c = std::cos(theta);
        m = std::max(std::fabs(s), std::fabs(c));
    }
};

// Writes a value of the octant tables to the cells its symmetry reaches;
// `value(sign, quarterTurns)` gives the value for a cell whose angle is
// sign × a + quarterTurns × π/2.
template <class Write>
void ForEachOctantCell(Write write)
{
    for (int c = 0; c < 64; ++c)
        for (int r = 0; r <= c; ++r) {
            const int rr = 127 - r, cc = 127 - c;
            // (dx, dy) of the cell, then its mirror images and turns.
            write(r, c, r, c, +1, 0);     // ( dx,  dy)
            write(r, c, r, cc, -1, 2);    // (-dx,  dy)
            write(r, c, rr, c, -1, 0);    // ( dx, -dy)
            write(r, c, rr, cc, +1, 2);   // (-dx, -dy)
            if (r == c)
                continue;
            write(r, c, c, r, -1, 1);     // ( dy,  dx)
            write(r, c, c, rr, +1, 1);    // (-dy,  dx)
            write(r, c, cc, r, +1, 3);    // ( dy, -dx)
            write(r, c, cc, rr, -1, 3);   // (-dy, -dx)
        }
}

}  // namespace

// ---------------------------------------------------------------- TGradFill

void TGradFill::SetAngle(int degrees)
{
    angle_ = NormalAngle(degrees);
}

void TGradFill::BuildTable()
{
    buildTable(stops_, stops_.Count());
}

void TGradFill::buildTable(const TGradientStops& stops, int64_t count)
{
    if (count <= 0 || stops.colors.isEmpty()) {
        table_.fill(0);
        return;
    }
    for (int t = 0; t < kLevels; ++t) {
        const int64_t tt = reverse_ ? kLevels - 1 - t : t;
        const double p = double(tt) * double(count - 1) / double(kLevels);
        const int64_t i = int64_t(p);
        const double f = p - double(i);
        const TColor a = ColorToRGB(stops.Stop(i));
        const TColor b = ColorToRGB(stops.Stop(i + 1));
        for (int ch = 0; ch < 3; ++ch) {
            const int ca = (a >> (8 * ch)) & 0xFF;
            const int cb = (b >> (8 * ch)) & 0xFF;
            const int v = ca + int(std::trunc(f * (cb - ca)));
            table_[size_t(t * 3 + ch)] = uint8_t(std::clamp(v, 0, 255));
        }
    }
}

QImage TGradFill::Master() const
{
    QImage master(kCells, kCells, QImage::Format_RGB32);
    for (int j = 0; j < kCells; ++j) {
        QRgb* row = reinterpret_cast<QRgb*>(master.scanLine(j));
        for (int k = 0; k < kCells; ++k)
            row[k] = TableColor(MapAt(k, j));
    }
    return master;
}

void TGradFillAngled::BuildMap()
{
    const SinCos sc(angle_);
    const Ramp ramp(sc.s * sc.m, sc.c * sc.m);
    for (int j = 0; j < kCells; ++j)
        for (int k = 0; k < kCells; ++k)
            setCell(k, j, ramp.At(k, j) >> 16);
}

void TGradFillDiamond::BuildMap()
{
    const SinCos sc(angle_);
    const Ramp u(sc.s * sc.m, sc.c * sc.m);
    const Ramp v(sc.c * sc.m, -sc.s * sc.m);
    constexpr int64_t kFull = int64_t(1) << 26;  // 1024 in 16.16
    for (int j = 0; j < kCells; ++j)
        for (int k = 0; k < kCells; ++k) {
            const int64_t du = std::abs(2 * int64_t(u.At(k, j)) - kFull);
            const int64_t dv = std::abs(2 * int64_t(v.At(k, j)) - kFull);
            setCell(k, j, std::max(du, dv) >> 16);
        }
}

void TGradFillCircle::BuildMap()
{
    const OctantTables& t = Octants();
    ForEachOctantCell([&](int r, int c, int row, int column, int, int) {
        const int32_t d = t.distance[size_t(c * (c + 1) / 2 + r)];
        setCell(column, row, Rounding::MulDiv(kLevels, d, URectGrad::kCornerDistance));
    });
}

void TGradFillCone::SetAngle(int degrees)
{
    TGradFill::SetAngle(degrees);
    angleFixed_ = Rounding::RoundHalfEven(double(angle_ * kPi / 180.0L * 4096.0L));
}

void TGradFillCone::BuildTable()
{
    // One more stop, back to the first colour, so the colours close the circle.
    const int64_t n = stops_.Count();
    buildTable(stops_, n > 0 ? n + 1 : 0);
}

void TGradFillCone::BuildMap()
{
    using namespace URectGrad;
    const OctantTables& t = Octants();
    ForEachOctantCell([&](int r, int c, int row, int column, int sign, int quarters) {
        int32_t a = sign * t.angle[size_t(c * (c + 1) / 2 + r)] + quarters * kQuarterTurn + angleFixed_;
        while (a >= kHalfTurn)
            a -= kFullTurn;
        while (a < -kHalfTurn)
            a += kFullTurn;
        setCell(column, row, Rounding::MulDiv(a + kHalfTurn, kLevels, kFullTurn));
    });
}

// ---------------------------------------------------------------- helpers

namespace URectGrad {

int32_t OctantDistance(int row, int column)
{
    return Octants().distance[size_t(column * (column + 1) / 2 + row)];
}

int32_t OctantAngle(int row, int column)
{
    return Octants().angle[size_t(column * (column + 1) / 2 + row)];
}

std::unique_ptr<TGradFill> CreateFill(rgGradationKind kind, int angle)
{
    std::unique_ptr<TGradFill> fill;
    switch (kind) {
    case rgkBoxToRim:
    case rgkBoxToCenter:
        fill = std::make_unique<TGradFillDiamond>();
        fill->SetReverse(kind == rgkBoxToRim);
        fill->SetAngle(angle);
        break;
    case rgkCircleToRim:
    case rgkCircleToCenter:
        fill = std::make_unique<TGradFillCircle>();
        fill->SetReverse(kind == rgkCircleToRim);
        break;
    case rgkConeClockwise:
    case rgkConeCounterClockwise:
        fill = std::make_unique<TGradFillCone>();
        fill->SetReverse(kind == rgkConeClockwise);
        fill->SetAngle(angle);
        break;
    case rgkSimple:
    default:
        fill = std::make_unique<TGradFillAngled>();
        fill->SetAngle(angle);
        break;
    }
    return fill;
}

QImage GradientMaster(const TGradientStops& stops, int angle, rgGradationKind kind)
{
    std::unique_ptr<TGradFill> fill = CreateFill(kind, angle);
    fill->SetStops(stops);
    fill->BuildMap();
    fill->BuildTable();
    return fill->Master();
}

}  // namespace URectGrad

namespace {

// Print bands and pages can be huge; a smooth gradient gains nothing from
// more pixels than this, and the painter stretches the rest.
constexpr qint64 kMaxPrintPixels = qint64(4096) * 4096;

// Print bands are bitmaps. Where the gradient covers whole pixels of one,
// unclipped and unturned, the master is resampled straight into the band's
// pixels: the same bytes the scratch bitmap would carry there, without the
// copy.
bool ResampleIntoDevice(QPainter& painter, const QRectF& device, const QImage& master)
{
    auto* image = dynamic_cast<QImage*>(painter.device());
    if (!image || !image->isDetached() || painter.hasClipping() || painter.opacity() != 1.0 ||
        painter.worldTransform().type() > QTransform::TxScale)
        return false;
    if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32 &&
        image->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QRect whole = device.toRect();
    if (std::fabs(whole.left() - device.left()) > 1e-6 || std::fabs(whole.top() - device.top()) > 1e-6 ||
        std::fabs(whole.width() - device.width()) > 1e-6 || std::fabs(whole.height() - device.height()) > 1e-6 ||
        whole.isEmpty() || !image->rect().contains(whole) || qint64(whole.width()) * whole.height() > kMaxPrintPixels)
        return false;
    QImage view(image->scanLine(whole.top()) + qsizetype(whole.left()) * 4, whole.width(), whole.height(),
                image->bytesPerLine(), QImage::Format_RGB32);
    UResample::ResampleBitmap(view, master, UResample::rmLinear);
    return true;
}

}  // namespace

void DrawGradient(TRenderContext& context, const TRect& rect, const TGradientStops& stops, bool xorMode, int angle,
                  rgGradationKind kind)
{
    QPainter* painter = context.painter;
    if (!painter || rect.IsEmpty())
        return;
    const QImage master = URectGrad::GradientMaster(stops, angle, kind);
    TCanvasSaver saver(painter);
    painter->setCompositionMode(xorMode ? QPainter::RasterOp_SourceXorDestination : QPainter::CompositionMode_SourceOver);
    const QRectF target = rect.ToQRectF();
    if (context.IsPrinterLike()) {
        // One pixel per device pixel the rectangle covers, smoothed once.
        const QRectF device = painter->worldTransform().mapRect(target);
        double w = std::ceil(device.width()), h = std::ceil(device.height());
        if (w * h > double(kMaxPrintPixels)) {
            const double f = std::sqrt(double(kMaxPrintPixels) / (w * h));
            w = std::floor(w * f);
            h = std::floor(h * f);
        }
        if (!xorMode && ResampleIntoDevice(*painter, device, master))
            return;
        QImage scratch(std::max(1, int(w)), std::max(1, int(h)), QImage::Format_RGB32);
        UResample::ResampleBitmap(scratch, master, UResample::rmLinear);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(target, scratch);
    } else {
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter->drawImage(target, master);
    }
}
