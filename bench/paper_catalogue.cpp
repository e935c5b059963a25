// The application catalogue at the size of a full product catalogue: 2,000
// papers with their maker records, plus a user catalogue merged in, then 100
// random look-ups by name. The bound printed beside it is reading the same
// file's bytes once.
#include "paper/UPaperInfoV2.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <random>

namespace {

// Writes two catalogues into a temporary directory: a system one of 2,000 read-only papers with
// extra records, and a user one of 50 free papers.
struct Files {
    QTemporaryDir dir;
    QString system, user;
    Files()
    {
        system = dir.path() + "/system.ppr";
        user = dir.path() + "/user.ppr";
        {
            TPapersV2 papers(system, false);
            papers.AttachStandardStores();
            for (int i = 0; i < 2000; ++i) {
                TMatrixPaperInfo p;
                p.PaperName = QStringLiteral("Paper %1").arg(i);
                // Groups, makers and purposes cycle, so paper 57 is in Group 17, Maker 7, Use 1.
                p.GroupName = QStringLiteral("Group %1").arg(i % 40);
                p.ReadOnly = true;
                p.SetPortraitSize(2100, 2970);
                p.FaceWidth = p.FaceHeight = 1170;
                p.FaceCountX = 1;
                p.FaceCountY = 2;
                p.FaceShape = TFaceShape::fsDoughnut;
                papers.AddPaper(p);
                TExPaperInfo ex;
                ex.PaperName = p.PaperName;
                ex.Company = QStringLiteral("Maker %1").arg(i % 25);
                ex.Purpose = QStringLiteral("Use %1").arg(i % 7);
                // The extra record is keyed by the paper's name, the same key the benchmark looks
                // it up by.
                papers.StoreExtraInfo(PaperStores::ExtraInfos, ex);
            }
        }
        TPapersV2 mine(user, false);
        mine.AttachStandardStores();
        for (int i = 0; i < 50; ++i) {
            TFreePaperInfo p;
            // Mine names never clash with the system's Paper names.
            p.PaperName = QStringLiteral("Mine %1").arg(i);
            p.SetPortraitSize(1000, 1000);
            p.Faces.Add()->Bounds = TRect(0, 0, 100, 100);
            mine.AddPaper(p);
        }
    }
};

Files& files()
{
    static Files f;
    return f;
}

void OpenWithUserMergeAnd100Lookups(benchmark::State& state)
{
    // Seeded outside the loop: each iteration draws new names, but every run draws the same
    // sequence. All draws lie within Paper 0 to Paper 1999, names that were all written to the
    // system file.
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> pick(0, 1999);
    for (auto _ : state) {
        auto catalogue = OpenApplicationCatalogue(files().system, files().user);
        for (int i = 0; i < 100; ++i) {
            const QString name = QStringLiteral("Paper %1").arg(pick(rng));
            benchmark::DoNotOptimize(catalogue->IndexOfPaper(name));
            benchmark::DoNotOptimize(catalogue->GetExtraInfo(PaperStores::ExtraInfos, name));
        }
    }
}
BENCHMARK(OpenWithUserMergeAnd100Lookups)->Unit(benchmark::kMillisecond);

void BoundReadTheFileOnce(benchmark::State& state)
{
    for (auto _ : state) {
        // Opens and reads the whole system file each iteration, with no parsing.
        QFile f(files().system);
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.readAll().size());
    }
}
BENCHMARK(BoundReadTheFileOnce)->Unit(benchmark::kMillisecond);

}  // namespace
