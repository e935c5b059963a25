// Picture scaling of a 4000 × 3000 photo with the picture scaler's filter
// (mode 2: area averaging when reducing). bench/resample.sh compares it with
// a peer in the same run.
#include "graphics/UResample.h"

#include <benchmark/benchmark.h>

#include <QImage>

namespace {

QImage Photo()
{
    QImage image(4000, 3000, QImage::Format_BGR888);
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width() * 3; ++x)
            row[x] = static_cast<uchar>((x * 7 + y * 13 + ((x * y) >> 9)) & 255);
    }
    return image;
}

void Resample(benchmark::State& state)
{
    static const QImage source = Photo();
    QImage dest(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), QImage::Format_BGR888);
    for (auto _ : state) {
        UResample::ResampleBitmap(dest, source, UResample::rmCubic);
        benchmark::DoNotOptimize(dest.constBits());
    }
}

}  // namespace

BENCHMARK(Resample)->Args({200, 150})->Args({1200, 900})->Unit(benchmark::kMillisecond)->UseRealTime();
