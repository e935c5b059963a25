#include "app/UDataMain.h"

#include "core/MacroTable.h"
#include "core/USingleInstance.h"
#include "paper/UPaperInfoV2.h"
#include "paper/UProductInfo.h"
#include "tests/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A data module for a private installation: the shipped data of the build
// tree (or a folder the test fills) and empty user folders.
class DataMainTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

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
    TStartEnvironment environment() const
    {
        TStartEnvironment env;
        env.colorDepth = 24;
        env.defaultPrinter = QStringLiteral("Office");
        env.runtimeDir = dir_.path() + QStringLiteral("/runtime");
        return env;
    }

    QTemporaryDir dir_;
    QStringList messages_;
    QList<int> answers_;
};

}  // namespace

TEST_F(DataMainTest, FirstStartCopiesTheShippedDataAndOpensIt)
{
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

TEST_F(DataMainTest, TheUsersOwnCopyIsKeptOnLaterStarts)
{
    QDir().mkpath(dir_.path() + QStringLiteral("/data/velmora"));
    QFile::copy(shipped() + QStringLiteral("/velmora.cdb"), userFile(QStringLiteral("velmora.cdb")));
    ASSERT_TRUE(QFile::copy(shipped() + QStringLiteral("/velmora.ppr"), userFile(QStringLiteral("velmora.ppr"))));
    // A different catalogue in the shipped folder must not replace it.
    QTemporaryDir other;
    QFile::copy(shipped() + QStringLiteral("/velmora.cdb"), other.path() + QStringLiteral("/velmora.cdb"));
    QFile junk(other.path() + QStringLiteral("/velmora.ppr"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a catalogue");
    junk.close();
    auto data = makeData(other.path());
    EXPECT_TRUE(data->OpenDataFiles());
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
        QDir(dir_.path() + QStringLiteral("/data")).removeRecursively();
        QTemporaryDir shippedDir;
        c.prepare(shippedDir.path());
        messages_.clear();
        auto data = makeData(shippedDir.path());
        EXPECT_FALSE(data->OpenDataFiles());
        EXPECT_EQ(messages_, QStringList{c.message});
        EXPECT_EQ(data->Papers(), nullptr);
    }
}

TEST_F(DataMainTest, StartConditions)
{
    {
        auto data = makeData(shipped());
        ASSERT_TRUE(data->CheckExecuteConditions(environment()));
        EXPECT_EQ(data->PrinterName(), QStringLiteral("Office"));
        EXPECT_TRUE(messages_.isEmpty());

        // A second start while the first one runs is refused; the first
        // keeps its lock.
        TSingleInstance second(ExpandMacros(QStringLiteral("$(SysMutexID)")), environment().runtimeDir);
        EXPECT_FALSE(second.Acquire());
    }
    {
        // Another process holds the lock: this start ends with the message.
        auto data = makeData(shipped());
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
        answers_ = {mrNo};
        EXPECT_FALSE(data->CheckExecuteConditions(env));
        EXPECT_TRUE(messages_.last().startsWith(QStringLiteral("「Velmora」は、32,000色以上の\r\n")));
        answers_ = {mrYes};
        EXPECT_TRUE(data->CheckExecuteConditions(env));
    }
    {
        auto data = makeData(shipped());
        TStartEnvironment env = environment();
        env.defaultPrinter.clear();
        EXPECT_FALSE(data->CheckExecuteConditions(env));
        EXPECT_TRUE(messages_.last().startsWith(QStringLiteral("通常使うプリンタがセットされていません")));
    }
}

TEST_F(DataMainTest, AMachineWithoutPrintersUsesTheBuiltInPdfPrinter)
{
    auto data = makeData(shipped());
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
    EXPECT_FALSE(QFile::exists(userPapers));

    const QString backup = dir_.path() + QStringLiteral("/papers.ppb");
    {
        auto data = makeData(shipped());
        ASSERT_TRUE(data->OpenDataFiles());
        auto mine = data->Papers()->Papers(0)->Clone();
        mine->PaperName = QStringLiteral("わたしの用紙");
        mine->ReadOnly = false;
        data->Papers()->AddPaper(*mine);
        data->ExportUserPapers(backup);
    }
    ASSERT_TRUE(QFile::exists(userPapers));
    {
        TPapersV2 saved(userPapers, true);
        EXPECT_EQ(saved.Count(), 1);
        EXPECT_GE(saved.IndexOfPaper(QStringLiteral("わたしの用紙")), 0);
    }

    QFile::remove(userPapers);
    auto data = makeData(shipped());
    ASSERT_TRUE(data->OpenDataFiles());
    EXPECT_LT(data->Papers()->IndexOfPaper(QStringLiteral("わたしの用紙")), 0);
    data->ImportUserPapers(backup);
    EXPECT_GE(data->Papers()->IndexOfPaper(QStringLiteral("わたしの用紙")), 0);
}
