/*
 * Drives the albums and tags verbs of the command-line program on files made in a temporary
 * folder. The album test imports a CSV list, a folder of tagged MP3 files, an M3U playlist and two
 * loose MP3 files into one database. It reads the database back with list, show and export, and
 * finally through TAlbums directly. The other tests check exit code 2 for misuse and 1 for
 * failure, and that tags prints what the tag reader finds and writes out the cover picture.
 */
#include "album/UAlbumInfo.h"
#include "core/CodePage.h"
#include "tests/TestSupport.h"
#include "tests/album/MusicFixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace MusicFixtures;

namespace {

QString cli()
{
    return TestSupport::BinaryDir() + QStringLiteral("/velmora-cli");
}

// Missing parent folders are created first. A failed open fails the test, but the ASSERT returns
// only from this helper.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An MP3 file made of an ID3 tag with title, artist and album frames followed by 120 MPEG frames;
// show and tags report this length as 0:03.
QByteArray song(const QByteArray& title, const QByteArray& artist, const QByteArray& album)
{
    return Id3Tag({TextFrame("TIT2", title), TextFrame("TPE1", artist), TextFrame("TALB", album)}) + MpegFrames(120);
}

}  // namespace

TEST(VerbAlbums, ImportsEveryKindOfSourceAndExportsCsv)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("db/Albums.dat");
    // The first CSV line is the album row, with its title in column 2 and artist in column 4, and
    // the next line is a track. The file is written in the program's code page, not UTF-8.
    write(dir.filePath("list.csv"), CodePage::fromUnicode("アルバム,朝の歌,,歌手\r\n1,\"Hello, World\",4:01,歌手\r\n"));
    write(dir.filePath("folder/2 Second.mp3"), song("2 Second", "Band", "Folder Album"));
    write(dir.filePath("folder/10 Last.mp3"), song("10 Last", "Band", "Folder Album"));
    write(dir.filePath("list.m3u"), "#EXTINF:225,Song\r\nsomewhere.mp3\r\n");
    write(dir.filePath("loose/a.mp3"), song("Loose A", "Solo", "Loose"));
    write(dir.filePath("loose/b.mp3"), song("Loose B", "Solo", "Loose"));

    QByteArray out;
    QByteArray err;
    // One import call takes all five sources. list shows four albums because the two loose files
    // share the album "Loose".
    ASSERT_EQ(TestSupport::Run(cli(), {"albums", "--db", db, "import", dir.filePath("list.csv"), dir.filePath("folder"),
                                       dir.filePath("list.m3u"), dir.filePath("loose/a.mp3"), dir.filePath("loose/b.mp3")},
                               &out, &err),
              0)
        << err.toStdString();

    ASSERT_EQ(TestSupport::Run(cli(), {"albums", "--db", db, "list"}, &out, &err), 0) << err.toStdString();
    // Each line holds the album's number, identifier, title, artist and track count. The playlist
    // album has no title or artist and a single track from its one EXTINF entry.
    EXPECT_EQ(QString::fromUtf8(out), "1\t$00000001\t朝の歌\t歌手\t1\n"
                                      "2\t$00000002\tFolder Album\tBand\t2\n"
                                      "3\t$00000003\t\t\t1\n"
                                      "4\t$00000004\tLoose\tSolo\t2\n");
    ASSERT_EQ(TestSupport::Run(cli(), {"albums", "--db", db, "show", "2"}, &out, &err), 0);
    // The folder's tracks are ordered "2 Second" before "10 Last", numerically rather than as
    // text.
    EXPECT_EQ(QString::fromUtf8(out), "タイトル\tFolder Album\nアーティスト\tBand\n"
                                      "1\t2 Second\t0:03\tBand\tFolder Album\n2\t10 Last\t0:03\tBand\tFolder Album\n");

    const QString csv = dir.filePath("out.csv");
    ASSERT_EQ(TestSupport::Run(cli(), {"albums", "--db", db, "export", csv, "--album", "1", "--fields", "title,no",
                                       "--header", "--album-line"},
                               &out, &err),
              0)
        << err.toStdString();
    // --album-line puts the album row first, with its title in the title column and the row's
    // first CSV field in the No. column. "Hello, World" is quoted because it contains a comma.
    EXPECT_EQ(TestSupport::ReadFile(csv), CodePage::fromUnicode("タイトル,No.\r\n朝の歌,アルバム\r\n\"Hello, World\",1\r\n"));

    // Columns other than the standard ones.
    write(dir.filePath("swapped.csv"), "Title One,1\r\n");
    // --columns maps title to column 1 and number to column 2, the reverse of the standard layout;
    // this import adds a fifth album.
    ASSERT_EQ(TestSupport::Run(cli(), {"albums", "--db", db, "import", dir.filePath("swapped.csv"), "--columns",
                                       "title=1,no=2"},
                               &out, &err),
              0);
    TAlbums check(db, true);
    ASSERT_EQ(check.Count(), 5);
    // Items(4) is the fifth album, counting from 0.
    EXPECT_EQ(check.Items(4).Tracks().At(0)->Title, "Title One");
}

TEST(VerbAlbums, UsageMistakesAndFailures)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("Albums.dat");
    write(dir.filePath("bad.m3u"), "#EXTM3U\r\n");
    struct Case {
        const char* name;
        QStringList args;
        int code;
    };
    // Command-line mistakes exit with 2. Inputs that are empty or can't be found (an empty
    // playlist, a missing file, an album number past the end, a missing database) exit with 1.
    // Every case writes something to standard error.
    const Case cases[] = {
        {"no command", {"albums", "--db", db}, 2},
        {"unknown command", {"albums", "--db", db, "merge"}, 2},
        {"unknown field", {"albums", "--db", db, "import", "x.csv", "--columns", "year=3"}, 2},
        {"empty playlist", {"albums", "--db", db, "import", dir.filePath("bad.m3u")}, 1},
        {"missing file", {"albums", "--db", db, "import", dir.filePath("none.csv")}, 1},
        {"album past the end", {"albums", "--db", db, "show", "9"}, 1},
        {"export without a file", {"albums", "--db", db, "export"}, 2},
        {"database that is not there", {"albums", "--db", dir.filePath("other.dat"), "list"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray err;
        EXPECT_EQ(TestSupport::Run(cli(), c.args, nullptr, &err), c.code) << err.toStdString();
        EXPECT_FALSE(err.isEmpty());
    }
}

TEST(VerbTags, PrintsWhatTheReaderGetsAndWritesTheCover)
{
    QTemporaryDir dir;
    const QImage cover = Pattern(8, 6);
    write(dir.filePath("a.mp3"), Id3Tag({TextFrame("TIT2", CodePage::fromUnicode("夜明け")),
                                         PictureFrame("image/png", Encode(cover, "png"))}) +
                                     MpegFrames(120));
    write(dir.filePath("junk.mp3"), "not music");
    QByteArray out;
    QByteArray err;
    const QString png = dir.filePath("cover.png");
    ASSERT_EQ(TestSupport::Run(cli(), {"tags", dir.filePath("a.mp3"), "--cover", png}, &out, &err), 0)
        << err.toStdString();
    const QString text = QString::fromUtf8(out);
    EXPECT_TRUE(text.contains("  title\t夜明け\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("  length\t3 s (0:03)\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("  picture\tPNG ")) << text.toStdString();
    // The written picture is converted to RGB888 before it is compared with the pattern.
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB888), cover);

    // A file with no readable tag prints "(not understood)" and exits 1. Two files together with
    // --cover is a usage error, code 2.
    EXPECT_EQ(TestSupport::Run(cli(), {"tags", dir.filePath("junk.mp3")}, &out, &err), 1);
    EXPECT_TRUE(QString::fromUtf8(out).contains("(not understood)"));
    EXPECT_EQ(TestSupport::Run(cli(), {"tags", "a", "b", "--cover", png}, &out, &err), 2);
}
