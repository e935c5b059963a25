// The draw site with 200 objects: a full repaint against the face preview
// drawing the same objects, a repaint after one object changed and a select
// all against a full repaint, and clear-then-undo against storing the
// objects. Each benchmark measures its bound in the same run and reports
// the ratio ("ratio" counter); the targets are 1.2, 0.2, 0.5 and 3.
#include "canvas/UCanvas.h"
#include "core/ComponentStream.h"
#include "editor/UAction.h"
#include "editor/UStandardDSA.h"
#include "editor/windows/UDrawSiteEx.h"
#include "objects/UDOReader.h"
#include "objects/UFacePreview.h"
#include "objects/URotator.h"

#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace {

// A rectangle drawn rotated by angle_ about its centre. Its bounding box is cached in bounds_ and
// recomputed only after the angle or the rect changes.
class TBenchBox : public TLORectBase, public IDORotate {
    VELMORA_PERSISTENT(TBenchBox)
public:
    int GetAngle() const override { return angle_; }
    void SetAngle(int a) override
    {
        // Setting the angle it already has returns early, leaving both the cache and Changed
        // untouched.
        if (a == angle_)
            return;
        angle_ = a;
        boundsValid_ = false;
        Changed();
    }
    void SetObjectRect(const TRect& r) override
    {
        // The flag is cleared so the next GetBounds recomputes the box from the new rect.
        boundsValid_ = false;
        TLORectBase::SetObjectRect(r);
    }
    // Objects keep their bounds until their geometry changes.
    TRect GetBounds() const override
    {
        // The mutable fields let this const method fill the cache on first use.
        if (!boundsValid_) {
            bounds_ = RotatedBounds(ObjectRect(), angle_);
            boundsValid_ = true;
        }
        return bounds_;
    }
    // Tests against the rotated polygon, so points inside the bounding box but outside the turned
    // box miss.
    bool HitTest(QPoint p) const override { return corners().containsPoint(p, Qt::WindingFill); }
    void SetBoundsSize(int w, int h) override { SetObjectRect(TRect::FromSize(GetLeft(), GetTop(), w, h)); }
    void DrawOutline(TRenderContext& c) override { c.painter->drawPolygon(corners()); }
    void Paint(TRenderContext& c) override
    {
        c.painter->setPen(QPen(Qt::black, 3));
        // Hue comes from the angle: 100 degrees gives 700 % 360 = 340.
        c.painter->setBrush(QColor::fromHsv((angle_ * 7) % 360, 160, 230));
        c.painter->drawPolygon(corners());
    }

private:
    // The corners go top-left, top-right, bottom-right, bottom-left, each rotated about the rect
    // centre. This one closed quadrilateral serves painting, outlining and hit tests alike.
    QPolygon corners() const
    {
        const TRect r = ObjectRect();
        const TRotator rot(angle_, r.Center());
        QPolygon poly;
        for (QPoint p : {QPoint(r.Left, r.Top), QPoint(r.Right, r.Top), QPoint(r.Right, r.Bottom), QPoint(r.Left, r.Bottom)})
            poly.append(rot.Rotated(p));
        return poly;
    }
    int angle_ = 0;
    mutable TRect bounds_;
    mutable bool boundsValid_ = false;
};

VELMORA_PROPERTIES(TBenchBox, TLORectBase)
{
    d.Integer("Angle", &TBenchBox::GetAngle, &TBenchBox::SetAngle).Default(0);
}

constexpr int kObjects = 200;
const QSize kFace(1200, 1200);

// A site holding 200 boxes on a 120 mm face.
std::unique_ptr<TDrawSiteEx> makeSite(int scale)
{
    RegisterClass(TBenchBox::StaticClass());
    auto site = std::make_unique<TDrawSiteEx>();
    site->SetLogSize(kFace.width(), kFace.height());
    site->Scaler().SetScale(scale);
    site->Border = false;
    // A fixed seed gives every call, and every run, the same 200 boxes. Positions up to 1000 plus
    // sizes up to 300 let some boxes reach past the 1200 edge.
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> pos(0, 1000), size(40, 300), angle(0, 359);
    for (int i = 0; i < kObjects; ++i) {
        auto box = std::make_unique<TBenchBox>();
        box->SetName(QStringLiteral("Box%1").arg(i));
        box->SetObjectRect(TRect::FromSize(pos(rng), pos(rng), size(rng), size(rng)));
        box->SetAngle(angle(rng));
        site->AddObject(std::move(box));
    }
    return site;
}

// Returns the mean wall time of one call over runs calls: 5 runs taking 0.5 s in all give 0.1.
template <class F>
double secondsOf(F work, int runs)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

// The whole site drawn as a window paint does: every object into the kept
// picture, then the picture and the layers over it.
void fullRepaint(TDrawSiteEx& site, QImage& window)
{
    // Marking everything dirty makes Render redraw every object instead of reusing the kept
    // picture.
    site.InvalidateAll();
    QPainter painter(&window);
    site.Render(painter, QRect(QPoint(0, 0), window.size()));
}

double previewSeconds(TDrawSiteEx& site, int scale)
{
    return secondsOf([&] {
        const QImage image = FacePreview::Render(site.Objects(), kFace, QPainterPath(), site.DeviceDpi(), scale);
        benchmark::DoNotOptimize(image.constBits());
    }, 5);
}

void SiteRepaintAgainstPreview(benchmark::State& state)
{
    const int scale = int(state.range(0));
    const auto site = makeSite(scale);
    QImage window(site->size(), QImage::Format_RGB32);
    // The bound is measured once, before the loop, and is not repeated.
    const double bound = previewSeconds(*site, scale);
    double spent = 0;
    for (auto _ : state)
        spent += secondsOf([&] { fullRepaint(*site, window); }, 1);
    // Mean seconds per iteration divided by the bound: 10 iterations in 1.2 s against a 0.1 s
    // preview give 1.2.
    state.counters["ratio"] = spent / double(state.iterations()) / bound;
}
// Runs at both scales; the window size follows the site's size at each scale.
BENCHMARK(SiteRepaintAgainstPreview)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

void RepaintAfterOneChangeAgainstFull(benchmark::State& state)
{
    const auto site = makeSite(100);
    QImage window(site->size(), QImage::Format_RGB32);
    const double bound = secondsOf([&] { fullRepaint(*site, window); }, 5);
    // Picks the middle box. The cast holds because makeSite adds only TBenchBox objects.
    auto* moved = static_cast<TBenchBox*>(site->Objects()[kObjects / 2]);
    double spent = 0;
    int step = 0;
    for (auto _ : state) {
        spent += secondsOf([&] {
            // Alternates +10 and -10 so the box moves back and forth without drifting: step 0
            // moves right, step 1 moves left.
            moved->Offset((step++ & 1) ? -10 : 10, 0);
            // Only the bounding rect of the dirty region is redrawn; that partial repaint is what
            // gets compared with the full one.
            const QRect dirty = site->DirtyRegion().boundingRect();
            QPainter painter(&window);
            site->Render(painter, dirty);
        }, 1);
    }
    state.counters["ratio"] = spent / double(state.iterations()) / bound;
}
BENCHMARK(RepaintAfterOneChangeAgainstFull)->Unit(benchmark::kMillisecond);

void SelectAllAgainstFullRepaint(benchmark::State& state)
{
    const auto site = makeSite(100);
    QImage window(site->size(), QImage::Format_RGB32);
    const double bound = secondsOf([&] { fullRepaint(*site, window); }, 5);
    QObject owner;
    TStandardActions actions(&owner);
    // Points the standard actions at this site. The lambda captures site by reference, so it is
    // reset to nullptr before site goes out of scope.
    TDrawSiteActionBase::SetTargetResolver([&] { return TActionTarget{site.get(), nullptr}; });
    double spent = 0;
    for (auto _ : state) {
        // Selecting everything, its handles and the repaint that shows them.
        spent += secondsOf([&] {
            actions.actSelectAll->trigger();
            site->RefreshPivots();
            QPainter painter(&window);
            site->Render(painter, QRect(QPoint(0, 0), window.size()));
        }, 1);
        // Deselecting happens outside the timed lambda, so each timed select all starts from an
        // empty selection.
        site->SetAllSelected(false);
        site->RefreshPivots();
    }
    TDrawSiteActionBase::SetTargetResolver(nullptr);
    state.counters["ratio"] = spent / double(state.iterations()) / bound;
}
BENCHMARK(SelectAllAgainstFullRepaint)->Unit(benchmark::kMillisecond);

void ClearThenUndoAgainstStoring(benchmark::State& state)
{
    const auto site = makeSite(100);
    const double bound = secondsOf([&] {
        // What TDOList::Save writes for the same objects.
        const QByteArray saved = [&] {
            // Four zero bytes lead, followed by each object's component data in site order.
            QByteArray out(4, '\0');
            for (TDrawObject* o : site->Objects())
                out.append(WriteComponentData(*o));
            return out;
        }();
        benchmark::DoNotOptimize(saved.constData());
    }, 5);
    QObject owner;
    TStandardActions actions(&owner);
    TDrawSiteActionBase::SetTargetResolver([&] { return TActionTarget{site.get(), nullptr}; });
    // Empties the undo history before the loop so undo reverts the clear of the same iteration; it
    // is emptied again afterwards.
    TActionList::Instance().Clear();
    double spent = 0;
    for (auto _ : state) {
        // Selecting everything happens outside the timed part, so each timed clear starts with all
        // 200 objects selected.
        site->SetAllSelected(true);
        spent += secondsOf([&] {
            actions.actClear->trigger();
            actions.actUndo->trigger();
        }, 1);
        // Checks after every iteration that undo brought back all 200; otherwise the timing would
        // not cover a full round trip.
        if (site->Objects().size() != size_t(kObjects))
            state.SkipWithError("undo did not bring the objects back");
    }
    TDrawSiteActionBase::SetTargetResolver(nullptr);
    TActionList::Instance().Clear();
    state.counters["ratio"] = spent / double(state.iterations()) / bound;
}
BENCHMARK(ClearThenUndoAgainstStoring)->Unit(benchmark::kMillisecond);

}  // namespace
