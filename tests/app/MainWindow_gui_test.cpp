/*
 * Drives the main window end to end through its file, history, export, help, paper-backup,
 * drag-and-drop and geometry paths. Each test calls start() and then works through the window's
 * actions and menus. File dialogs are answered from the fileAnswers_ queue and recorded in
 * fileRequests_. Message boxes take their replies from answers_ and leave their text in messages_.
 * Checks run on the document, the window title, the recent-file and folder histories and the files
 * written into the test directory.
 */
#include "core/UHistoryList.h"
#include "document/UFaceExport.h"
#include "document/ULabelData.h"
#include "paper/UPaperInfo.h"
#include "paper/UPaperInfoV2.h"
#include "tests/app/AppFixture.h"
#include "tests/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <cmath>

namespace {

// Builds one queued reply to a file dialog: the chosen name plus the index of the filter picked in
// it, which export uses to choose format and scale.
TFileRequest answer(const QString& fileName, int filterIndex = 0)
{
    TFileRequest request;
    request.fileName = fileName;
    request.filterIndex = filterIndex;
    return request;
}

// The prompt shown when a modified document is about to be discarded, with the \r\n line break
// kept exactly as the message text carries it.
const QString kModified = QStringLiteral("データが修正されています\r\n保存しますか？");

}  // namespace

// No fixture state of its own; each test calls start() itself, so one test can set up a file
// before the window reads it.
class MainWindowTest : public AppTest {};

TEST_F(MainWindowTest, NewSaveAsAndReopen)
{
    start();
    EXPECT_EQ(main_->windowTitle(), QStringLiteral("Velmora - 新規作成"));
    main_->actNew->trigger();
    ASSERT_NE(main_->Document().PaperInfo(), nullptr);
    const QString paperName = main_->Document().PaperInfo()->PaperName;
    // With no default paper configured, a new document takes paper 0 of the paper list.
    EXPECT_EQ(paperName, data_->Papers()->Papers(0)->PaperName);  // no default paper set: the first
    EXPECT_FALSE(main_->Document().Modified());
    EXPECT_FALSE(main_->RecentMenu()->menuAction()->isEnabled());

    // Save of a new document asks for a name; the extension is added.
    main_->Document().SetSheetName(QStringLiteral("表"));
    // The answer carries no extension; the saved file must appear as label.vmd because the dialog
    // asks for default suffix vmd.
    fileAnswers_ = {answer(path(QStringLiteral("label")))};
    main_->actSave->trigger();
    ASSERT_EQ(fileRequests_.size(), 1);
    EXPECT_EQ(fileRequests_[0].kind, TFileRequest::Save);
    EXPECT_EQ(fileRequests_[0].defaultSuffix, QStringLiteral("vmd"));
    EXPECT_EQ(fileRequests_[0].filter, QStringLiteral("Velmoraデータ(*.vmd)|*.vmd|すべてのファイル(*.*)|*.*"));
    const QString saved = path(QStringLiteral("label.vmd"));
    ASSERT_TRUE(QFile::exists(saved));
    EXPECT_EQ(main_->FileName(), saved);
    EXPECT_FALSE(main_->Document().Modified());
    EXPECT_EQ(main_->windowTitle(), QStringLiteral("Velmora - label.vmd"));
    EXPECT_EQ(main_->RecentFiles().Items(), QStringList{saved});
    // The folder history records the folder of the saved file, here the test directory.
    EXPECT_EQ(main_->FolderHistory().Items(), QStringList{dir_.path()});
    EXPECT_TRUE(main_->RecentMenu()->menuAction()->isEnabled());

    main_->actNew->trigger();
    EXPECT_TRUE(main_->FileName().isEmpty());
    fileAnswers_ = {answer(saved)};
    main_->actOpen->trigger();
    EXPECT_EQ(fileRequests_.last().kind, TFileRequest::Open);
    // The open dialog starts in the first entry of the folder history, the folder just saved into.
    EXPECT_EQ(fileRequests_.last().directory, dir_.path());  // the folder history's first entry
    EXPECT_EQ(main_->FileName(), saved);
    EXPECT_EQ(main_->Document().PaperInfo()->PaperName, paperName);
    EXPECT_EQ(main_->Document().SheetName(), QStringLiteral("表"));
    EXPECT_FALSE(main_->Document().Modified());
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(QLatin1Char('\n')).toStdString();

    // Cancel in the save dialog leaves the document modified and unnamed.
    main_->actNew->trigger();
    main_->Document().SetSheetName(QStringLiteral("裏"));
    // No file answer is left in the queue, so the save dialog comes back as cancelled and nothing
    // is written.
    main_->actSaveAs->trigger();
    EXPECT_TRUE(main_->Document().Modified());
    EXPECT_TRUE(main_->FileName().isEmpty());
}

TEST_F(MainWindowTest, AModifiedDocumentAsksBeforeItIsDiscarded)
{
    start();
    main_->actNew->trigger();
    const QString target = path(QStringLiteral("kept.vmd"));
    // Each case pairs a reply to the discard prompt with whether a new document replaces the old
    // one and whether the old one is written to target first.
    struct Case {
        int answer;
        bool replaced;
        bool saved;
    };
    // Cancel keeps the old, still modified document; No drops it unsaved; Yes saves it to target
    // through the queued file answer and then replaces it. The file check for Yes works because
    // target does not exist before this last case.
    for (const Case& c : {Case{mrCancel, false, false}, Case{mrNo, true, false}, Case{mrYes, true, true}}) {
        SCOPED_TRACE(c.answer);
        // The sheet name differs per case so the document is modified again on every pass, even
        // after the previous pass replaced it.
        main_->Document().SetSheetName(QStringLiteral("変更 %1").arg(c.answer));
        TLabelData* before = &main_->Document();
        messages_.clear();
        answers_ = {c.answer};
        if (c.saved)
            fileAnswers_ = {answer(target)};
        main_->actNew->trigger();
        EXPECT_EQ(messages_, QStringList{kModified});
        // Replacement is detected by address: a new document object means the old one was
        // discarded.
        EXPECT_EQ(&main_->Document() != before, c.replaced);
        EXPECT_EQ(main_->Document().Modified(), !c.replaced);
        EXPECT_EQ(QFile::exists(target), c.saved);
    }

    // Closing with unsaved changes and Cancel keeps the window.
    main_->show();
    main_->Document().SetSheetName(QStringLiteral("閉じる前"));
    // Cancel at the prompt must make close() return false and leave the window shown; No then lets
    // it close without saving.
    answers_ = {mrCancel};
    EXPECT_FALSE(main_->close());
    EXPECT_TRUE(main_->isVisible());
    answers_ = {mrNo};
    EXPECT_TRUE(main_->close());
}

TEST_F(MainWindowTest, AFailedSaveKeepsTheDocumentModified)
{
    start();
    main_->actNew->trigger();
    main_->Document().SetSheetName(QStringLiteral("保存できない"));
    // The folder does not exist, so writing fails; the name, title and modified flag must stay as
    // they were before the save.
    fileAnswers_ = {answer(path(QStringLiteral("no/such/folder/x.vmd")))};
    main_->actSave->trigger();
    EXPECT_EQ(messages_, QStringList{QStringLiteral("データの保存に失敗しました")});
    EXPECT_TRUE(main_->Document().Modified());
    EXPECT_TRUE(main_->FileName().isEmpty());
    EXPECT_EQ(main_->windowTitle(), QStringLiteral("Velmora - 新規作成"));
}

TEST_F(MainWindowTest, ARecentFileThatWasDeletedLeavesTheList)
{
    start();
    main_->actNew->trigger();
    const QString kept = path(QStringLiteral("kept.vmd"));
    const QString gone = path(QStringLiteral("gone.vmd"));
    for (const QString& file : {kept, gone}) {
        fileAnswers_ = {answer(file)};
        main_->actSaveAs->trigger();
    }
    // Recent files are listed newest first, so gone, saved last, comes before kept.
    ASSERT_EQ(main_->RecentFiles().Items(), (QStringList{gone, kept}));
    main_->actNew->trigger();
    ASSERT_TRUE(QFile::remove(gone));

    // The menu entry is found by the full path held in its action data.
    QAction* entry = nullptr;
    for (QAction* action : main_->RecentMenu()->actions()) {
        if (action->data().toString() == gone)
            entry = action;
    }
    ASSERT_NE(entry, nullptr);
    // Opening a vanished recent file reports it missing, drops only that path from the list and
    // leaves the current new document unnamed.
    entry->trigger();
    EXPECT_EQ(messages_, QStringList{QStringLiteral("「Velmora」のファイルが見つかりません")});
    EXPECT_EQ(main_->RecentFiles().Items(), QStringList{kept});
    EXPECT_TRUE(main_->FileName().isEmpty());

    // The clear entry is first looked up by object name and then by its caption; a caption match
    // replaces the first result.
    QAction* clear = main_->RecentMenu()->findChild<QAction*>(QStringLiteral("actClearRecent"));
    for (QAction* action : main_->RecentMenu()->actions()) {
        if (action->text() == QStringLiteral("履歴の消去"))
            clear = action;
    }
    ASSERT_NE(clear, nullptr);
    clear->trigger();
    EXPECT_TRUE(main_->RecentFiles().IsEmpty());
    // With the list empty, the whole recent-files submenu is disabled.
    EXPECT_FALSE(main_->RecentMenu()->menuAction()->isEnabled());
}

TEST_F(MainWindowTest, ExportWritesTheCurrentFaceAtEachScale)
{
    start();
    main_->actNew->trigger();
    const auto paper = main_->Document().EffectivePaper();
    ASSERT_TRUE(paper);
    const TRect face = paper->GetFaceRect(0);
    // The six export entries: indices 0 to 2 write bitmaps, 3 to 5 write JPEGs, each at its own
    // scale.
    for (int entry = 0; entry < 6; ++entry) {
        SCOPED_TRACE(entry);
        fileAnswers_ = {answer(path(QStringLiteral("face%1").arg(entry)), entry)};
        main_->actExport->trigger();
        const TFileRequest& asked = fileRequests_.last();
        EXPECT_EQ(asked.filter, FaceExport::Filter());
        EXPECT_EQ(asked.defaultSuffix, QStringLiteral("bmp"));
        ASSERT_TRUE(asked.suffixForFilter);
        // suffixForFilter lets the dialog switch the extension when the user changes the filter.
        EXPECT_EQ(asked.suffixForFilter(entry), entry < 3 ? QStringLiteral("bmp") : QStringLiteral("jpg"));

        const QString file = path(QStringLiteral("face%1.%2").arg(entry).arg(entry < 3 ? "bmp" : "jpg"));
        const QImage image(file);
        ASSERT_FALSE(image.isNull()) << file.toStdString();
        const int scale = FaceExport::Entries()[entry].scale;
        // Pixel size is the face extent × 96 × scale / 25400, rounded up; for example, a width of
        // 120000 at scale 1 gives 453.54…, so 454 pixels.
        const QSize expected(int(std::ceil(face.Width() * 96.0 * scale / 25400.0)),
                             int(std::ceil(face.Height() * 96.0 * scale / 25400.0)));
        EXPECT_EQ(image.size(), expected);
        // The first bytes must be the standard BMP or JPEG signature, so the format follows the
        // filter and not only the extension.
        EXPECT_EQ(TestSupport::ReadFile(file).left(2), entry < 3 ? QByteArray("BM") : QByteArray("\xFF\xD8"));
    }
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainWindowTest, ADocumentThatCannotBeReadAtStartLeavesANewDocument)
{
    start();
    const QString damaged = path(QStringLiteral("damaged.vmd"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 copies of one byte make a file that exists but cannot be read as a document.
    file.write(QByteArray(4096, '\x5A'));
    file.close();

    main_->StartWithArguments({damaged});
    ASSERT_EQ(messages_.size(), 1);
    // A read failure is shown as a single unexpected-error message whose details follow the first
    // line.
    EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("予期しないエラーが発生しました\r\n"))) << messages_[0].toStdString();
    ASSERT_NE(main_->Document().PaperInfo(), nullptr);
    EXPECT_TRUE(main_->FileName().isEmpty());
    // Start-up still completes after the failure, with a fresh unnamed document in place.
    EXPECT_TRUE(data_->Started);

    // A name that is no file at all simply starts with a new document.
    messages_.clear();
    // A missing file is not an error at start: no message appears, and a new document is created
    // instead.
    main_->StartWithArguments({path(QStringLiteral("nothing-here.vmd"))});
    EXPECT_TRUE(messages_.isEmpty());
    EXPECT_NE(main_->Document().PaperInfo(), nullptr);
}

TEST_F(MainWindowTest, CommandsOfWindowsStillToComeAreDisabled)
{
    start();
    // These commands open windows the application does not provide yet, so each must stay disabled
    // while its shortcut and caption are still set.
    for (QAction* action : {main_->actStartMenu, main_->actTemplate, main_->actSelectPaper, main_->actAdjustCD,
                            main_->actPrinterSetup, main_->actPrint, main_->actUpdatePaper, main_->actSheet,
                            main_->actLayout})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_EQ(main_->actNew->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(main_->actPrint->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(main_->actExit->text(), QStringLiteral("Velmoraの終了(&X)"));
    EXPECT_EQ(main_->minimumSize(), QSize(340, 340));
}

// Receives the addresses the program asks the desktop to open.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

TEST_F(MainWindowTest, TheManualOpensFromTheHelpMenuAndEveryLinkLeadsToAFile)
{
    start();
    EXPECT_TRUE(main_->actHelp->isEnabled());
    TUrlCatcher catcher;
    // QDesktopServices calls the named slot for every file URL while this handler is set.
    // Unsetting it straight after the trigger keeps later tests from reaching the catcher.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    main_->actHelp->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    const QString index = TestSupport::BinaryDir() + QStringLiteral("/data/help/index.html");
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0], QUrl::fromLocalFile(index));

    // Every page and picture a page names is there, and every page is
    // reached from the contents.
    const QDir help(TestSupport::BinaryDir() + QStringLiteral("/data/help"));
    // Captures each href or src target up to a quote, colon or hash, so links with a scheme are
    // skipped and fragments are cut off.
    const QRegularExpression reference(QStringLiteral("(?:href|src)=\"([^\":#]+)"));
    QSet<QString> reached{QStringLiteral("index.html")};
    for (const QString& page : help.entryList({QStringLiteral("*.html")})) {
        const QString text = QString::fromUtf8(TestSupport::ReadFile(help.filePath(page)));
        for (auto m = reference.globalMatch(text); m.hasNext();) {
            const QString target = m.next().captured(1);
            // QFileInfo reports size 0 for a file that does not exist, so this one check covers
            // missing and empty targets.
            EXPECT_GT(QFileInfo(help.filePath(target)).size(), 0) << page.toStdString() << " -> " << target.toStdString();
            // Only links from index.html count as reached from the contents.
            if (page == QLatin1String("index.html"))
                reached.insert(target);
        }
    }
    for (const QString& page : help.entryList({QStringLiteral("*.html")}))
        EXPECT_TRUE(reached.contains(page)) << page.toStdString() << " is not in the contents";
    // The pictures are the program's own windows, taken when it was built.
    EXPECT_FALSE(QImage(help.filePath(QStringLiteral("images/main.png"))).isNull());
}

TEST_F(MainWindowTest, UserPaperBackupsAreWrittenAndReadBack)
{
    start();
    // A writable copy of the first paper under a new name is the user paper the backup must carry
    // out and bring back.
    auto mine = data_->Papers()->Papers(0)->Clone();
    mine->PaperName = QStringLiteral("控えの用紙");
    mine->ReadOnly = false;
    data_->Papers()->AddPaper(*mine);

    fileAnswers_ = {answer(path(QStringLiteral("backup")))};
    main_->actExportPaper->trigger();
    EXPECT_EQ(fileRequests_.last().title, QStringLiteral("ユーザー用紙情報の保存"));
    EXPECT_EQ(fileRequests_.last().filter,
              QStringLiteral("用紙情報のバックアップ(*.ppb)|*.ppb|すべてのファイル(*.*)|*.*"));
    ASSERT_TRUE(QFile::exists(path(QStringLiteral("backup.ppb"))));
    EXPECT_EQ(messages_.last(), QStringLiteral("ユーザー用紙情報を保存しました"));

    // Deleting it before the import proves that the import, not leftover state, brings it back.
    data_->Papers()->DeletePaper(data_->Papers()->IndexOfPaper(QStringLiteral("控えの用紙")));
    fileAnswers_ = {answer(path(QStringLiteral("backup.ppb")))};
    main_->actImportPaper->trigger();
    EXPECT_EQ(fileRequests_.last().title, QStringLiteral("ユーザー用紙情報の選択"));
    EXPECT_EQ(messages_.last(), QStringLiteral("ユーザー用紙情報を取り込みました"));
    EXPECT_GE(data_->Papers()->IndexOfPaper(QStringLiteral("控えの用紙")), 0);
}

TEST_F(MainWindowTest, DroppedDocumentsOpenAndOtherFilesAreRefused)
{
    start();
    main_->actNew->trigger();
    const QString saved = path(QStringLiteral("dropped.vmd"));
    fileAnswers_ = {answer(saved)};
    main_->actSaveAs->trigger();
    main_->actNew->trigger();

    const QString text = path(QStringLiteral("notes.txt"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a label");
    notes.close();
    // A document is recognised by its content, whatever its name.
    const QString renamed = path(QStringLiteral("renamed.dat"));
    // A copy of a valid document under a foreign extension must still open when dropped.
    ASSERT_TRUE(QFile::copy(saved, renamed));

    // The enter event must be accepted, or a real drag would never deliver the drop; the drop then
    // opens or refuses the file.
    auto drop = [this](const QString& file) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main_.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main_.get(), &dropped);
    };
    drop(renamed);
    EXPECT_EQ(main_->FileName(), renamed);
    EXPECT_TRUE(messages_.isEmpty());
    drop(text);
    // A file that is not a document is refused with a format message, and the document opened
    // before stays current.
    EXPECT_EQ(messages_, QStringList{QStringLiteral("指定された画像形式には対応していません。")});
    EXPECT_EQ(main_->FileName(), renamed);
}

TEST_F(MainWindowTest, TheWindowReopensWhereItWasClosed)
{
    start();
    // With no saved geometry the window opens at 800 by 600.
    EXPECT_EQ(main_->size(), QSize(800, 600));  // the first start
    main_->setGeometry(40, 50, 700, 500);
    ASSERT_TRUE(main_->close());
    // A new window built on the same data restores the geometry stored when the previous one
    // closed.
    main_ = std::make_unique<TfrmMain>(*data_);
    EXPECT_EQ(main_->geometry(), QRect(40, 50, 700, 500));
}

#include "MainWindow_gui_test.moc"
