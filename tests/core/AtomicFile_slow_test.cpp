// A save killed at any moment leaves the document as it was or as it was
// being saved, and nothing else in its folder.
#include "core/AtomicFile.h"
#include "core/cfb/CompoundFile.h"
#include "document/ULabelData.h"
#include "tests/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// A document whose sheet is named `sheet`, padded with a large stream so a
// save takes long enough to be caught half-way.
void writeDocument(const QString& file, const QString& sheet, qsizetype padding)
{
    {
        TLabelData doc;
        doc.SetSheetName(sheet);
        doc.SaveToFile(file);
    }
    const cfb::Storage root = cfb::CompoundFile::Open(file, cfb::OpenAccess::ReadWrite);
    QByteArray bytes(padding, '\0');
    quint32 x = 12345;
    for (char& c : bytes) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    root.createStream(QStringLiteral("Padding")).write(0, bytes.constData(), bytes.size());
    cfb::CompoundFile::Commit(root);
}

QString sheetOf(const QString& file)
{
    TLabelData doc;
    doc.LoadFromFile(file);
    return doc.SheetName();
}

}  // namespace

TEST(AtomicFileKilled, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewDocumentAndNothingElse)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.vmd"));
    const QString target = dir.filePath(QStringLiteral("target.vmd"));
    writeDocument(source, QStringLiteral("new"), 24 << 20);
    writeDocument(target, QStringLiteral("old"), 1 << 20);
    const QString cli = TestSupport::BinaryDir() + QStringLiteral("/velmora-cli");

    // How long one whole save takes here, to spread the kills over it.
    QElapsedTimer timer;
    timer.start();
    const QString scratch = dir.filePath(QStringLiteral("scratch.vmd"));
    ASSERT_EQ(TestSupport::Run(cli, {QStringLiteral("resave"), source, scratch}), 0);
    const qint64 whole = std::max<qint64>(timer.elapsed(), 20);
    ASSERT_TRUE(QFile::remove(scratch));

    int sawOld = 0, sawNew = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        QProcess save;
        save.start(cli, {QStringLiteral("resave"), source, target});
        ASSERT_TRUE(save.waitForStarted());
        QThread::msleep(QRandomGenerator::global()->bounded(quint32(whole + whole / 5)));
        ::kill(pid_t(save.processId()), SIGKILL);
        save.waitForFinished();
        const QString sheet = sheetOf(target);
        EXPECT_TRUE(sheet == QStringLiteral("old") || sheet == QStringLiteral("new")) << sheet.toStdString();
        (sheet == QStringLiteral("new") ? sawNew : sawOld)++;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).join(u' ').toStdString(),
                  "source.vmd target.vmd");
        if (sheet == QStringLiteral("new"))
            writeDocument(target, QStringLiteral("old"), 1 << 20);
    }
    // Both outcomes happened, so the kills did land during saves.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}
