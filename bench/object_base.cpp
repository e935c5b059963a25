// The object base under load: hit tests, storing and loading a face, and a
// full repaint of outlines. The bound each is read against is printed by
// Google Benchmark's counters: per-object costs of the same run.
#include "core/ComponentStream.h"
#include "objects/UDOReader.h"
#include "objects/URotator.h"
#include "objects/UDrawObject.h"
#include "objects/UStroke.h"

#include <QPainter>
#include <benchmark/benchmark.h>

#include <random>

namespace {

// A test shape: a rectangle turned by angle_ degrees about its centre, drawn as a rotated ellipse,
// with a cached bounding box.
class TBenchShape : public TLORectBase, public IDORotate {
    VELMORA_PERSISTENT(TBenchShape)
public:
    int GetAngle() const override { return angle_; }
    void SetAngle(int a) override
    {
        angle_ = a;
        // Any change of angle or rectangle marks the cached bounds stale. SetBoundsSize goes
        // through SetObjectRect, so it does too.
        boundsValid_ = false;
    }
    void SetObjectRect(const TRect& r) override
    {
        TLORectBase::SetObjectRect(r);
        boundsValid_ = false;
    }
    // Objects keep their bounds until their geometry changes.
    TRect GetBounds() const override
    {
        if (!boundsValid_) {
            bounds_ = RotatedBounds(ObjectRect(), angle_);
            boundsValid_ = true;
        }
        return bounds_;
    }
    bool HitTest(QPoint p) const override
    {
        const TRect r = ObjectRect();
        // Turns the point back by -angle_ about the rectangle's centre, so the unrotated rectangle
        // can be tested directly.
        const QPoint q = TRotator(-angle_, r.Center()).Rotated(p);
        return r.Contains(q);
    }
    void SetBoundsSize(int w, int h) override { SetObjectRect(TRect::FromSize(GetLeft(), GetTop(), w, h)); }
    void DrawOutline(TRenderContext& c) override { Paint(c); }
    void Paint(TRenderContext& c) override
    {
        TStroke s;
        s.Ellipse(ObjectRect());
        TransformStroke(TRotator(angle_, ObjectRect().Center()), s);
        c.painter->setBrush(Qt::NoBrush);
        s.Draw(c.painter);
    }

private:
    int angle_ = 0;
    // Mutable so the const GetBounds can fill the cache on first use.
    mutable TRect bounds_;
    mutable bool boundsValid_ = false;
};

VELMORA_PROPERTIES(TBenchShape, TLORectBase)
{
    // Registers Angle for storing and loading, so a saved face keeps each shape's rotation.
    d.Integer("Angle", &TBenchShape::GetAngle, &TBenchShape::SetAngle).Default(0);
}

TDOList makeFace(int count)
{
    RegisterClass(TBenchShape::StaticClass());
    // Fixed seed: every call builds the same shapes, so runs are comparable. Positions 0–1100 and
    // sizes 20–300 let shapes reach up to 1400.
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> pos(0, 1100), size(20, 300), angle(0, 359);
    TDOList list;
    for (int i = 0; i < count; ++i) {
        auto shape = std::make_unique<TBenchShape>();
        shape->SetName(QStringLiteral("Shape%1").arg(i));
        shape->SetObjectRect(TRect::FromSize(pos(rng), pos(rng), size(rng), size(rng)));
        shape->SetAngle(angle(rng));
        list.Items.push_back(std::move(shape));
    }
    return list;
}

void HitTests10kAgainst200(benchmark::State& state)
{
    TDOList face = makeFace(200);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pos(0, 1200);
    std::vector<QPoint> points(10000);
    for (QPoint& p : points)
        p = QPoint(pos(rng), pos(rng));
    for (auto _ : state) {
        int hits = 0;
        for (const QPoint& p : points) {
            // Topmost first, as a click is answered.
            for (auto it = face.Items.rbegin(); it != face.Items.rend(); ++it) {
                // The cached bounds check runs first, so the exact rotated test runs only for
                // points inside a shape's bounding box.
                if ((*it)->GetBounds().Contains(p) && (*it)->HitTest(p)) {
                    ++hits;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    // Reports tests per second: 10,000 points per iteration, taken as a rate over the elapsed
    // time.
    state.counters["tests/s"] = benchmark::Counter(10000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(HitTests10kAgainst200)->Unit(benchmark::kMillisecond);

void StoreFace200(benchmark::State& state)
{
    TDOList face = makeFace(200);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray data = face.Save();
        // Throughput uses the size of the last saved stream.
        bytes = data.size();
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(bytes * state.iterations());
}
BENCHMARK(StoreFace200)->Unit(benchmark::kMillisecond);

void LoadFace200(benchmark::State& state)
{
    // Saved once outside the loop. Each iteration loads into a fresh list, and that list's
    // destruction is timed too.
    const QByteArray data = makeFace(200).Save();
    for (auto _ : state) {
        TDOList face;
        face.Load(data);
        benchmark::DoNotOptimize(face.Items.data());
    }
    state.SetBytesProcessed(data.size() * state.iterations());
}
BENCHMARK(LoadFace200)->Unit(benchmark::kMillisecond);

void RepaintOutlines200(benchmark::State& state)
{
    TDOList face = makeFace(200);
    QImage image(1200, 1200, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        // A new painter per iteration, created after the fill, paints all 200 shapes. It ends
        // painting when destroyed at the end of the iteration.
        QPainter p(&image);
        TRenderContext context{&p, 254, TRenderTarget::Bitmap};
        for (auto& object : face.Items)
            object->DrawTo(context);
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(RepaintOutlines200)->Unit(benchmark::kMillisecond);

}  // namespace
