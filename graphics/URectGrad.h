#pragma once

#include "canvas/UCanvas.h"
#include "core/Geometry.h"
#include "core/PersistentTypes.h"

#include <QImage>
#include <QList>

#include <array>
#include <cstdint>
#include <memory>

// The geometry of a gradient fill.
enum rgGradationKind {
    rgkSimple,
    rgkBoxToRim,
    rgkBoxToCenter,
    rgkCircleToRim,
    rgkCircleToCenter,
    rgkConeClockwise,
    rgkConeCounterClockwise,
};

// The colour stops of a gradient: the list repeated `repeat` times (stop i
// is colour i mod count), so a large repeat count never allocates.
struct TGradientStops {
    QList<TColor> colors;
    int repeat = 1;

    int64_t Count() const { return repeat > 0 ? int64_t(colors.size()) * repeat : 0; }
    TColor Stop(int64_t i) const { return colors[qsizetype(i % colors.size())]; }
};

// The gradient engine: whatever the size of the area, a gradient is an
// index map of 128 × 128 cells into a table of 1024 colours, written as a
// 128 × 128 master picture that is then stretched (screen) or resampled
// (print) over the area.
class TGradFill {
public:
    static constexpr int kCells = 128;
    static constexpr int kLevels = 1024;

    virtual ~TGradFill() = default;

    void SetStops(const TGradientStops& stops) { stops_ = stops; }
    bool Reverse() const { return reverse_; }
    void SetReverse(bool reverse) { reverse_ = reverse; }
    // Degrees, kept within 0..360.
    int Angle() const { return angle_; }
    virtual void SetAngle(int degrees);

    virtual void BuildTable();
    virtual void BuildMap() = 0;

    // Row-major, 0..1023.
    const std::array<uint16_t, kCells * kCells>& Map() const { return map_; }
    uint16_t MapAt(int column, int row) const { return map_[size_t(row * kCells + column)]; }
    // Red, green, blue for each level.
    const std::array<uint8_t, kLevels * 3>& Table() const { return table_; }
    QRgb TableColor(int level) const
    {
        return qRgb(table_[size_t(level * 3)], table_[size_t(level * 3 + 1)], table_[size_t(level * 3 + 2)]);
    }
    // The master picture (Format_RGB32): cell (k, j) in the table's colour of
    // map[j][k].
    QImage Master() const;

protected:
    TGradFill() = default;
    void buildTable(const TGradientStops& stops, int64_t count);
    // A map cell, clamped to the table.
    void setCell(int column, int row, int64_t value)
    {
        map_[size_t(row * kCells + column)] = uint16_t(value < 0 ? 0 : value > kLevels - 1 ? kLevels - 1 : value);
    }

    TGradientStops stops_;
    bool reverse_ = false;
    int angle_ = 0;
    std::array<uint16_t, kCells * kCells> map_{};
    std::array<uint8_t, kLevels * 3> table_{};
};

// A straight ramp across the area at an angle: 270 runs left to right, 90
// right to left, 0 top to bottom, 180 bottom to top; diagonal angles run
// corner to corner.
class TGradFillAngled : public TGradFill {
public:
    void BuildMap() override;
};

// A square turned by the angle: level 0 at the centre, 1023 where the square
// touches the edges.
class TGradFillDiamond : public TGradFill {
public:
    void BuildMap() override;
};

// Circles about the centre: level 0 at the centre, 1023 at the corners.
class TGradFillCircle : public TGradFill {
public:
    void BuildMap() override;
};

// Levels by the angle about the centre, growing clockwise on screen from
// the +x direction turned by the fill's angle; the colours wrap back to the
// first one.
class TGradFillCone : public TGradFill {
public:
    void SetAngle(int degrees) override;
    void BuildTable() override;
    void BuildMap() override;
    // The angle in radians × 4096, rounded.
    int32_t AngleFixed() const { return angleFixed_; }

private:
    int32_t angleFixed_ = 0;
};

namespace URectGrad {

// π × 4096 and friends, rounded: the angle unit of the octant tables.
inline constexpr int32_t kHalfTurn = 12868;
inline constexpr int32_t kQuarterTurn = 6434;
inline constexpr int32_t kFullTurn = 25736;
// The distance of a corner cell from the centre, × 4096.
inline constexpr int32_t kCornerDistance = 367831;

// The octant of the grid below the diagonal of its top-left quadrant: for
// 0 <= row <= column <= 63 the distance from the grid centre (63.5, 63.5)
// and the angle atan2(row - 63.5, column - 63.5), both × 4096 and rounded.
int32_t OctantDistance(int row, int column);
int32_t OctantAngle(int row, int column);

// The engine of a kind, with its angle and direction set.
std::unique_ptr<TGradFill> CreateFill(rgGradationKind kind, int angle);

// The master picture of a gradient.
QImage GradientMaster(const TGradientStops& stops, int angle, rgGradationKind kind);

}  // namespace URectGrad

// Paints the rectangle (logical units of the painter) with the gradient,
// XOR-ed onto what is there in XOR mode. On print targets the master is
// resampled once to the device pixels the rectangle covers; elsewhere it is
// stretched.
void DrawGradient(TRenderContext& context, const TRect& rect, const TGradientStops& stops, bool xorMode, int angle,
                  rgGradationKind kind);
