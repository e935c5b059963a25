/*
 * GUI tests for the album CSV export and import windows, the CSV progress window and music-folder
 * selection. Each test sets widget states and calls window methods directly. File dialogs are
 * replaced by OnFileRequest callbacks or the folder hook. The Albums fixture builds a temporary
 * database of two albums with three tracks each. Tests check widget text, enabled states and the
 * written file or database, and leave screenshots in the build's output folder.
 */
#include "album/UAlbumInfo.h"
#include "album/windows/FCSVExport.h"
#include "album/windows/FCSVImport.h"
#include "album/windows/FCSVProgress.h"
#include "album/windows/FSelectDir.h"
#include "app/Screenshot.h"
#include "core/CodePage.h"
#include "tests/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Albums {
    QTemporaryDir dir;
    // Declared after dir, so the folder exists when the database is built and is removed only
    // after the database is destroyed.
    TAlbums db{dir.filePath("Albums.dat"), false};
    Albums()
    {
        for (int a = 0; a < 2; ++a) {
            TAlbumInfo album;
            album.Title = a == 0 ? QStringLiteral("夜明けのライブ, 1999") : QStringLiteral("二枚目");
            album.Artist = QStringLiteral("バンド");
            for (int t = 0; t < 3; ++t) {
                TTrackInfo* track = album.Tracks().Add();
                track->Title = QStringLiteral("曲 %1").arg(t + 1);
                track->Time = QStringLiteral("3:%1").arg(10 + t);
                track->Artist = album.Artist;
            }
            db.Put(album, -1);
        }
    }
};

QString shot(const char* name)
{
    return TestSupport::OutputDir("album") + "/" + name;
}

}  // namespace

TEST(CSVExportWindow, MovingAFieldKeepsItsCheckAndTheFileIsWritten)
{
    Albums a;
    // Album index 1 is shown as "2/2": the one-based position over the total.
    TfrmCSVExport window(a.db, 1);
    EXPECT_EQ(window.lblAlbum->text(), "2/2");
    EXPECT_FALSE(window.btnOK->isEnabled());  // no file yet

    // Time off, then moved to the top: still off, and the order follows.
    window.lstFields->item(2)->setCheckState(Qt::Unchecked);
    // Row 2 is Time. Two Up clicks move it to row 0, where Up is disabled.
    window.lstFields->setCurrentRow(2);
    window.btnUp->click();
    window.btnUp->click();
    EXPECT_EQ(window.lstFields->item(0)->text(), "時間");
    EXPECT_EQ(window.lstFields->item(0)->checkState(), Qt::Unchecked);
    const AlbumCSV::TExportOptions options = window.Options();
    EXPECT_FALSE(options.enabled[AlbumCSV::fTime]);
    EXPECT_EQ(options.order[0], AlbumCSV::fTime);
    EXPECT_FALSE(window.btnUp->isEnabled());

    window.cbHeader->setChecked(true);
    // The header holds only checked fields, in list order. Time is unchecked, so the header starts
    // with No.
    EXPECT_EQ(window.memPreview->toPlainText().split('\n').first(), "No.,タイトル,アーティスト,アルバム");
    window.cbAllAlbums->setChecked(true);
    EXPECT_FALSE(window.sbAlbum->isEnabled());
    window.cbAllAlbums->setChecked(false);

    const QString file = a.dir.filePath("out.csv");
    // Stands in for the save dialog: the callback fills in the file name, and returning true
    // accepts it.
    window.OnFileRequest = [&](TFileRequest& request) {
        EXPECT_EQ(request.title, "CSV出力先ファイルの選択");
        EXPECT_EQ(request.kind, TFileRequest::Save);
        request.fileName = file;
        return true;
    };
    window.Browse();
    EXPECT_EQ(window.edFileName->text(), file);
    EXPECT_TRUE(window.btnOK->isEnabled());
    Screenshot::Write(window, shot("csv_export.png"));

    ASSERT_TRUE(window.RunExport());
    // The expected bytes are, in the code page with CRLF line ends: the header, a line with the
    // album's title and artist, then one line per track with an empty album column.
    EXPECT_EQ(TestSupport::ReadFile(file),
              CodePage::fromUnicode("No.,タイトル,アーティスト,アルバム\r\nアルバム,二枚目,バンド,\r\n"
                                    "1,曲 1,バンド,\r\n2,曲 2,バンド,\r\n3,曲 3,バンド,\r\n"));

    // The choices outlive the window; the order starts afresh.
    TfrmCSVExport again(a.db, 0);
    EXPECT_EQ(again.edFileName->text(), file);
    EXPECT_TRUE(again.cbHeader->isChecked());
    EXPECT_EQ(again.lstFields->item(0)->text(), "No.");
    EXPECT_EQ(again.lstFields->item(2)->checkState(), Qt::Unchecked);
    again.lstFields->item(2)->setCheckState(Qt::Checked);
    again.cbHeader->setChecked(false);
}

TEST(CSVImportWindow, ColumnsAreAssociatedOnceAndTheFileIsImported)
{
    Albums a;
    const QString file = a.dir.filePath("in.csv");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Three lines: an album line with the artist in column 4, a track whose quoted title contains
    // a comma, and a short two-column track line.
    f.write(CodePage::fromUnicode("アルバム,朝の歌,,歌手\r\n1,\"Hello, World\",4:01,歌手\r\n2,夜\r\n"));
    f.close();

    TfrmCSVImport window(a.db);
    window.OnFileRequest = [&](TFileRequest& request) {
        EXPECT_EQ(request.title, "入力元CSVファイルの選択");
        request.fileName = file;
        return true;
    };
    // The window asks for the file as soon as it is on screen.
    window.show();
    // The file is requested after show, so events are processed, up to 100 times, until the lines
    // have been read.
    for (int i = 0; i < 100 && window.Lines().isEmpty(); ++i)
        QApplication::processEvents();
    ASSERT_EQ(window.Lines().size(), 3);
    EXPECT_EQ(window.lblLine->text(), "1/3");
    EXPECT_FALSE(window.btnOK->isEnabled());
    window.sbLine->setValue(1);
    // The quoted field keeps its comma in the column caption.
    EXPECT_EQ(window.lstColumns->item(1)->text(), "項目2：Hello, World");

    auto associate = [&](int column, int field) {
        window.lstColumns->setCurrentRow(column);
        window.lstFields->setCurrentRow(field);
        window.Associate();
    };
    associate(0, AlbumCSV::fNo);
    associate(1, AlbumCSV::fTitle);
    // Column 1 is already bound to Title, so Artist stays free until it is bound to column 3.
    associate(1, AlbumCSV::fArtist);  // taken already: nothing
    associate(3, AlbumCSV::fArtist);
    associate(2, AlbumCSV::fTime);
    // Fields read "field：column", with nothing after the colon when unbound. Bound columns are
    // shown bold.
    EXPECT_EQ(window.lstFields->item(AlbumCSV::fTitle)->text(), "タイトル：項目2");
    EXPECT_EQ(window.lstFields->item(AlbumCSV::fAlbum)->text(), "アルバム：");
    EXPECT_TRUE(window.lstColumns->item(3)->font().bold());
    window.lstFields->setCurrentRow(AlbumCSV::fTime);
    window.Dissociate();
    EXPECT_FALSE(window.lstColumns->item(2)->font().bold());
    associate(2, AlbumCSV::fTime);
    EXPECT_TRUE(window.btnOK->isEnabled());
    Screenshot::Write(window, shot("csv_import.png"));

    ASSERT_TRUE(window.RunImport());
    // The three lines make one album: its title and artist come from the album line, and the two
    // following lines become tracks. The short line has no artist column, so that track's artist
    // stays empty.
    EXPECT_EQ(window.Imported(), 1);
    ASSERT_EQ(a.db.Count(), 3);
    const TAlbumInfo& album = a.db.Items(2);
    EXPECT_EQ(album.Title, "朝の歌");
    EXPECT_EQ(album.Artist, "歌手");
    ASSERT_EQ(album.TrackCount(), 2);
    EXPECT_EQ(album.Tracks().At(0)->Title, "Hello, World");
    EXPECT_EQ(album.Tracks().At(0)->Time, "4:01");
    EXPECT_EQ(album.Tracks().At(1)->Artist, "");
}

TEST(CSVImportWindow, CancellingTheFileClosesTheWindow)
{
    Albums a;
    TfrmCSVImport window(a.db);
    window.OnFileRequest = [](TFileRequest&) { return false; };
    // Declining the file request ends the dialog as Rejected, and the database keeps its two
    // albums.
    EXPECT_EQ(window.exec(), QDialog::Rejected);
    EXPECT_EQ(a.db.Count(), 2);
}

TEST(CSVProgressWindow, RunsTheWorkAsSoonAsItIsShownAndTellsTheOutcome)
{
    bool pictured = false;
    TfrmCSVProgress export_(TfrmCSVProgress::Export, [&](const AlbumCSV::TProgress& tell) {
        for (int i = 1; i <= 4; ++i) {
            // Reports 4 of 8 steps. The screenshot at step 3 shows the window is already up while
            // the work runs, and the bar ends at the last reported value, 4.
            tell(i, 8);
            if (i == 3) {
                QWidget* window = QApplication::activeModalWidget();
                ASSERT_NE(window, nullptr);
                Screenshot::Write(*window, shot("csv_progress.png"));
                pictured = true;
            }
        }
    });
    EXPECT_TRUE(export_.Execute());
    EXPECT_TRUE(pictured);
    EXPECT_EQ(export_.windowTitle(), "CSVファイルへのエクスポート");
    EXPECT_EQ(export_.Bar()->value(), 4);

    // A thrown Exception makes Execute return false instead of passing the exception on.
    TfrmCSVProgress import(TfrmCSVProgress::Import, [](const AlbumCSV::TProgress&) { throw Exception("broken"); });
    EXPECT_FALSE(import.Execute());
    EXPECT_EQ(import.windowTitle(), "CSVファイルからのインポート");
}

TEST(SelectMusicFolder, ListsTheFilesOfTheChosenFolder)
{
    QTemporaryDir dir;
    QFile(dir.filePath("a.mp3")).open(QIODevice::WriteOnly);
    QDir().mkpath(dir.filePath("sub"));
    QStringList list;
    QString folder;
    SetSelectMusicFolderHook([&](QString& chosen) {
        chosen = dir.path();
        return true;
    });
    ASSERT_TRUE(SelectMusicFolder(list, folder, nullptr));
    EXPECT_EQ(folder, QDir::cleanPath(dir.path()));
    // Only the plain file is listed, by bare name. The subfolder is left out, and the folder comes
    // back cleaned.
    EXPECT_EQ(list, QStringList{"a.mp3"});
    SetSelectMusicFolderHook([](QString&) { return false; });
    EXPECT_FALSE(SelectMusicFolder(list, folder, nullptr));
    // Clears the hook so later code uses the normal folder choice.
    SetSelectMusicFolderHook(nullptr);
}
