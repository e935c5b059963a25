// Picture effects, blending, texture mapping and fills at the sizes labels
// meet: a 4000 × 3000 photo, a 2835 × 2835 disc at 600 dpi, a 1200 × 1200
// print area. bench/effects.sh compares the pixel effects with vips (one
// thread); the fills are measured here against QPainter doing the same job.
// CPU time is that of the whole process: the painter spreads large fills
// over threads of its own.
#include "canvas/UCanvas.h"
#include "graphics/UColorSpec.h"
#include "graphics/UGRBlend.h"
#include "graphics/UGREffect.h"
#include "graphics/URectGrad.h"
#include "graphics/UTextureMap.h"

#include <benchmark/benchmark.h>

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace {

// Fills the image with deterministic noise from a linear congruential generator seeded with 1.
// Each row gets w * 3 bytes, three per BGR888 pixel, and each byte is the top byte of the state,
// because the low bits of such a generator repeat with short periods. Any row padding past those
// bytes is left unset.
QImage Noise(int w, int h)
{
    QImage image(w, h, QImage::Format_BGR888);
    uint32_t seed = 1;
    for (int y = 0; y < h; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < w * 3; ++x) {
            seed = seed * 1664525 + 1013904223;
            row[x] = uchar(seed >> 24);
        }
    }
    return image;
}

const QImage& Photo()
{
    // Made on the first call and shared by every later caller.
    static const QImage photo = Noise(4000, 3000);
    return photo;
}

const QImage& Disc()
{
    static const QImage disc = Noise(2835, 2835);
    return disc;
}

// The effect is taken by value and given the photo once, and every iteration runs Execute on that
// same source. Passing Target to DoNotOptimize keeps the work from being dropped.
template <class Effect>
void RunEffect(benchmark::State& state, Effect effect)
{
    effect.Source = Photo();
    for (auto _ : state) {
        effect.Execute();
        benchmark::DoNotOptimize(effect.Target.constBits());
    }
}

void Blur(benchmark::State& state) { RunEffect(state, TGREffectBlur(1)); }
void Unsharp(benchmark::State& state) { RunEffect(state, TGREffectUnsharpMask(1)); }
void BrightnessContrast(benchmark::State& state) { RunEffect(state, TGREffectBrightnessContrast(20, 30)); }
void MonoTone(benchmark::State& state) { RunEffect(state, TGREffectMonoTone(0x3366CC)); }

void Blend(benchmark::State& state)
{
    // QImage detaches on write, so blending changes this copy and leaves the shared disc as it
    // was. Each iteration blends into the result of the one before.
    QImage dest = Disc();
    const QImage source = Noise(2835, 2835);
    QImage alpha(2835, 2835, QImage::Format_Grayscale8);
    // Sets every alpha value to 255 across the whole area.
    alpha.fill(255);
    TGRBlendAlphaMapRatio blender;
    blender.Dest = &dest;
    blender.DestRect = dest.rect();
    blender.Source = source;
    blender.SourceRect = source.rect();
    blender.AlphaMap = alpha;
    blender.AlphaRect = alpha.rect();
    blender.Ratio = 50;
    for (auto _ : state) {
        blender.Execute();
        benchmark::DoNotOptimize(dest.constBits());
    }
}

void Rotate(benchmark::State& state)
{
    QImage dest;
    for (auto _ : state) {
        // The output keeps the disc's own size.
        RotatePicture(Disc(), dest, 30, qRgb(0, 0, 0), Disc().size());
        benchmark::DoNotOptimize(dest.constBits());
    }
}

// A gradient of each kind over 1200 × 1200 for a printer.
void GradientPrint(benchmark::State& state)
{
    // The benchmark argument selects the gradient kind, and the registration supplies every kind
    // in its range.
    const auto kind = rgGradationKind(state.range(0));
    const TGradientStops stops{{0x0000FF, 0xFFFFFF, 0xFF0000}, 1};
    TMemoryCanvas canvas(QSize(1200, 1200), 600, TRenderTarget::Print);
    for (auto _ : state) {
        DrawGradient(canvas.Context(), TRect(0, 0, 1200, 1200), stops, false, 30, kind);
        benchmark::DoNotOptimize(canvas.Image().constBits());
    }
}

// QPainter's own gradient of the nearest kind over the same area.
void GradientQPainter(benchmark::State& state)
{
    const auto kind = rgGradationKind(state.range(0));
    // Linear kinds keep this gradient, which runs from the top-left corner to (1200, 600).
    QGradient gradient = QLinearGradient(0, 0, 1200, 600);
    if (kind == rgkCircleToRim || kind == rgkCircleToCenter)
        gradient = QRadialGradient(600, 600, 849);
    else if (kind == rgkConeClockwise || kind == rgkConeCounterClockwise)
        gradient = QConicalGradient(600, 600, 30);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(0.5, Qt::white);
    gradient.setColorAt(1, Qt::blue);
    TMemoryCanvas canvas(QSize(1200, 1200), 600, TRenderTarget::Print);
    for (auto _ : state) {
        canvas.Painter()->fillRect(QRect(0, 0, 1200, 1200), gradient);
        benchmark::DoNotOptimize(canvas.Image().constBits());
    }
}

QImage Tile()
{
    // A 2 × 2 tile covers only four pixels per repeat, so filling 1200 × 1200 takes 600 × 600 =
    // 360,000 repeats.
    QImage tile(2, 2, QImage::Format_BGR888);
    tile.setPixel(0, 0, qRgb(255, 0, 0));
    tile.setPixel(1, 0, qRgb(0, 255, 0));
    tile.setPixel(0, 1, qRgb(0, 0, 255));
    tile.setPixel(1, 1, qRgb(255, 255, 0));
    return tile;
}

void TiledPicture(benchmark::State& state)
{
    TColorSpec colourSpec;
    colourSpec.SetKind(cskBitmap);
    colourSpec.SetTile(true);
    // Argument 0 leaves tile shift off; argument 1 turns it on.
    colourSpec.SetTileShift(state.range(0) != 0);
    colourSpec.SetBitmap(Tile());
    // Called once before the loop, so whatever preparation it does stays out of the timed fills.
    colourSpec.ImageData().GetProcessedPicture();
    TMemoryCanvas canvas(QSize(1200, 1200), 600, TRenderTarget::Print);
    for (auto _ : state) {
        colourSpec.Fill(canvas.Context(), TRect(0, 0, 1200, 1200));
        benchmark::DoNotOptimize(canvas.Image().constBits());
    }
}

void TextureBrush(benchmark::State& state)
{
    // Uses the same tile, converted to RGB32, as a QPainter texture brush.
    const QBrush brush(Tile().convertToFormat(QImage::Format_RGB32));
    TMemoryCanvas canvas(QSize(1200, 1200), 600, TRenderTarget::Print);
    for (auto _ : state) {
        canvas.Painter()->fillRect(QRect(0, 0, 1200, 1200), brush);
        benchmark::DoNotOptimize(canvas.Image().constBits());
    }
}

}  // namespace

// Process CPU time includes the painter's own threads, while real time gives the reported figure.
BENCHMARK(Blur)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(Unsharp)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BrightnessContrast)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(MonoTone)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(Blend)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(Rotate)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
// DenseRange registers one run per kind, from rgkSimple through rgkConeCounterClockwise inclusive.
BENCHMARK(GradientPrint)->DenseRange(rgkSimple, rgkConeCounterClockwise)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
// The same range, so each QPainter run lines up with the print run of the same kind.
BENCHMARK(GradientQPainter)->DenseRange(rgkSimple, rgkConeCounterClockwise)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(TiledPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(TextureBrush)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
