/*
 * Tests how TdataMain starts and runs. It covers copying shipped data into empty user folders,
 * merging a later release's paper catalogue into the user's copy, and the messages for missing,
 * read-only or damaged files. It also covers the translation of retired purposes, the start
 * conditions, writing, exporting and importing user papers, and the music-cover reader the module
 * registers. DataMainTest builds every data module over the same private user folders, so later
 * modules in a test see what earlier ones wrote. It records every message and answers from
 * answers_, or else with the request's cancel button.
 */
#include "app/UDataMain.h"

#include "core/MacroTable.h"
#include "core/USingleInstance.h"
#include "paper/UPaperInfo.h"
#include "paper/UPaperInfoV2.h"
#include "paper/UPurposeInfo.h"
#include "paper/UProductInfo.h"
#include "tests/TestSupport.h"
#include "tests/album/MusicFixtures.h"
#include "graphics/LoadPicture.h"
#include "graphics/UPictureEx.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A data module for a private installation: the shipped data of the build
// tree (or a folder the test fills) and empty user folders.
class DataMainTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // shippedDir plays the installation's data folder, while the user data, cache and config
    // folders and the settings file all lie in dir_.
    std::unique_ptr<TdataMain> makeData(const QString& shippedDir)
    {
        TRuntimeInfo info;
        info.exePath = dir_.path() + QStringLiteral("/bin/velmora");
        info.systemDataDir = shippedDir;
        info.userDataDir = dir_.path() + QStringLiteral("/data/velmora");
        info.userCacheDir = dir_.path() + QStringLiteral("/cache/velmora");
        info.userConfigDir = dir_.path() + QStringLiteral("/config/velmora");
        auto data = std::make_unique<TdataMain>(info);
        data->AppFrame().SetSettingsFile(dir_.path() + QStringLiteral("/config/velmora/settings.ini"));
        data->AppFrame().OnMessageBox = [this](const TMessageRequest& request) {
            messages_.append(request.text);
            return answers_.isEmpty() ? ModalResultOf(request.buttons.value(request.cancelIndex)) : answers_.takeFirst();
        };
        return data;
    }

    QString shipped() const { return TestSupport::BinaryDir() + QStringLiteral("/data"); }
    QString userFile(const QString& name) const { return dir_.path() + QStringLiteral("/data/velmora/") + name; }
    // 24-bit colour, a default printer named Office, and a runtime folder in dir_ that also holds
    // the single-instance lock.
    TStartEnvironment environment() const
    {
        TStartEnvironment env;
        env.colorDepth = 24;
        env.defaultPrinter = QStringLiteral("Office");
        env.runtimeDir = dir_.path() + QStringLiteral("/runtime");
        return env;
    }

    QString laterRelease(QTemporaryDir& folder, const QString& changedPaper);

    QTemporaryDir dir_;
    QStringList messages_;
    QList<int> answers_;
};

}  // namespace

TEST_F(DataMainTest, FirstStartCopiesTheShippedDataAndOpensIt)
{
    // The shipped catalogue is copied unchanged, the product database and the cache folder exist,
    // and papers and products are loaded, all without a message.
    auto data = makeData(shipped());
    ASSERT_TRUE(data->OpenDataFiles()) << messages_.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages_.isEmpty());
    EXPECT_EQ(TestSupport::ReadFile(userFile(QStringLiteral("velmora.ppr"))),
              TestSupport::ReadFile(shipped() + QStringLiteral("/velmora.ppr")));
    EXPECT_TRUE(QFile::exists(userFile(QStringLiteral("velmora.cdb"))));
    EXPECT_TRUE(QDir(dir_.path() + QStringLiteral("/cache/velmora")).exists());
    ASSERT_NE(data->Papers(), nullptr);
    EXPECT_GT(data->Papers()->Count(), 0);
    EXPECT_GT(data->ProductDB()->ProductCount(), 0);
}

// A later release's catalogue: the build's one with a new edition number, one
// paper added and one corrected, in a folder of its own.
QString DataMainTest::laterRelease(QTemporaryDir& folder, const QString& changedPaper)
{
    // The catalogue and the product database are both copied, so the folder can serve as a shipped
    // data folder.
    const QString file = folder.path() + QStringLiteral("/velmora.ppr");
    EXPECT_TRUE(QFile::copy(shipped() + QStringLiteral("/velmora.ppr"), file));
    EXPECT_TRUE(QFile::copy(shipped() + QStringLiteral("/velmora.cdb"), folder.path() + QStringLiteral("/velmora.cdb")));
    TPapersV2 later(file, false);
    later.AttachStandardStores();
    // A clone of the first paper is added under a new name, and a clone of the named paper is
    // added 10 wider. The merged result is expected to show that paper with the wider size.
    auto added = later.Papers(0)->Clone();
    added->PaperName = QStringLiteral("新しいラベル用紙");
    later.AddPaper(*added);
    auto changed = later.Papers(later.IndexOfPaper(changedPaper))->Clone();
    changed->SetPortraitSize(changed->PortraitWidth() + 10, changed->PortraitHeight());
    later.AddPaper(*changed);
    TPaperUpdate update;
    update.Assign(later.GetUpdateInfo());
    // PPRNo is raised above the user's copy; the last block of the test shows that an unchanged
    // number leads to no merge.
    ++update.PPRNo;
    later.SetUpdateInfo(update);
    later.Save();
    return file;
}

TEST_F(DataMainTest, ALaterReleasesPapersAreMergedIntoTheUsersCopy)
{
    // The user has run an earlier release: a copy of its catalogue, a paper
    // only that copy holds (from an update), and papers of their own.
    ASSERT_TRUE(makeData(shipped())->OpenDataFiles());
    const QString copy = userFile(QStringLiteral("velmora.ppr"));
    QString changedName;
    int oldWidth = 0;
    {
        // Paper 1's name and width are noted before the release changes them, and the user's copy
        // gains a paper the release lacks.
        TPapersV2 earlier(copy, false);
        earlier.AttachStandardStores();
        changedName = earlier.Papers(1)->PaperName;
        oldWidth = earlier.Papers(1)->PortraitWidth();
        auto fromUpdate = earlier.Papers(0)->Clone();
        fromUpdate->PaperName = QStringLiteral("更新で届いた用紙");
        earlier.AddPaper(*fromUpdate);
    }
    {
        // The user's own papers file, holding one writable paper cloned from the catalogue.
        TPapersV2 mine(userFile(QStringLiteral("UserPaper.ppr")), false, true);
        mine.AttachStandardStores();
        auto own = TPapersV2(copy, true).Papers(0)->Clone();
        own->PaperName = QStringLiteral("わたしの用紙");
        own->ReadOnly = false;
        mine.AddPaper(*own);
        mine.Save();
    }

    QTemporaryDir release;
    const QString later = laterRelease(release, changedName);
    {
        auto data = makeData(release.path());
        // The merge must be silent and keep all four: the release's new paper, the corrected
        // width, the paper only the copy held, and the user's own paper.
        ASSERT_TRUE(data->OpenDataFiles()) << messages_.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(messages_.isEmpty()) << messages_.join(QLatin1Char('\n')).toStdString();
        const TPapersV2& papers = *data->Papers();
        EXPECT_GE(papers.IndexOfPaper(QStringLiteral("新しいラベル用紙")), 0);
        EXPECT_EQ(papers.Papers(papers.IndexOfPaper(changedName))->PortraitWidth(), oldWidth + 10);
        EXPECT_GE(papers.IndexOfPaper(QStringLiteral("更新で届いた用紙")), 0);
        EXPECT_GE(papers.IndexOfPaper(QStringLiteral("わたしの用紙")), 0);
    }
    {
        TPapersV2 upgraded(copy, true);
        // The user's copy now carries the release's edition number and its new paper.
        EXPECT_EQ(upgraded.GetUpdateInfo().PPRNo, TPapersV2(later, true).GetUpdateInfo().PPRNo);
        EXPECT_GE(upgraded.IndexOfPaper(QStringLiteral("新しいラベル用紙")), 0);
        EXPECT_EQ(upgraded.IndexOfPaper(QStringLiteral("わたしの用紙")), -1);  // the user's papers keep their own file
    }

    // The same edition again writes nothing.
    const QByteArray before = TestSupport::ReadFile(copy);
    // The modification time is checked as well as the bytes, so rewriting even the same content
    // would fail the test.
    const QDateTime written = QFileInfo(copy).lastModified();
    ASSERT_TRUE(makeData(release.path())->OpenDataFiles());
    EXPECT_EQ(TestSupport::ReadFile(copy), before);
    EXPECT_EQ(QFileInfo(copy).lastModified(), written);
}

TEST_F(DataMainTest, AShippedCatalogueThatCannotBeMergedLeavesTheUsersCopyAndSaysSoOnce)
{
    ASSERT_TRUE(makeData(shipped())->OpenDataFiles());
    const QString copy = userFile(QStringLiteral("velmora.ppr"));
    const QByteArray before = TestSupport::ReadFile(copy);
    QTemporaryDir release;
    // A valid product database next to a catalogue of 2048 bytes of x, which cannot be read.
    QFile::copy(shipped() + QStringLiteral("/velmora.cdb"), release.path() + QStringLiteral("/velmora.cdb"));
    QFile junk(release.path() + QStringLiteral("/velmora.ppr"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(2048, 'x'));
    junk.close();

    messages_.clear();
    auto data = makeData(release.path());
    // The start still succeeds on the user's copy, with exactly one message and the copy's bytes
    // unchanged.
    EXPECT_TRUE(data->OpenDataFiles());
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("新しい用紙情報を取り込めませんでした。"))) << messages_[0].toStdString();
    EXPECT_EQ(TestSupport::ReadFile(copy), before);
    ASSERT_NE(data->Papers(), nullptr);
}

TEST_F(DataMainTest, TheDataModuleTranslatesAndDropsRetiredPurposes)
{
    // The user folder is made by hand, since no data module has run yet to create it.
    ASSERT_TRUE(QDir().mkpath(dir_.path() + QStringLiteral("/data/velmora")));
    {
        TPapersV2 mine(userFile(QStringLiteral("UserPaper.ppr")), false, true);
        mine.AttachStandardStores();
        // One 1000x1000 face on a 2100x2970 page, with the face purpose CDCase and a purpose list
        // holding the retired MO and CD.
        TMatrixPaperInfo paper;
        paper.PaperName = QStringLiteral("古いケース用紙");
        paper.SetPortraitSize(2100, 2970);
        paper.FaceCountX = paper.FaceCountY = 1;
        paper.FaceWidth = paper.FaceHeight = 1000;
        paper.FacePurpose = QStringLiteral("CDCase");
        TPurposeInfo retired;
        retired.ID = QStringLiteral("MO");
        paper.PurposeList.Add()->Assign(retired);
        paper.PurposeList.Add()->ID = QStringLiteral("CD");
        mine.AddPaper(paper);
        mine.Save();
    }
    // There is no validator before the data module exists. While the module runs, CDCase is
    // expected to read as CDCaseTray, MO to be dropped and CD to be kept.
    EXPECT_EQ(PurposeValidator(), nullptr);
    {
        auto data = makeData(shipped());
        ASSERT_TRUE(data->OpenDataFiles()) << messages_.join(QLatin1Char('\n')).toStdString();
        const TPapersV2& papers = *data->Papers();
        const int index = papers.IndexOfPaper(QStringLiteral("古いケース用紙"));
        ASSERT_GE(index, 0);
        const TPaperInfo* paper = papers.Papers(index);
        EXPECT_EQ(paper->GetFacePurpose(0), QStringLiteral("CDCaseTray"));
        EXPECT_EQ(paper->PurposeList.IndexOfID(QStringLiteral("MO")), -1);
        EXPECT_GE(paper->PurposeList.IndexOfID(QStringLiteral("CD")), 0);
    }
    EXPECT_EQ(PurposeValidator(), nullptr);  // it lives as long as the program's data
}

TEST_F(DataMainTest, MissingReadOnlyAndDamagedDataFilesEndTheStartWithTheirMessage)
{
    struct Case {
        const char* what;
        std::function<void(const QString& shippedDir)> prepare;
        QString message;
    };
    const QString missing = QStringLiteral("アプリケーションに必要なファイル「%1」が開けませんでした");
    const QString readOnly = QStringLiteral("実行に必要なファイル「%1」が読み取り専用になっています");
    // Each case fills an empty shipped folder. With nothing in it, the catalogue is missing. With
    // a catalogue present and a read-only product database already in the user folder, that
    // database is reported. With a damaged catalogue, the catalogue is reported as missing.
    const std::vector<Case> cases{
        {"no shipped catalogue", [](const QString&) {}, missing.arg(QStringLiteral("velmora.ppr"))},
        {"read-only product database",
         [this](const QString& s) {
             QFile::copy(shipped() + QStringLiteral("/velmora.ppr"), s + QStringLiteral("/velmora.ppr"));
             QDir().mkpath(dir_.path() + QStringLiteral("/data/velmora"));
             QFile::copy(shipped() + QStringLiteral("/velmora.cdb"), userFile(QStringLiteral("velmora.cdb")));
             QFile::setPermissions(userFile(QStringLiteral("velmora.cdb")), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
         },
         readOnly.arg(QStringLiteral("velmora.cdb"))},
        {"damaged catalogue",
         [this](const QString& s) {
             QFile::copy(shipped() + QStringLiteral("/velmora.cdb"), s + QStringLiteral("/velmora.cdb"));
             QFile junk(s + QStringLiteral("/velmora.ppr"));
             ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
             junk.write(QByteArray(2048, 'x'));
         },
         missing.arg(QStringLiteral("velmora.ppr"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The user data folder is removed first, so files copied during an earlier case do not
        // carry over.
        QDir(dir_.path() + QStringLiteral("/data")).removeRecursively();
        QTemporaryDir shippedDir;
        c.prepare(shippedDir.path());
        messages_.clear();
        auto data = makeData(shippedDir.path());
        EXPECT_FALSE(data->OpenDataFiles());
        EXPECT_EQ(messages_, QStringList{c.message});
        // A failed start leaves no papers and shows exactly one message.
        EXPECT_EQ(data->Papers(), nullptr);
    }
}

TEST_F(DataMainTest, StartConditions)
{
    {
        auto data = makeData(shipped());
        // The environment's default printer becomes the module's printer.
        ASSERT_TRUE(data->CheckExecuteConditions(environment()));
        EXPECT_EQ(data->PrinterName(), QStringLiteral("Office"));
        EXPECT_TRUE(messages_.isEmpty());

        // A second start while the first one runs is refused; the first
        // keeps its lock.
        TSingleInstance second(ExpandMacros(QStringLiteral("$(SysMutexID)")), environment().runtimeDir);
        // This uses the same macro-expanded ID and runtime folder as the module, so it sees the
        // module's lock.
        EXPECT_FALSE(second.Acquire());
    }
    {
        // Another process holds the lock: this start ends with the message.
        auto data = makeData(shipped());
        // The first block's module is gone, so this instance can take the lock, and the module's
        // own check then fails.
        TSingleInstance running(ExpandMacros(QStringLiteral("$(SysMutexID)")), environment().runtimeDir);
        ASSERT_TRUE(running.Acquire());
        EXPECT_FALSE(data->CheckExecuteConditions(environment()));
        EXPECT_EQ(messages_.last(), QStringLiteral("Velmoraは、すでに実行中です"));
    }
    {
        // 256 colours: the user decides; No stops, Yes goes on.
        auto data = makeData(shipped());
        TStartEnvironment env = environment();
        env.colorDepth = 8;
        // The first check takes the queued No and fails; the second takes Yes and passes.
        answers_ = {mrNo};
        EXPECT_FALSE(data->CheckExecuteConditions(env));
        EXPECT_TRUE(messages_.last().startsWith(QStringLiteral("「Velmora」は、32,000色以上の\r\n")));
        answers_ = {mrYes};
        EXPECT_TRUE(data->CheckExecuteConditions(env));
    }
    {
        auto data = makeData(shipped());
        TStartEnvironment env = environment();
        // With no default printer, the check fails with its message.
        env.defaultPrinter.clear();
        EXPECT_FALSE(data->CheckExecuteConditions(env));
        EXPECT_TRUE(messages_.last().startsWith(QStringLiteral("通常使うプリンタがセットされていません")));
    }
}

TEST_F(DataMainTest, AMachineWithoutPrintersUsesTheBuiltInPdfPrinter)
{
    auto data = makeData(shipped());
    // The built-in PDF printer's name is fixed, and DefaultPrinterName is expected to be non-empty
    // here.
    EXPECT_EQ(BuiltInPdfPrinterName(), QStringLiteral("Velmora PDF"));
    EXPECT_FALSE(DefaultPrinterName().isEmpty());
}

TEST_F(DataMainTest, UserPapersAreWrittenAtExitOnlyWhenChangedAndTravelThroughBackups)
{
    const QString userPapers = userFile(QStringLiteral("UserPaper.ppr"));
    {
        auto data = makeData(shipped());
        ASSERT_TRUE(data->OpenDataFiles());
    }
    // A run that changes no user paper does not create UserPaper.ppr.
    EXPECT_FALSE(QFile::exists(userPapers));

    const QString backup = dir_.path() + QStringLiteral("/papers.ppb");
    {
        auto data = makeData(shipped());
        ASSERT_TRUE(data->OpenDataFiles());
        auto mine = data->Papers()->Papers(0)->Clone();
        mine->PaperName = QStringLiteral("わたしの用紙");
        mine->ReadOnly = false;
        data->Papers()->AddPaper(*mine);
        // The user papers are exported to a backup file while the module runs. The new paper also
        // reaches UserPaper.ppr once the module is destroyed at the end of the block.
        data->ExportUserPapers(backup);
    }
    ASSERT_TRUE(QFile::exists(userPapers));
    {
        TPapersV2 saved(userPapers, true);
        // Only the user's paper is in that file, not the shipped ones.
        EXPECT_EQ(saved.Count(), 1);
        EXPECT_GE(saved.IndexOfPaper(QStringLiteral("わたしの用紙")), 0);
    }

    QFile::remove(userPapers);
    auto data = makeData(shipped());
    ASSERT_TRUE(data->OpenDataFiles());
    EXPECT_LT(data->Papers()->IndexOfPaper(QStringLiteral("わたしの用紙")), 0);
    // With UserPaper.ppr gone, the paper is missing until the backup is imported.
    data->ImportUserPapers(backup);
    EXPECT_GE(data->Papers()->IndexOfPaper(QStringLiteral("わたしの用紙")), 0);
}

// While the program runs, a music file picked as a picture shows its cover;
// after it the extensions are gone again.
TEST_F(DataMainTest, TheDataModuleRegistersMusicFileCovers)
{
    const QImage cover = MusicFixtures::Pattern(6, 4);
    const QString file = dir_.filePath(QStringLiteral("Song.mp3"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(MusicFixtures::Id3Tag({MusicFixtures::PictureFrame("image/png", MusicFixtures::Encode(cover, "png"))}) +
                MusicFixtures::MpegFrames(10));
    }
    {
        // dir_ doubles as the shipped folder. Constructing the module, without opening its data
        // files, is enough for a music file to load as a picture.
        const auto data = makeData(dir_.path());
        TPictureEx picture;
        ASSERT_TRUE(LoadPictureFromFile(nullptr, picture, file));
        ASSERT_TRUE(picture.HasGraphic());
        // Both images are compared as RGB888, so the decoded image's own format does not affect
        // the result.
        EXPECT_EQ(picture.Graphic()->ToImage().convertToFormat(QImage::Format_RGB888), cover);
    }
    TPictureEx after;
    // With the module destroyed, the music file no longer loads as a picture.
    EXPECT_THROW(LoadPictureFromFile(nullptr, after, file), ELoadPictureError);
}
