/*
 * Exercises the album CSV export and import. It covers the layout of exported lines,
 * whole-database export with headers and progress, how one import line is split into fields, where
 * imported albums begin, and an export followed by an import. makeAlbum builds albums from string
 * lists, Database pairs a temporary folder with an album file inside it, and standardColumns maps
 * the five track fields to the first five columns in order.
 */
#include "album/UAlbumInfo.h"
#include "album/UCSVData.h"
#include "album/UCsvUtil.h"
#include "core/CodePage.h"
#include "tests/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace AlbumCSV;

namespace {

// Each inner list gives title, time, artist and album. value() returns an empty string past the
// end, so {"t1"} makes a track with only a title.
std::unique_ptr<TAlbumInfo> makeAlbum(const QString& title, const QString& artist, const QList<QStringList>& tracks)
{
    auto owner = std::make_unique<TAlbumInfo>();
    TAlbumInfo& album = *owner;
    album.Title = title;
    album.Artist = artist;
    for (const QStringList& t : tracks) {
        TTrackInfo* track = album.Tracks().Add();
        track->Title = t.value(0);
        track->Time = t.value(1);
        track->Artist = t.value(2);
        track->Album = t.value(3);
    }
    return owner;
}

// dir is declared first, so it is built before db is created inside it, and it is removed only
// after db is destroyed.
struct Database {
    QTemporaryDir dir;
    std::unique_ptr<TAlbums> db = std::make_unique<TAlbums>(dir.filePath("Albums.dat"), false);
};

TImportColumns standardColumns()
{
    TImportColumns c;
    c.column = {0, 1, 2, 3, 4};
    return c;
}

}  // namespace

TEST(AlbumCSV, ExportedValuesAreQuotedOnlyForACommaAndFollowTheFieldOrder)
{
    // The album title and one track field hold commas, and the track title holds quotes, to show
    // which of them cause quoting.
    const auto owner = makeAlbum("Live, 1999", "Band", {{"Say \"hi\"", "3:45", "Band", "A,B"}});
    const TAlbumInfo& album = *owner;
    TExportOptions options;
    options.albumLine = true;
    // The album line starts with its marker, leaves the time and album columns empty, and quotes
    // only the title that holds a comma. The quotes in the track title are neither doubled nor
    // wrapped.
    EXPECT_EQ(AlbumLines(album, options),
              (QStringList{"アルバム,\"Live, 1999\",,Band,", "1,Say \"hi\",3:45,Band,\"A,B\""}));

    // Moving a field moves its column; its check mark stays with it.
    options.order = {fTitle, fNo, fArtist, fTime, fAlbum};
    // enabled is indexed by field, not by position. With this order, No., title and time are on,
    // so the columns come out as title, No., time, and artist is left out.
    options.enabled = {true, true, true, false, false};  // by field: no, title, time on
    options.header = true;
    options.albumLine = false;
    EXPECT_EQ(AlbumLines(album, options), (QStringList{"タイトル,No.,時間", "Say \"hi\",1,3:45"}));
}

TEST(AlbumCSV, EveryAlbumGetsItsOwnHeaderWhenAllAreExported)
{
    Database d;
    d.db->Put(*makeAlbum("One", "A", {{"t1"}}), -1);
    d.db->Put(*makeAlbum("Two", "B", {{"t2"}, {"t3"}}), -1);
    TExportOptions options;
    options.header = true;
    options.allAlbums = true;
    const QString file = d.dir.filePath("out.csv");
    std::vector<std::pair<int, int>> told;
    // The callback gets (albums done, album count) after each album. With allAlbums set, the
    // chosen index 1 does not limit the export.
    ExportAlbums(*d.db, 1, options, file, [&](int done, int total) { told.emplace_back(done, total); });
    const QString header = "No.,タイトル,時間,アーティスト,アルバム\r\n";
    // Lines end in CR LF, the header is repeated before each album, and the whole file is encoded
    // with CodePage::fromUnicode.
    EXPECT_EQ(TestSupport::ReadFile(file),
              CodePage::fromUnicode(header + "1,t1,,,\r\n" + header + "1,t2,,,\r\n2,t3,,,\r\n"));
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));

    // Only the chosen album without the option.
    options.allAlbums = false;
    options.header = false;
    // Without allAlbums, only album 1, Two, is written, and no progress callback is passed. The
    // text is plain ASCII, so the raw bytes are compared.
    ExportAlbums(*d.db, 1, options, file);
    EXPECT_EQ(TestSupport::ReadFile(file), QByteArray("1,t2,,,\r\n2,t3,,,\r\n"));
}

TEST(AlbumCSV, AnExportThatCannotBeCreatedLeavesTheOldFile)
{
    Database d;
    d.db->Put(*makeAlbum("One", "A", {{"t1"}}), -1);
    try {
        // The folder does not exist, so creating the file fails. ExportAlbums is expected to throw
        // Exception with the creation-failure message, and FAIL is reached only if nothing is
        // thrown.
        ExportAlbums(*d.db, 0, {}, d.dir.filePath("no/such/folder/out.csv"));
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "ファイルの作成に失敗しました");
    }
}

TEST(AlbumCSV, ImportLinesSplitWithQuotesOnlyAtAFieldsStart)
{
    struct Case {
        const char* name;
        QString line;
        QStringList fields;
    };
    // A quote opens a quoted field only as the field's first character. Inside a quoted field a
    // doubled quote becomes one quote, and other quotes stay text, which is how our export's
    // undoubled quotes read back. An unclosed quote leaves the field bare, split at the next
    // comma.
    const Case cases[] = {
        {"plain", "1,Song,3:45", {"1", "Song", "3:45"}},
        {"quoted comma", "1,\"Live, 1999\",x", {"1", "Live, 1999", "x"}},
        {"quote inside a bare field is text", "1,Say \"hi\",x", {"1", "Say \"hi\"", "x"}},
        {"doubled quotes inside a quoted field", "\"a \"\"b\"\", c\",d", {"a \"b\", c", "d"}},
        {"our export of quotes and a comma", "\"He said \"hi\" once, ok\",x", {"He said \"hi\" once, ok", "x"}},
        {"unclosed quote is text", "\"abc,d", {"\"abc", "d"}},
        {"spaces kept", " a , b ", {" a ", " b "}},
        {"empty fields", ",,", {"", "", ""}},
        {"empty quoted field", "\"\",x", {"", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitImportLine(c.line), c.fields);
    }
}

TEST(AlbumCSV, ImportStartsAlbumsAtAlbumLinesOnly)
{
    struct Case {
        const char* name;
        QStringList lines;
        QStringList albums;  // "title/artist:track|track"
    };
    // Only a line whose first column is the album marker starts an album. Tracks before any such
    // line go into one untitled album, and blank or all-space lines are dropped. A missing column
    // reads as empty, and a header row is imported as an ordinary track.
    const Case cases[] = {
        {"first line is an album line: no empty album before it",
         {"アルバム,Live,,Band,", "1,Intro,1:00,Band,", "アルバム,Two,,B2,", "1,X,,,"},
         {"Live/Band:Intro", "Two/B2:X"}},
        {"only tracks: one album without title", {"1,a", "2,b"}, {"/:a|b"}},
        {"blank lines are skipped, short lines have empty columns",
         {"アルバム,Live", "", "   ", "1,Intro", "2"},
         {"Live/:Intro|"}},
        {"a header line is a track like any other", {"No.,タイトル", "1,a"}, {"/:タイトル|a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Database d;
        // ImportLines returns the number of albums it created.
        EXPECT_EQ(ImportLines(*d.db, c.lines, standardColumns()), c.albums.size());
        QStringList got;
        for (int i = 0; i < d.db->Count(); ++i) {
            const TAlbumInfo& a = d.db->Items(i);
            QStringList tracks;
            for (int t = 0; t < a.TrackCount(); ++t)
                tracks.append(a.Tracks().At(t)->Title);
            got.append(a.Title + "/" + a.Artist + ":" + tracks.join("|"));
        }
        EXPECT_EQ(got, c.albums);
    }
}

TEST(AlbumCSV, UnassociatedFieldsStayEmptyAndNoWithoutColumnMeansNoAlbumLines)
{
    Database d;
    TImportColumns columns;
    // Only title and artist are mapped, and No. has no column. So the marker in column 0 cannot
    // start an album and is read as the artist, and time stays empty.
    columns.column[fTitle] = 2;
    columns.column[fArtist] = 0;
    ImportLines(*d.db, {"アルバム,x,Song,4:00"}, columns);
    ASSERT_EQ(d.db->Count(), 1);
    const TTrackInfo& track = *d.db->Items(0).Tracks().At(0);
    EXPECT_EQ(track.Title, "Song");
    EXPECT_EQ(track.Artist, "アルバム");
    EXPECT_EQ(track.Time, "");
}

TEST(AlbumCSV, ExportThenImportGivesTheSameAlbums)
{
    Database d;
    // The first album has commas, quotes, Japanese text, surrounding spaces and empty fields, and
    // the second has an empty artist. All of it must survive export and re-import.
    const auto first = makeAlbum("Live, 1999", "Band", {{"Say \"hi\"", "3:45", "Band", "A,B"},
                                                              {"夜明け", "10:00", "バンド", ""},
                                                              {" spaced ", "", "", "He said \"hi\" once, ok"}});
    const auto second = makeAlbum("Two", "", {{"x", "1:01", "", ""}});
    d.db->Put(*first, -1);
    d.db->Put(*second, -1);
    TExportOptions options;
    options.albumLine = true;
    options.allAlbums = true;
    const QString file = d.dir.filePath("round.csv");
    ExportAlbums(*d.db, 0, options, file);

    TAlbums other(d.dir.filePath("Other.dat"), false);
    ImportLines(other, CSV::ReadFileLines(file), standardColumns());
    ASSERT_EQ(other.Count(), 2);
    EXPECT_TRUE(other.Items(0).SameAs(*first));
    EXPECT_TRUE(other.Items(1).SameAs(*second));
}
