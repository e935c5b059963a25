/*
 * These tests cover the conversion of music folders and playlists into TMusicInfo and TAlbumInfo.
 * The helpers write files and create any missing folders, and they build MP3 files from
 * MusicFixtures with an ID3 tag holding only the text frames given. The tests check how a leading
 * number is split from a title, the sort order of tracks, and what a folder import takes from tags
 * and from file and folder names. The last test covers M3U and ASX playlists.
 */
#include "album/MusicImport.h"
#include "album/UAlbumInfo.h"
#include "tests/album/MusicFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace MusicFixtures;

namespace {

// Creating the parent folders first lets tests write into subfolders that do not yet exist. A
// failed open ends only this helper, through ASSERT_TRUE, and the test continues.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The artist and album frames are added only when given, so tests can make tracks that lack them.
// The 40 silent frames after the tag make the file audio.
QByteArray tagged(const QByteArray& title, const QByteArray& artist, const QByteArray& album)
{
    QList<QByteArray> frames{TextFrame("TIT2", title)};
    if (!artist.isEmpty())
        frames.append(TextFrame("TPE1", artist));
    if (!album.isEmpty())
        frames.append(TextFrame("TALB", album));
    return Id3Tag(frames) + MpegFrames(40);
}

// Renders each record as "title/artist" in the order the info holds them.
QStringList titles(const TMusicInfo& info)
{
    QStringList out;
    for (int i = 0; i < info.Count(); ++i)
        out.append(info.Get(i).Title + "/" + info.Get(i).Artist);
    return out;
}

}  // namespace

TEST(MusicImport, SplitLeadingNumber)
{
    struct Case {
        const char* name;
        QString text;
        bool strict;
        bool result;
        int number;
        QString rest;
    };
    // Strict mode needs the digits at the start, and then rest is the text after them. Loose mode
    // finds a digit run anywhere, and then rest is the text before it. The number is -1 when it is
    // too large or when text follows the digits in loose mode. Only ASCII digits count.
    const Case cases[] = {
        {"leading number", "10 End", true, true, 10, " End"},
        {"only digits", "42", true, true, 42, ""},
        {"too large for a number", "99999999999 x", true, true, -1, " x"},
        {"strict: no leading digit", "Track 5", true, false, -1, "Track 5"},
        {"loose: digits at the end", "Track 5", false, true, 5, "Track "},
        {"loose: digits then text", "Track 5b", false, true, -1, "Track "},
        {"loose: no digit", "Bonus", false, false, -1, "Bonus"},
        {"full-width digits are not digits", "１曲目", false, false, -1, "１曲目"},
        {"empty", "", true, false, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number starts at 0, but every case expects 10, 42, 5 or -1, so the function sets it
        // even when it returns false.
        int number = 0;
        QString rest;
        EXPECT_EQ(SplitLeadingNumber(c.text, number, rest, c.strict), c.result);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(rest, c.rest);
    }
}

TEST(MusicImport, TracksAreOrderedByNumberWhereBothHaveOneAndByTitleOtherwise)
{
    auto sorted = [](const QStringList& titles) {
        std::vector<TMusicRec> records;
        for (const QString& t : titles)
            records.push_back(TMusicRec{{}, t, {}, 0});
        SortMusicRecords(records);
        QStringList out;
        for (const TMusicRec& r : records)
            out.append(r.Title);
        return out;
    };
    // Numbered titles sort by value, so 2 comes before 10 against text order, and the title
    // without a number comes after them.
    EXPECT_EQ(sorted({"10 End", "2 Start", "Bonus"}), (QStringList{"2 Start", "10 End", "Bonus"}));
    // Expected order for titles without numbers: a, b, B, あ, い.
    EXPECT_EQ(sorted({"b", "B", "a", "い", "あ"}), (QStringList{"a", "b", "B", "あ", "い"}));
}

TEST(MusicImport, FilesWithoutTagsAreNamedAfterThemselves)
{
    QTemporaryDir dir;
    // An untagged file named "(Band)Intro.mp3" yields title Intro and artist Band. A file without
    // an extension, "notes", is also listed, while the subfolder is not.
    write(dir.filePath("(Band)Intro.mp3"), QByteArray(64, 'x'));
    write(dir.filePath("02 Second.mp3"), tagged("02 Second", "Band", ""));
    write(dir.filePath("notes"), QByteArray());
    QDir().mkpath(dir.filePath("sub folder"));

    TMusicInfo info;
    FolderToMusicInfo(info, dir.path(), ListMusicFolder(dir.path()), false);
    // "02 Second" comes before "Intro" because numbered tracks sort by number ahead of titles
    // without numbers.
    EXPECT_EQ(titles(info), (QStringList{"02 Second/Band", "Intro/Band", "notes/"}));
    EXPECT_EQ(info.AlbumArtist, "Band");  // the first track with an artist: they differ

    TMusicInfo raw;
    // With raw names set, the whole file name minus its extension is the title and no artist is
    // taken from it.
    FolderToMusicInfo(raw, dir.path(), ListMusicFolder(dir.path()), true);
    EXPECT_EQ(titles(raw), (QStringList{"(Band)Intro/", "02 Second/Band", "notes/"}));
}

TEST(MusicImport, AlbumTitleAndArtistFromTheTracksOrTheFolderName)
{
    QTemporaryDir dir;
    const QString bracketed = dir.filePath("Band「Live」");
    // Both tracks here are untagged, so only the folder name can supply the album's title and
    // artist.
    write(bracketed + "/1.mp3", QByteArray(64, 'x'));
    write(bracketed + "/2.mp3", QByteArray(64, 'x'));
    const QString shared = dir.filePath("shared");
    write(shared + "/a.mp3", tagged("A", "Same", "Album"));
    write(shared + "/b.mp3", tagged("B", "Same", "Album"));
    const QString mixed = dir.filePath("mixed");
    write(mixed + "/a.mp3", tagged("A", "One", ""));
    write(mixed + "/b.mp3", tagged("B", "Two", "Second"));

    struct Case {
        const char* name;
        QString folder;
        bool raw;
        QString title;
        QString artist;
    };
    const Case cases[] = {
        {"folder name with 「」", bracketed, false, "Live", "Band"},
        {"raw names leave the folder name alone", bracketed, true, "", ""},
        {"what every track shares", shared, false, "Album", "Same"},
        {"else the first track with an album or artist", mixed, false, "", "One"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAlbumInfo album;
        FolderToAlbum(c.folder, ListMusicFolder(c.folder), album, c.raw);
        EXPECT_EQ(album.Title, c.title);
        EXPECT_EQ(album.Artist, c.artist);
        EXPECT_EQ(album.TrackCount(), 2);
    }
}

// The M3U line with 225 seconds is followed by another #EXTINF instead of a path, so it makes no
// entry. The last path has no #EXTINF, so its title is the URL's last segment without extension,
// with the %20 kept as written.
TEST(MusicImport, PlaylistEntriesBecomeTracksWithTheirOwnNames)
{
    QTemporaryDir dir;
    write(dir.filePath("list.m3u"), "#EXTINF:225,Song\r\n#EXTINF:61,Other\r\nb.mp3\r\n"
                                    "https://example.invalid/stream/Live%20One.mp3\r\n");
    TMusicInfo info;
    ASSERT_TRUE(PlaylistToMusicInfo(info, dir.filePath("list.m3u")));
    ASSERT_EQ(info.Count(), 2);
    EXPECT_EQ(info.Get(0).Title, "Other");
    EXPECT_EQ(info.Get(0).Length, 61);
    EXPECT_EQ(info.Get(1).Title, "Live%20One");

    // The first ASX entry has no Title, so its title comes from the href file name. The album's
    // title and artist come from the entries' Album and Artist params.
    write(dir.filePath("asx.asx"), "<ASX>\n<Entry>\n<Param Name=\"Artist\" Value=\"Band\"/>\n"
                                   "<Param Name=\"Album\" Value=\"Live\"/>\n<Ref href=\"x/First.wma\"/>\n</Entry>\n"
                                   "<Entry>\n<Title>Two</Title>\n<Param Name=\"Artist\" Value=\"Band\"/>\n"
                                   "<Param Name=\"Album\" Value=\"Live\"/>\n</Entry>\n</ASX>\n");
    TAlbumInfo album;
    ASSERT_TRUE(PlaylistToAlbum(dir.filePath("asx.asx"), album));
    EXPECT_EQ(album.Title, "Live");
    EXPECT_EQ(album.Artist, "Band");
    ASSERT_EQ(album.TrackCount(), 2);
    EXPECT_EQ(album.Tracks().At(0)->Title, "First");  // not the artist before it
    // A missing playlist returns false.
    EXPECT_FALSE(PlaylistToAlbum(dir.filePath("missing.m3u"), album));
}
