// A document of 4 sheets x 10 faces x 50 objects with previews: opening it,
// selecting every sheet, loading every face and saving, each next to the
// bound it cannot beat in the same run. Opening is read against copying the
// file aside; loading faces against inflating their streams without reading
// objects; saving an unchanged document against writing the temporary file
// out (it must not compress faces again or redraw previews); saving after
// one edited face against compressing every face once (what a save that
// recompressed everything would cost on top).
#include "core/UDocFile.h"
#include "document/ULabelData.h"
#include "graphics/UZLIB.h"
#include "objects/UDrawObject.h"
#include "paper/UPaperInfo.h"

#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A plain filled rectangle with a saved Color property, enough to give every face real objects to
// write and read.
class TBenchBox : public TLORectBase {
    VELMORA_PERSISTENT(TBenchBox)
public:
    int32_t Color = 0;
    bool HitTest(QPoint p) const override { return ObjectRect().Contains(p); }
    void SetBoundsSize(int w, int h) override { SetObjectRect(TRect::FromSize(ObjectRect().Left, ObjectRect().Top, w, h)); }
    void DrawOutline(TRenderContext& c) override { c.painter->drawRect(ObjectRect().ToQRect()); }
    void Paint(TRenderContext& c) override
    {
        c.painter->setPen(Qt::NoPen);
        // Only the low 24 bits are ever set, and QColor::fromRgb with a QRgb ignores alpha, so the
        // fill is opaque.
        c.painter->setBrush(QColor::fromRgb(QRgb(Color)));
        c.painter->drawRect(ObjectRect().ToQRect());
    }
};

}  // namespace

VELMORA_PROPERTIES(TBenchBox, TLORectBase)
{
    // Registers Color as a property, so it is written and read with the object.
    d.Integer("Color", &TBenchBox::Color);
}

namespace {

constexpr int kSheets = 4;
constexpr int kFaces = 10;
constexpr int kObjects = 50;

// Builds the sample document: four sheets of ten faces, each face holding 50 boxes. It is saved to
// bench.vmd inside dir, which is removed when the Sample is destroyed.
struct Sample {
    QTemporaryDir dir;
    QString file;
    Sample()
    {
        RegisterClass(TBenchBox::StaticClass());
        file = dir.filePath(QStringLiteral("bench.vmd"));
        TMatrixPaperInfo paper;
        paper.PaperName = QStringLiteral("Bench");
        paper.SetPortraitSize(2100, 2970);
        paper.LeftOffset = 100;
        paper.TopOffset = 100;
        paper.FaceWidth = 900;
        paper.FaceHeight = 500;
        paper.RightMargin = 50;
        paper.BottomMargin = 50;
        // A 2 × 5 layout gives the ten faces per sheet that kFaces relies on.
        paper.FaceCountX = 2;
        paper.FaceCountY = 5;
        TLabelData doc;
        doc.SetPaperInfo(paper);
        for (int sheet = 0; sheet < kSheets; ++sheet) {
            // Only sheets 1 to 3 are added here; sheet 0 is the one the document already has.
            if (sheet > 0)
                doc.NewSheet();
            for (int face = 0; face < kFaces; ++face)
                doc.SaveFaceObjects(face, objects(sheet * 100 + face));
        }
        doc.SaveToFile(file);
    }
    // The returned pointers belong to the static owned vector, which the next call clears. They
    // stay valid only until then, so each list must be used up before objects is called again.
    static std::vector<TDrawObject*> objects(int seed)
    {
        static std::vector<std::unique_ptr<TBenchBox>> owned;
        owned.clear();
        std::vector<TDrawObject*> list;
        for (int i = 0; i < kObjects; ++i) {
            auto box = std::make_unique<TBenchBox>();
            // x is at most 799 and width at most 69, and y is at most 399 and height at most 49,
            // so every box fits inside the 900 × 500 face.
            box->SetObjectRect(TRect::FromSize((i * 37 + seed) % 800, (i * 53 + seed) % 400, 40 + i % 30, 30 + i % 20));
            // Multiplying by 2654435761 in unsigned arithmetic wraps modulo 2^32 and scatters the
            // colours; the mask keeps 24 bits.
            box->Color = int32_t((i * 2654435761u + seed) & 0xFFFFFF);
            list.push_back(box.get());
            owned.push_back(std::move(box));
        }
        return list;
    }
};

const Sample& sample()
{
    // Built on the first call and kept for the whole run, so every benchmark reads the same file.
    static const Sample s;
    return s;
}

void Open(benchmark::State& state)
{
    for (auto _ : state) {
        TLabelData doc;
        doc.LoadFromFile(sample().file);
        benchmark::DoNotOptimize(doc.SheetCount());
    }
}
BENCHMARK(Open)->Unit(benchmark::kMillisecond);

// This is the bound for Open: loading the file into a temporary storage, which opening has to do
// before it reads anything.
void OpenBoundCopyAside(benchmark::State& state)
{
    for (auto _ : state) {
        TTemporaryStorage root;
        root.LoadFromFile(sample().file);
        benchmark::DoNotOptimize(&root);
    }
}
BENCHMARK(OpenBoundCopyAside)->Unit(benchmark::kMillisecond);

void SelectEverySheet(benchmark::State& state)
{
    TLabelData doc;
    doc.LoadFromFile(sample().file);
    for (auto _ : state) {
        for (int sheet = 0; sheet < kSheets; ++sheet)
            doc.SelectSheet((doc.CurrentSheet() + 1) % kSheets);
    }
    // kIsIterationInvariantRate multiplies the count by the iterations and divides by time, which
    // reports sheets selected per second.
    state.counters["sheets/s"] = benchmark::Counter(double(kSheets), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(SelectEverySheet)->Unit(benchmark::kMillisecond);

void LoadEveryFace(benchmark::State& state)
{
    TLabelData doc;
    doc.LoadFromFile(sample().file);
    for (auto _ : state) {
        for (int sheet = 0; sheet < kSheets; ++sheet) {
            doc.SelectSheet(sheet);
            for (int face = 0; face < kFaces; ++face) {
                std::vector<std::unique_ptr<TDrawObject>> list;
                doc.LoadFaceObjects(face, list);
                benchmark::DoNotOptimize(list.data());
            }
        }
    }
    // Each iteration loads 4 × 10 × 50 = 2000 objects.
    state.counters["objects/s"] = benchmark::Counter(double(kSheets * kFaces * kObjects),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(LoadEveryFace)->Unit(benchmark::kMillisecond);

// Reads the raw bytes of every face stream straight from the file, sheet by sheet, so the index is
// sheet * 10 + face.
std::vector<QByteArray> faceStreams()
{
    std::vector<QByteArray> faces;
    TFileStorage root(sample().file, FileMode::fmOpenRead);
    for (int sheet = 0; sheet < kSheets; ++sheet)
        for (int face = 0; face < kFaces; ++face) {
            TDocStream s(&root, FileMode::fmOpenRead,
                         QStringLiteral("Sheets\\NameList%1\\NameList%2").arg(sheet).arg(face));
            faces.push_back(s.readAll());
        }
    return faces;
}

void LoadBoundInflateFaces(benchmark::State& state)
{
    TLabelData doc;
    doc.LoadFromFile(sample().file);
    for (auto _ : state) {
        // The same stream reads the document does, without making objects.
        for (int sheet = 0; sheet < kSheets; ++sheet) {
            for (int face = 0; face < kFaces; ++face) {
                // Reads through the loaded document's own root, so it opens the same streams that
                // LoadEveryFace reads.
                TDocStream s(&doc.Root(), FileMode::fmOpenRead,
                             QStringLiteral("Sheets\\NameList%1\\NameList%2").arg(sheet).arg(face));
                benchmark::DoNotOptimize(UZLIB::DecompressBytes(s.readAll()).size());
            }
        }
    }
}
BENCHMARK(LoadBoundInflateFaces)->Unit(benchmark::kMillisecond);

void SaveUnchanged(benchmark::State& state)
{
    TLabelData doc;
    doc.LoadFromFile(sample().file);
    const QString target = sample().dir.path() + QStringLiteral("/unchanged.vmd");
    // Nothing is edited between saves, so each save writes the same content over the same target.
    for (auto _ : state)
        doc.SaveToFile(target);
}
BENCHMARK(SaveUnchanged)->Unit(benchmark::kMillisecond);

void SaveBoundWriteOut(benchmark::State& state)
{
    TTemporaryStorage root;
    root.LoadFromFile(sample().file);
    const QString target = sample().dir.path() + QStringLiteral("/copy.vmd");
    for (auto _ : state)
        root.SaveToFile(target);
}
BENCHMARK(SaveBoundWriteOut)->Unit(benchmark::kMillisecond);

void SaveAfterOneEdit(benchmark::State& state)
{
    TLabelData doc;
    doc.LoadFromFile(sample().file);
    const QString target = sample().dir.path() + QStringLiteral("/edited.vmd");
    int n = 0;
    for (auto _ : state) {
        // Each iteration replaces one face with new boxes from seed n, cycling through faces 0 to
        // 9. The edit falls inside the timed loop, together with the save.
        doc.SaveFaceObjects(n % kFaces, Sample::objects(n));
        ++n;
        doc.SaveToFile(target);
    }
}
BENCHMARK(SaveAfterOneEdit)->Unit(benchmark::kMillisecond);

void SaveBoundCompressEveryFace(benchmark::State& state)
{
    std::vector<QByteArray> plain;
    // The faces are inflated once, before the loop, so only compressing the 40 faces is timed in
    // each iteration.
    for (const QByteArray& face : faceStreams())
        plain.push_back(UZLIB::DecompressBytes(face));
    for (auto _ : state)
        for (const QByteArray& face : plain)
            benchmark::DoNotOptimize(UZLIB::CompressBytes(face).size());
}
BENCHMARK(SaveBoundCompressEveryFace)->Unit(benchmark::kMillisecond);

}  // namespace
