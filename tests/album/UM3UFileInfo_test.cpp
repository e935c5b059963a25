/*
 * Tests loading playlists into TM3UFileInfo: M3U lines and their text encodings, ASX, PLS, a
 * tab-separated export and a property-list music library. Playlist writes the bytes to a file in
 * its temporary folder, points FileName at it and returns Load's result. entries() turns the
 * 1-based entries into strings for comparison. Music files that a list names are created in the
 * same folder, so whatever a list line lacks can come from the file's tag and frames.
 */
#include "album/UIPodXmlPlayList.h"
#include "album/UM3UFileInfo.h"
#include "core/CodePage.h"
#include "tests/album/MusicFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace MusicFixtures;

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    // Parent folders are created first, so nested names such as Music/Disc 1/Track.MP3 can be
    // written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray mp3(const QByteArray& title)
{
    // 80 frames of about 26 ms each make about 2.08 seconds, which reads back as 2.
    return Id3Tag({TextFrame("TIT2", title)}) + MpegFrames(80);  // 2 seconds
}

// The entries as "title|length|artist|album|path file name" lines.
QStringList entries(const TM3UFileInfo& list)
{
    QStringList out;
    // Entries are numbered from 1. Backslashes become slashes before fileName, so
    // C:\Elsewhere\song.mp3 gives song.mp3 on any platform.
    for (int n = 1; n <= list.Count(); ++n)
        out.append(QStringList{list.Title(n), QString::number(list.Length(n)), list.Artist(n), list.Album(n),
                               QFileInfo(QString(list.Path(n)).replace('\\', '/')).fileName()}
                       .join("|"));
    return out;
}

struct Playlist {
    QTemporaryDir dir;
    TM3UFileInfo list;
    // Load reads the file named by FileName, so the name is set only after the bytes are written.
    bool load(const QString& name, const QByteArray& bytes)
    {
        write(dir.filePath(name), bytes);
        list.FileName = dir.filePath(name);
        return list.Load();
    }
};

}  // namespace

TEST(TM3UFileInfo, M3UTakesInformationLinesAndReadsTheRestFromTheFiles)
{
    Playlist p;
    write(p.dir.filePath("Music/Disc 1/Track.MP3"), mp3("Tagged"));
    write(p.dir.filePath("Music/untagged.mp3"), QByteArray(100, 'x'));
    // The EXTINF line gives the title and length for the path after it, and that path does not
    // exist. The blank line is skipped. The relative path uses backslashes, .. and other letter
    // case, yet still finds the tagged file. The untagged and missing files take their titles from
    // their file names.
    const QByteArray text = "#EXTM3U\r\n"
                            "#EXTINF:225,Song\r\n"
                            "C:\\Elsewhere\\song.mp3\r\n"
                            "\r\n"
                            "lists\\..\\music\\DISC 1\\track.mp3\n"  // "\", "..", any case
                            "Music/untagged.mp3\n"
                            "missing/Gone Song.mp3\n";
    ASSERT_TRUE(p.load("list.m3u", text));
    EXPECT_EQ(entries(p.list), (QStringList{"Song|225|||song.mp3", "Tagged|2|||Track.MP3", "untagged|0|||untagged.mp3",
                                            "Gone Song|0|||Gone Song.mp3"}));
    // Path gives the file as it is on disk, in its own letter case. Index 0, and an index past the
    // end, give an empty path and a length of 0.
    EXPECT_EQ(p.list.Path(2), p.dir.filePath("Music/Disc 1/Track.MP3"));
    EXPECT_EQ(p.list.Path(0), "");
    EXPECT_EQ(p.list.Length(99), 0);
}

TEST(TM3UFileInfo, TextIsCodePage932UnlessItSaysOtherwise)
{
    struct Case {
        const char* name;
        const char* file;
        QByteArray bytes;
    };
    const QString song = QStringLiteral("夜明けの歌");
    const QByteArray line = "#EXTINF:10,";
    // An FF FE byte-order mark, followed by the text's UTF-16 code units.
    QByteArray utf16("\xFF\xFE");
    const QString text = QString::fromLatin1(line) + song + "\r\nx.mp3\r\n";
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // One title in five encodings. Code page 932 is the default, and UTF-8 is used when the name
    // ends in .m3u8, when the bytes are valid UTF-8, or when a UTF-8 mark leads. The last case is
    // UTF-16 with its mark.
    const Case cases[] = {
        {"code page 932", "a.m3u", line + CodePage::fromUnicode(song) + "\r\nx.mp3\r\n"},
        {"UTF-8 by its name", "a.m3u8", line + song.toUtf8() + "\nx.mp3\n"},
        {"UTF-8 by its bytes", "b.m3u", line + song.toUtf8() + "\nx.mp3\n"},
        {"UTF-8 with a byte-order mark", "c.m3u", "\xEF\xBB\xBF" + line + song.toUtf8() + "\nx.mp3\n"},
        {"UTF-16", "d.m3u", utf16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Playlist p;
        ASSERT_TRUE(p.load(c.file, c.bytes));
        EXPECT_EQ(p.list.Title(1), song);
    }
}

TEST(TM3UFileInfo, AsxEntriesParamsAndDurations)
{
    Playlist p;
    // Playlist-wide Param elements set the artist and title; attribute names may be in either
    // case, and &amp; is unescaped. The first entry's duration 00:03:25.5 gives 3x60+25 = 205
    // seconds, and its Param gives the album. In the second entry the two-part duration ends the
    // parse, so that entry has no length or path and its Artist param is never read.
    const QByteArray asx = "<asx version=\"3.0\">\r\n"
                           "<Param Name=\"Artist\" Value=\"Band\"/>\r\n"
                           "<Param name=\"Name\" value=\"Live &amp; Loud\"/>\r\n"
                           "<Entry>\r\n"
                           "<Title>Intro</Title>\r\n"
                           "<Ref href=\"sub\\intro.wma\"/>\r\n"
                           "<Duration value=\"00:03:25.5\"/>\r\n"
                           "<Param Name=\"Album\" Value=\"Tour\"/>\r\n"
                           "</Entry>\r\n"
                           "<Entry>\r\n"
                           "<Title>Second</Title>\r\n"
                           "<Duration value=\"03:25\"/>\r\n"  // minutes and seconds only: the parse ends
                           "<Param Name=\"Artist\" Value=\"Never\"/>\r\n"
                           "</Entry>\r\n"
                           "</asx>\r\n";
    ASSERT_TRUE(p.load("list.asx", asx));
    EXPECT_EQ(p.list.PlaylistArtist, "Band");
    EXPECT_EQ(p.list.PlaylistTitle, "Live & Loud");
    EXPECT_EQ(entries(p.list), (QStringList{"Intro|205||Tour|intro.wma", "Second|0|||"}));
    // The backslash reference is resolved against the list's own folder.
    EXPECT_EQ(p.list.Path(1), p.dir.filePath("sub/intro.wma"));
}

TEST(TM3UFileInfo, PlsAndTheTabSeparatedExport)
{
    Playlist pls;
    write(pls.dir.filePath("b.mp3"), mp3("From Tag"));
    // Entries follow their numbers, not the line order, so File1 comes first. Title1 and Length1
    // are taken as written, while Length2=-1 leaves the title and length to b.mp3's tag and
    // frames.
    ASSERT_TRUE(pls.load("list.pls", "[playlist]\nFile2=b.mp3\nFile1=a.ogg\nTitle1=First\nLength1=61\n"
                                     "Length2=-1\nNumberOfEntries=2\nVersion=2\n"));
    EXPECT_EQ(entries(pls.list), (QStringList{"First|61|||a.ogg", "From Tag|2|||b.mp3"}));

    Playlist tsv;
    // A UTF-16 file whose header row names the columns: name, artist, time, album and location.
    // The header and the blank line give no entry, and the two-field line fills only title and
    // artist.
    const QString text = QStringLiteral("名前\tアーティスト\t時間\tアルバム\t場所\r\n"
                                        "Song\tBand\t225\tLive\tC:\\Music\\a.mp3\r\n"
                                        "\r\n"
                                        "Short\tOnly\r\n");
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    ASSERT_TRUE(tsv.load("list.txt", utf16));
    EXPECT_EQ(entries(tsv.list), (QStringList{"Song|225|Band|Live|a.mp3", "Short|0|Only||"}));
}

TEST(TM3UFileInfo, PropertyListTakesOneEntryPerTrackDictionary)
{
    Playlist p;
    // Each dictionary under the Tracks key is one entry, and Total Time 225500 ms gives 225 s.
    // Named and numeric character references are decoded, in hex of either case and in decimal.
    // Keys such as Track ID, Compilation and Comments are ignored, and the dictionary under
    // Playlists is not a track.
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist>\n"
        "<plist version=\"1.0\">\n<dict>\n"
        "\t<key>Major Version</key><integer>1</integer>\n"
        "\t<key>Tracks</key>\n\t<dict>\n"
        "\t\t<key>101</key>\n\t\t<dict>\n"
        "\t\t\t<key>Track ID</key><integer>101</integer>\n"
        "\t\t\t<key>Artist</key><string>Rock &amp; Roll &#x30D0;&#12531;&#x30c9;</string>\n"
        "\t\t\t<key>Name</key><string>夜明け</string>\n"
        "\t\t\t<key>Album</key><string>Live</string>\n"
        "\t\t\t<key>Total Time</key><integer>225500</integer>\n"
        "\t\t\t<key>Compilation</key><true/>\n"
        "\t\t\t<key>Location</key><string>file://localhost/C:/Music/a%20b%E3%81%82.mp3</string>\n"
        "\t\t</dict>\n"
        "\t\t<key>102</key>\n\t\t<dict>\n"
        "\t\t\t<key>Name</key><string>Second</string>\n"
        "\t\t\t<key>Comments</key><string></string>\n"
        "\t\t\t<key>Location</key><string>file:///home/me/Music/c.m4a</string>\n"
        "\t\t</dict>\n"
        "\t</dict>\n"
        "\t<key>Playlists</key>\n\t<array>\n\t\t<dict>\n"
        "\t\t\t<key>Name</key><string>Not a track</string>\n"
        "\t\t</dict>\n\t</array>\n"
        "</dict>\n</plist>\n";
    ASSERT_TRUE(p.load("Library.xml", xml));
    EXPECT_EQ(entries(p.list),
              (QStringList{"夜明け|225|Rock & Roll バンド|Live|a bあ.mp3", "Second|0|||c.m4a"}));
    EXPECT_EQ(p.list.Path(1), "C:\\Music\\a bあ.mp3");
    EXPECT_EQ(p.list.Path(2), "/home/me/Music/c.m4a");

    // Without the three opening tags nothing is read; damage ends the walk
    // and keeps what came before.
    Playlist bare;
    EXPECT_FALSE(bare.load("bare.xml", "<?xml version=\"1.0\"?>\n<plist><dict></dict></plist>\n"));
    Playlist damaged;
    QByteArray cut = xml;
    // A stray > inside the second track's name damages it. Both entries are kept, but the second
    // one has no title.
    cut.replace("<string>Second</string>", "<string>Sec>ond</string>");
    ASSERT_TRUE(damaged.load("damaged.xml", cut));
    EXPECT_EQ(damaged.list.Count(), 2);
    EXPECT_EQ(damaged.list.Title(1), "夜明け");
    EXPECT_EQ(damaged.list.Title(2), "");
}

TEST(TM3UFileInfo, NothingToReadIsAFailure)
{
    Playlist p;
    // The list holds only the header and a blank line, so there are no entries and Load fails. A
    // missing file fails too and leaves no entries.
    EXPECT_FALSE(p.load("empty.m3u", "#EXTM3U\n\n"));
    p.list.FileName = p.dir.filePath("missing.m3u");
    EXPECT_FALSE(p.list.Load());
    EXPECT_EQ(p.list.Count(), 0);
}
