#include "graphics/URotator.h"

#include "core/Rounding.h"

#include <cmath>
#include <numbers>

void TRotator::SetAngle(int angle)
{
    angle_ = angle;
    const long double rad = angle * (std::numbers::pi_v<long double> / 180.0L);
    sin_ = std::sin(rad);
    cos_ = std::cos(rad);
}

void TRotator::TransformPoint(QPoint& p) const
{
    if (angle_ == 0)
        return;
    // Stored points and centres may lie anywhere in 32 bits: differences and
    // sums are formed wide, and the result saturates.
    const long double dx = static_cast<long double>(p.x()) - center_.x();
    const long double dy = static_cast<long double>(p.y()) - center_.y();
    // Half away from zero, computed in extended precision before narrowing.
    auto round = [](long double v) {
        return Rounding::Truncate(static_cast<double>(std::trunc(v < 0 ? v - 0.5L : v + 0.5L)));
    };
    p = QPoint(Rounding::Saturate32(int64_t(center_.x()) + round(dx * cos_ - dy * sin_)),
               Rounding::Saturate32(int64_t(center_.y()) + round(dx * sin_ + dy * cos_)));
}
