// The album database at 2,000 albums of 15 tracks: opening it, inserting an
// album in front and rewriting one album. Each is read against a bound of
// the same run: opening against the container reading every album's bytes
// without decoding them, inserting against copying the whole file (what a
// rewrite of the database would cost at least), and rewriting one album
// against one durable small-file write.
#include "album/UAlbumInfo.h"
#include "core/AtomicFile.h"
#include "core/UDocFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// 2,000 albums of 15 tracks give 30,000 tracks, written once into the shared database.
constexpr int kAlbums = 2000;
constexpr int kTracks = 15;

// n makes titles distinct, and artists cycle through 97 names. A track's time has minutes 2 + t %
// 5 and zero-padded seconds t·7 % 60, so track index 9 gets "6:03".
std::unique_ptr<TAlbumInfo> makeAlbum(int n)
{
    auto owner = std::make_unique<TAlbumInfo>();
    TAlbumInfo& a = *owner;
    a.Title = QStringLiteral("アルバム %1").arg(n);
    a.Artist = QStringLiteral("アーティスト %1").arg(n % 97);
    for (int t = 0; t < kTracks; ++t) {
        TTrackInfo* track = a.Tracks().Add();
        track->Title = QStringLiteral("曲のタイトル %1-%2").arg(n).arg(t + 1);
        track->Artist = a.Artist;
        track->Time = QStringLiteral("%1:%2").arg(2 + t % 5).arg(t * 7 % 60, 2, 10, QLatin1Char('0'));
    }
    return owner;
}

// Built once in a temporary directory. The file in pristine is never changed by the benchmarks;
// copy() gives a fresh file under another name, removing any old one first because QFile::copy
// does not overwrite.
struct Database {
    QTemporaryDir dir;
    QString pristine;
    Database()
    {
        pristine = dir.filePath("Albums.dat");
        TAlbums db(pristine, false);
        for (int i = 0; i < kAlbums; ++i)
            db.Put(*makeAlbum(i), -1);
    }
    QString copy(const QString& name) const
    {
        const QString path = dir.filePath(name);
        QFile::remove(path);
        QFile::copy(pristine, path);
        return path;
    }
};

const Database& database()
{
    // A function-local static, so the database is built only when a benchmark first needs it and
    // then shared by all of them.
    static const Database db;
    return db;
}

void OpenDatabase(benchmark::State& state)
{
    const QString file = database().pristine;
    for (auto _ : state) {
        TAlbums db(file, true);
        benchmark::DoNotOptimize(db.Count());
    }
}
// The bound for this is OpenBoundReadEveryStream, which reads the raw bytes of every stream in the
// Albums storage and decodes nothing.
BENCHMARK(OpenDatabase)->Unit(benchmark::kMillisecond);

void OpenBoundReadEveryStream(benchmark::State& state)
{
    const QString file = database().pristine;
    for (auto _ : state) {
        TFileStorage root(file, FileMode::fmOpenRead);
        TDocStorage albums(&root, false, QStringLiteral("Albums"));
        QStringList names;
        albums.GetStreamNames(names);
        qint64 total = 0;
        for (const QString& name : names) {
            TDocStream s(&albums, FileMode::fmOpenRead, name);
            total += s.readAll().size();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(OpenBoundReadEveryStream)->Unit(benchmark::kMillisecond);

// Each iteration inserts into a fresh copy, because the insert changes the file. Copying, opening
// and closing are left out of the timing, so only Insert is measured.
void InsertAtZero(benchmark::State& state)
{
    const auto album = makeAlbum(-1);
    for (auto _ : state) {
        state.PauseTiming();
        const QString file = database().copy("insert.dat");
        auto db = std::make_unique<TAlbums>(file, false);
        state.ResumeTiming();
        db->Insert(*album, 0);
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(InsertAtZero)->Unit(benchmark::kMillisecond);

void InsertBoundCopyTheFile(benchmark::State& state)
{
    // The database's bytes are read once; each iteration then writes them whole to another file
    // through AtomicFile.
    const QByteArray bytes = [] {
        QFile f(database().pristine);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const QString target = database().dir.path() + "/copy.dat";
    for (auto _ : state)
        AtomicFile::WriteAll(target, bytes);
}
BENCHMARK(InsertBoundCopyTheFile)->Unit(benchmark::kMillisecond);

// The same copy is reused across iterations. The title changes every time, so each Put at album
// 1,000 (kAlbums / 2) writes different content.
void PutOne(benchmark::State& state)
{
    const QString file = database().copy("put.dat");
    TAlbums db(file, false);
    const auto owner = makeAlbum(1000);
    TAlbumInfo& album = *owner;
    int n = 0;
    for (auto _ : state) {
        album.Title = QStringLiteral("変更 %1").arg(n++);
        db.Put(album, kAlbums / 2);
    }
}
BENCHMARK(PutOne)->Unit(benchmark::kMillisecond);

void PutBoundOneDurableWrite(benchmark::State& state)
{
    // The bound writes one album's serialized stream durably, the least one rewritten album can
    // cost.
    const QByteArray bytes = WriteAlbumStream(*makeAlbum(1000));
    const QString target = database().dir.path() + "/one.bin";
    for (auto _ : state)
        AtomicFile::WriteAll(target, bytes);
}
BENCHMARK(PutBoundOneDurableWrite)->Unit(benchmark::kMillisecond);

}  // namespace
