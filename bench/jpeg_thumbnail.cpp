// Decoding a 4000 × 3000 JPEG for a 200-pixel thumbnail with DCT scaling
// (one eighth). The JPEG is the file named by VELMORA_BENCH_JPEG, so that
// bench/jpeg_thumbnail.sh can time a peer on the very same file; without it
// a synthetic photo is encoded.
#include "graphics/UJPEG.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>

namespace {

QByteArray Jpeg()
{
    const QByteArray path = qgetenv("VELMORA_BENCH_JPEG");
    if (!path.isEmpty()) {
        QFile file(QString::fromLocal8Bit(path));
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    QImage image(4000, 3000, QImage::Format_BGR888);
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width() * 3; ++x)
            row[x] = static_cast<uchar>((x / 3 + y) / 12 + (x % 3) * 40);
    }
    return TSafetyJPEGImage::Encode(image, 90);
}

void Thumbnail(benchmark::State& state)
{
    static const QByteArray data = Jpeg();
    for (auto _ : state) {
        TSafetyJPEGImage jpeg;
        jpeg.LoadFromBytes(data);
        jpeg.SetScale(TSafetyJPEGImage::jsEighth);
        const QImage image = jpeg.ToImage();
        benchmark::DoNotOptimize(image.constBits());
    }
}

}  // namespace

BENCHMARK(Thumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();
