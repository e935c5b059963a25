// Gaussian blur of a 2835 × 2835 RGB picture (a 120 mm disc at 600 dpi).
// bench/blur.sh compares it with a peer in the same run.
#include "graphics/UGaussianBlur.h"

#include <benchmark/benchmark.h>

#include <QImage>

namespace {

void Blur(benchmark::State& state)
{
    QImage image(2835, 2835, QImage::Format_BGR888);
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width() * 3; ++x)
            row[x] = static_cast<uchar>((x * 5 + y * 3) & 255);
    }
    const int radius = static_cast<int>(state.range(0));
    for (auto _ : state) {
        GaussianBlur(image, image.rect(), radius, radius);
        benchmark::DoNotOptimize(image.constBits());
    }
}

}  // namespace

BENCHMARK(Blur)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
