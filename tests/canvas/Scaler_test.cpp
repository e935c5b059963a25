#include "canvas/UScaler.h"

#include <gtest/gtest.h>

namespace {

TEST(Scaler, LabelUnitsToPixels)
{
    TScaler scaler(254, 100);
    // 1200 units at 96 dpi: 11 520 000 / 25 400 = 453.5..., rounded up for the far edge.
    EXPECT_EQ(scaler.LogRectToDev(96, TRect(0, 0, 1200, 1200)), TRect(0, 0, 454, 454));
    EXPECT_EQ(scaler.LogRectToDev(96, TRect(5, 5, 10, 10)), TRect(1, 1, 4, 4));
    struct Case { int dpi, scale, log, dev; };
    const Case cases[] = {
        {96, 100, 127, 48},   // exactly half an inch
        {96, 100, 1, 0},      // 0.378 px
        {96, 100, 2, 1},      // 0.756 px
        {96, 200, -127, -96},
        {600, 100, 1200, 2835},  // 2834.6 rounds up
        {600, 100, -3, -7},      // -7.09
        {96, 50000000, 1, 188976},  // a zoom whose product with the resolution exceeds 32 bits
    };
    for (const auto& c : cases) {
        scaler.SetScale(c.scale);
        EXPECT_EQ(scaler.LogToDev(c.dpi, c.log), c.dev) << c.dpi << " " << c.scale << " " << c.log;
    }
    EXPECT_EQ(scaler.DevToLog(96, 188976), 1);
    scaler.SetScale(100);
    EXPECT_EQ(scaler.DevToLog(96, QPoint(48, -454)), QPoint(127, -1201));
}

TEST(Scaler, ChangesOnlyWhenDifferent)
{
    TScaler scaler(254, 100);
    int changes = 0;
    scaler.OnChange = [&] { ++changes; };
    scaler.SetScale(100);
    scaler.SetUnitDPI(254);
    EXPECT_EQ(changes, 0);
    scaler.SetScale(150);
    EXPECT_EQ(changes, 1);
    TScaler other(254, 150);
    scaler.Assign(other);  // assignment always tells
    EXPECT_EQ(changes, 2);
}

TEST(Scaler, ApplyKeepsTheDeviceOrigin)
{
    TMemoryCanvas canvas(QSize(100, 100), 254, TRenderTarget::Bitmap);
    canvas.Painter()->translate(10, 20);  // a band or scroll offset in pixels
    TScaler scaler(254, 200);
    scaler.ApplyTo(canvas.Context());
    EXPECT_EQ(canvas.Painter()->worldTransform().map(QPointF(0, 0)), QPointF(10, 20));
    EXPECT_EQ(canvas.Painter()->worldTransform().map(QPointF(5, 5)), QPointF(20, 30));
}

}  // namespace
