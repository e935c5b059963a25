// Loading a document into a temporary file and saving it back, against a
// plain copy of the same file; and opening a large file to read one small
// stream. bench/compound_file.sh runs this and prints the ratios.

#include "core/UDocFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

// Passed to posix_spawnp so the cp child inherits this process's environment, including the PATH
// used to find cp.
extern char** environ;

namespace {

using namespace FileMode;

// Function-local static, created on first use, so every document and copy in a run shares one
// directory under the current directory. QTemporaryDir replaces XXXXXX with random characters and
// removes the directory and its contents at exit.
QTemporaryDir& workDir()
{
    static QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-cfb-XXXXXX"));
    return dir;
}

// Byte i is (i * 31 + seed * 17) >> 3, truncated to char. With seed 1, bytes 0 and 1 are 2 and 6.
// The content depends only on n and seed, so every run writes the same bytes.
QByteArray filler(qsizetype n, int seed)
{
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char((i * 31 + seed * 17) >> 3);
    return b;
}

// 1,000 streams in 10 storages, a third of them under 4096 bytes, 64 MB in all.
const QString& document64()
{
    // The lambda runs on the first call only, so writing the file happens before the timed loops
    // that call this ahead of starting.
    static const QString path = [] {
        const QString p = workDir().filePath(QStringLiteral("doc64.vmd"));
        TFileStorage file(p, fmCreate);
        const qint64 total = 64LL * 1024 * 1024;
        const int bigCount = 667;
        qint64 smallBytes = 0;
        for (int i = 0; i < 1000; ++i) {
            const bool small = i % 3 == 0;
            // Small sizes run from 500 to 3999 bytes, which keeps them under 4096: i = 3 gives 500
            // + 111 = 611.
            const qsizetype size = small ? 500 + (i * 37) % 3500 : 0;
            smallBytes += size;
            if (!small)
                continue;
            TDocStream s(&file, fmCreate, QStringLiteral("Sheet%1\\Small%2").arg(i % 10).arg(i));
            const QByteArray b = filler(size, i);
            s.Write(b.constData(), int32_t(b.size()));
        }
        // The big streams share whatever the small ones leave of the 64 MB total, split over
        // bigCount.
        const qsizetype bigSize = qsizetype((total - smallBytes) / bigCount);
        for (int i = 0, made = 0; i < 1000; ++i) {
            if (i % 3 == 0)
                continue;
            TDocStream s(&file, fmCreate, QStringLiteral("Sheet%1\\Face%2").arg(i % 10).arg(i));
            const QByteArray b = filler(bigSize, i);
            s.Write(b.constData(), int32_t(b.size()));
            ++made;
        }
        file.Commit();
        return p;
    }();
    return path;
}

const QString& document100()
{
    static const QString path = [] {
        const QString p = workDir().filePath(QStringLiteral("doc100.vmd"));
        TFileStorage file(p, fmCreate);
        const QByteArray mb = filler(1024 * 1024, 1);
        for (int i = 0; i < 100; ++i) {
            TDocStream s(&file, fmCreate, QStringLiteral("Images\\Image%1").arg(i));
            s.Write(mb.constData(), int32_t(mb.size()));
        }
        TDocStream info(&file, fmCreate, QStringLiteral("Info"));
        info.Write("info", 4);
        file.Commit();
        return p;
    }();
    return path;
}

// Waiting for the child makes each call cost the whole copy. Aborting on a failed spawn stops the
// run instead of timing a copy that never happened.
void runCp(const QString& from, const QString& to)
{
    const QByteArray a = from.toLocal8Bit(), b = to.toLocal8Bit();
    char* argv[] = {const_cast<char*>("cp"), const_cast<char*>(a.constData()), const_cast<char*>(b.constData()), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0)
        std::abort();
    int status = 0;
    waitpid(pid, &status, 0);
}

void BM_LoadAndSave64MB(benchmark::State& state)
{
    const QString src = document64();
    const QString dst = workDir().filePath(QStringLiteral("saved.vmd"));
    // Each iteration builds a fresh storage, loads the whole source into it and saves it over the
    // same destination.
    for (auto _ : state) {
        TTemporaryStorage doc;
        doc.LoadFromFile(src);
        doc.SaveToFile(dst);
    }
}
// Real time keeps the figure comparable with the cp benchmark, whose work runs outside this
// process.
BENCHMARK(BM_LoadAndSave64MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Cp64MB(benchmark::State& state)
{
    const QString src = document64();
    const QString dst = workDir().filePath(QStringLiteral("copied.vmd"));
    for (auto _ : state)
        runCp(src, dst);
}
// Real time is the measure that counts here, because cp runs in a child process whose CPU time
// this process's CPU clock does not include.
BENCHMARK(BM_Cp64MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenListRead100MB(benchmark::State& state)
{
    const QString src = document100();
    for (auto _ : state) {
        // Opens the 100 MB file, lists the storages and the Images streams, and reads only the
        // 4-byte Info stream; none of the image streams is read.
        TFileStorage file(src, fmOpenRead);
        QStringList names;
        file.GetStorageNames(names);
        TDocStorage images(&file, false, QStringLiteral("Images"));
        images.GetStreamNames(names);
        TDocStream info(&file, fmOpenRead, QStringLiteral("Info"));
        char buf[4];
        // DoNotOptimize keeps the read and the name count from being optimised away.
        benchmark::DoNotOptimize(info.Read(buf, 4));
        benchmark::DoNotOptimize(names.size());
    }
}
BENCHMARK(BM_OpenListRead100MB)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
