// Writing and reading a face of 1,000 objects with about 25 stored
// properties each, against memcpy of the same bytes in the same run: the
// reader's goal is to stay within 20 times the copy. BuildFaceFloor builds
// the same tree without reading anything, which is as fast as any reader of
// these objects can be; its own ratio to the copy says how far the goal is
// reachable with them.
#include "core/CodePage.h"
#include "core/ComponentStream.h"
#include "core/PersistentTypes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

// Stored by name through the list given in the Enum entry below.
enum class TAlign { taLeft, taCenter, taRight };

// One object with fields of most stored kinds: integers, booleans, an enum, colours, a set,
// floats, strings, a font and a string list.
class TBenchObject : public TComponent {
    VELMORA_PERSISTENT(TBenchObject)
public:
    int Left = 0, Top = 0, Width = 0, Height = 0, Angle = 0;
    bool Visible = true, Locked = false, Shadow = false;
    TAlign Align = TAlign::taLeft;
    int Color = 0xFFFFFF, BorderColor = 0, BorderWidth = 0, Style = 0;
    double Opacity = 0, Ratio = 0, Created = 0;
    QString Caption, Hint, Group;
    TFont Font;
    TStringList Lines;
};

// Each entry ties a stored property name to a member. Angle and Visible declare defaults equal to
// their initializers.
VELMORA_PROPERTIES(TBenchObject, TComponent)
{
    d.Integer("Left", &TBenchObject::Left);
    d.Integer("Top", &TBenchObject::Top);
    d.Integer("Width", &TBenchObject::Width);
    d.Integer("Height", &TBenchObject::Height);
    d.Integer("Angle", &TBenchObject::Angle).Default(0);
    d.Bool("Visible", &TBenchObject::Visible).Default(true);
    d.Bool("Locked", &TBenchObject::Locked);
    d.Bool("Shadow", &TBenchObject::Shadow);
    // The names are given in the enum's order, one per value.
    d.Enum("Align", &TBenchObject::Align, {"taLeft", "taCenter", "taRight"});
    d.Color("Color", &TBenchObject::Color);
    d.Color("BorderColor", &TBenchObject::BorderColor);
    d.Integer("BorderWidth", &TBenchObject::BorderWidth);
    // Style is a bit set named by these four names; the value 1 that makeFace and BuildFaceFloor
    // use sets only the first one.
    d.Set("Style", &TBenchObject::Style, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    d.Float("Opacity", &TBenchObject::Opacity);
    d.Float("Ratio", &TBenchObject::Ratio);
    d.Float("Created", &TBenchObject::Created);
    d.String("Caption", &TBenchObject::Caption);
    d.String("Hint", &TBenchObject::Hint);
    d.String("Group", &TBenchObject::Group);
    d.Object("Font", &TBenchObject::Font);
    d.Object("Lines", &TBenchObject::Lines);
}

class TBenchFace : public TComponent {
    VELMORA_PERSISTENT(TBenchFace)
public:
    std::vector<TComponent*> Objects;
};

VELMORA_PROPERTIES(TBenchFace, TComponent)
{
    // Writing walks Objects in order, and reading appends each child back through AdoptChild, so
    // the order is kept across a round trip.
    d.Children([](const TBenchFace& f, const TChildProc& proc) {
        for (TComponent* c : f.Objects)
            proc(c);
    });
    d.AdoptChild([](TBenchFace& f, TComponent& c) { f.Objects.push_back(&c); });
}

constexpr int kObjects = 1000;

// Both classes are registered before anything is read. InsertComponent takes the object and
// returns it; it is also pushed into Objects, the list the face's children are written from.
// Values vary with i, so the objects differ from one another.
std::unique_ptr<TBenchFace> makeFace()
{
    RegisterClass(TBenchFace::StaticClass());
    RegisterClass(TBenchObject::StaticClass());
    auto face = std::make_unique<TBenchFace>();
    for (int i = 0; i < kObjects; ++i) {
        auto* o = static_cast<TBenchObject*>(face->InsertComponent(std::make_unique<TBenchObject>()));
        o->SetName(QStringLiteral("Object%1").arg(i));
        o->SetTag(i);
        o->Left = i * 3;
        o->Top = 1200 - i;
        o->Width = 400 + i % 50;
        o->Height = 150;
        o->Angle = i % 360;
        o->Locked = i % 2;
        o->Align = TAlign::taCenter;
        o->Color = 0x0000FF;
        o->BorderColor = 0x123456 + i;
        o->BorderWidth = 5;
        o->Style = 1;
        o->Opacity = 0.5 + i / 10000.0;
        o->Ratio = 1.0 / (i + 1);
        o->Created = 45000.25;
        o->Caption = QStringLiteral("タイトル %1 夏の思い出").arg(i);
        o->Hint = QStringLiteral("Track %1").arg(i);
        o->Group = QStringLiteral("Album");
        o->Font.SetCharset(SHIFTJIS_CHARSET);
        o->Font.SetHeight(-40 - i % 10);
        o->Font.SetStyle(fsBold);
        o->Lines.SetLines({QStringLiteral("一行目"), QStringLiteral("second line")});
        face->Objects.push_back(o);
    }
    return face;
}

void WriteFace(benchmark::State& state)
{
    const auto face = makeFace();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray out = WriteComponentRes(QStringLiteral("LABELDATA"), *face);
        bytes = out.size();
        benchmark::DoNotOptimize(out.constData());
    }
    // Throughput uses the size of the last output; every iteration writes the same face.
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(WriteFace)->Unit(benchmark::kMillisecond);

// One memcpy of the stream, timed over many so that it is measurable.
double secondsToCopy(const QByteArray& stream, std::vector<char>& copy)
{
    // One copy is too short to time, so the average of 100 is returned; ClobberMemory keeps the
    // copies from being optimised away.
    constexpr int kCopies = 100;
    const auto c0 = std::chrono::steady_clock::now();
    for (int r = 0; r < kCopies; ++r) {
        std::memcpy(copy.data(), stream.constData(), copy.size());
        benchmark::ClobberMemory();
    }
    const auto c1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(c1 - c0).count() / kCopies;
}

// Only ReadComponentRes is timed by hand. The memcpy bound and freeing the tree run while timing
// is paused, and times_memcpy is total read time over total copy time, so a read of 20 ms against
// a 0.5 ms copy gives 40.
void ReadFace(benchmark::State& state)
{
    const QByteArray stream = WriteComponentRes(QStringLiteral("LABELDATA"), *makeFace());
    std::vector<char> copy(size_t(stream.size()));
    double readSeconds = 0;
    double copySeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::unique_ptr<TComponent> face = ReadComponentRes(stream, nullptr);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(face.get());
        // The bound, outside the timed part.
        state.PauseTiming();
        readSeconds += std::chrono::duration<double>(t1 - t0).count();
        copySeconds += secondsToCopy(stream, copy);
        face.reset();  // freeing is not reading
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["bytes"] = double(stream.size());
    state.counters["times_memcpy"] = copySeconds > 0 ? readSeconds / copySeconds : 0;
}
BENCHMARK(ReadFace)->Unit(benchmark::kMillisecond);

// What the tree alone costs, without any parsing: the same 1,000 objects
// created, their text decoded from the same code page bytes and assigned,
// their numbers stored, then handed to the face. No reader can go below this,
// so it tells how much of the reading time is the object model's own.
void BuildFaceFloor(benchmark::State& state)
{
    // The stream is written only to size the memcpy bound. All text is encoded before the loop, so
    // the timed part decodes it but never encodes.
    const QByteArray stream = WriteComponentRes(QStringLiteral("LABELDATA"), *makeFace());
    struct Texts {
        QByteArray name, caption, hint, group, font, line1, line2;
    };
    std::vector<Texts> texts(kObjects);
    for (int i = 0; i < kObjects; ++i)
        texts[size_t(i)] = {QStringLiteral("Object%1").arg(i).toLatin1(),
                            CodePage::fromUnicode(QStringLiteral("タイトル %1 夏の思い出").arg(i)),
                            QStringLiteral("Track %1").arg(i).toLatin1(), "Album",
                            CodePage::fromUnicode(QStringLiteral("ＭＳ Ｐゴシック")),
                            CodePage::fromUnicode(QStringLiteral("一行目")), "second line"};
    std::vector<char> copy(size_t(stream.size()));
    double buildSeconds = 0;
    double copySeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto face = std::make_unique<TBenchFace>();
        // The tree is built with constants and i in place of read values; Angle is left at its
        // default.
        for (int i = 0; i < kObjects; ++i) {
            const Texts& t = texts[size_t(i)];
            auto* o = static_cast<TBenchObject*>(face->InsertComponent(std::make_unique<TBenchObject>()));
            o->SetName(QString::fromLatin1(t.name));
            o->SetTag(i);
            o->Left = i;
            o->Top = i;
            o->Width = i;
            o->Height = i;
            o->Locked = true;
            o->Align = TAlign::taCenter;
            o->Color = 0xFF;
            o->BorderColor = i;
            o->BorderWidth = 5;
            o->Style = 1;
            o->Opacity = 0.5;
            o->Ratio = 0.25;
            o->Created = 45000.25;
            o->Caption = CodePage::toUnicode(t.caption);
            o->Hint = QString::fromLatin1(t.hint);
            o->Group = QString::fromLatin1(t.group);
            o->Font.SetCharset(SHIFTJIS_CHARSET);
            o->Font.SetHeight(-40);
            o->Font.SetStyle(fsBold);
            o->Font.SetName(CodePage::toUnicode(t.font));
            o->Lines.SetLines({CodePage::toUnicode(t.line1), QString::fromLatin1(t.line2)});
            face->Objects.push_back(o);
        }
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(face.get());
        state.PauseTiming();
        buildSeconds += std::chrono::duration<double>(t1 - t0).count();
        copySeconds += secondsToCopy(stream, copy);
        face.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    state.SetItemsProcessed(state.iterations() * kObjects);
    // The same ratio as ReadFace's counter, for building alone, so comparing the two shows how
    // much of reading is parsing.
    state.counters["times_memcpy"] = copySeconds > 0 ? buildSeconds / copySeconds : 0;
}
BENCHMARK(BuildFaceFloor)->Unit(benchmark::kMillisecond);

}  // namespace
