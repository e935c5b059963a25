/*
 * These tests cover the album database TAlbums and the album types it stores. Each album lives in
 * its own stream, with an eight-digit name after "$", inside an "Albums" storage of a compound
 * file. The helpers build albums, render the database as "name=title" pairs in index order, and
 * list the stream names straight from the storage. The tests check how names follow edits, that an
 * unchanged album is not rewritten, the stream layout, rejection of damaged streams, recovery of
 * pending "~" streams and the read-only open. Further tests cover the album comparison, track
 * editing, conversion from music info, and the text lines made from an album.
 */
#include "album/UAlbumInfo.h"
#include "album/UMusicInfo.h"
#include "core/ComponentStream.h"
#include "core/UDocFile.h"
#include "paper/UProductInfo.h"
#include "tests/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns an owned album with the given title and one track per entry in tracks, in the given
// order, each with only its title set.
std::unique_ptr<TAlbumInfo> album(const QString& title, std::initializer_list<const char*> tracks = {})
{
    auto a = std::make_unique<TAlbumInfo>();
    a->Title = title;
    for (const char* t : tracks)
        a->Tracks().Add()->Title = QString::fromUtf8(t);
    return a;
}

// Pairs each stream name with its album's title so that a single comparison checks both the naming
// and the position of every album.
QStringList names(const TAlbums& db)
{
    QStringList out;
    for (int i = 0; i < db.Count(); ++i)
        out << db.Name(i) + QLatin1Char('=') + db.Items(i).Title;
    return out;
}

// Opens the file read-only and lists the streams directly under "Albums", sorted, apart from
// TAlbums, so that leftover streams would show up.
QStringList streamNames(const QString& file)
{
    TFileStorage root(file, FileMode::fmOpenRead);
    TDocStorage albums(&root, false, QStringLiteral("Albums"));
    QStringList list;
    albums.GetStreamNames(list);
    list.sort();
    return list;
}

TEST(Albums, NamesAfterAppendDeleteAndInsert)
{
    // Each step runs on the database left by the previous one; the names and
    // titles are checked in memory and again after reopening the file.
    enum Op { Append, DeleteAt, InsertAt, PutAt };
    struct Step { Op op; int index; const char* title; QStringList expected; };
    // Trace of the naming rule. Put with index 7 on a database of one album still appends. A new
    // album gets the number after the highest name present, and names stay with positions while
    // titles shift: inserting e at 0 into $1=a,$3=c,$4=d gives $1=e,$3=a,$4=c,$5=d. The gap left
    // by deleting $2 is never refilled. Deleting $7=g and then appending h reuses $7, because the
    // highest name left is $6.
    const Step steps[] = {
        {Append, -1, "a", {"$00000001=a"}},
        {Append, 7, "b", {"$00000001=a", "$00000002=b"}},
        {Append, -1, "c", {"$00000001=a", "$00000002=b", "$00000003=c"}},
        {DeleteAt, 1, "", {"$00000001=a", "$00000003=c"}},
        {Append, -1, "d", {"$00000001=a", "$00000003=c", "$00000004=d"}},
        {InsertAt, 0, "e", {"$00000001=e", "$00000003=a", "$00000004=c", "$00000005=d"}},
        {InsertAt, 2, "f", {"$00000001=e", "$00000003=a", "$00000004=f", "$00000005=c", "$00000006=d"}},
        {InsertAt, 5, "g", {"$00000001=e", "$00000003=a", "$00000004=f", "$00000005=c", "$00000006=d", "$00000007=g"}},
        {PutAt, 1, "A", {"$00000001=e", "$00000003=A", "$00000004=f", "$00000005=c", "$00000006=d", "$00000007=g"}},
        {DeleteAt, 5, "", {"$00000001=e", "$00000003=A", "$00000004=f", "$00000005=c", "$00000006=d"}},
        {Append, -1, "h", {"$00000001=e", "$00000003=A", "$00000004=f", "$00000005=c", "$00000006=d", "$00000007=h"}},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("sub/Albums.dat");  // the folder is made as needed
    for (const Step& s : steps) {
        {
            // The inner scope closes the writable database before the read-only reopen below, so
            // the reopen sees only what was written to the file.
            TAlbums db(file, false);
            switch (s.op) {
            case Append: db.Put(*album(s.title), s.index); break;
            case DeleteAt: db.Delete(s.index); break;
            case InsertAt: db.Insert(*album(s.title), s.index); break;
            case PutAt: db.Put(*album(s.title), s.index); break;
            }
            EXPECT_EQ(names(db), s.expected) << s.title;
        }
        // Passing true opens an existing file in the mode that ReadOnlyOpenNeedsTheFile shows will
        // neither create the file nor start without it.
        TAlbums reopened(file, true);
        EXPECT_EQ(names(reopened), s.expected) << s.title;
    }
    // Nothing but the albums is left in the storage.
    EXPECT_EQ(streamNames(file), QStringList({"$00000001", "$00000003", "$00000004", "$00000005", "$00000006", "$00000007"}));
}

TEST(Albums, StoringAnUnchangedWorkingCopyWritesNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Albums.dat");
    TAlbums db(file, false);
    db.Put(*album("x", {"one", "two"}), -1);
    // The file's bytes after the first store are the baseline for proving that no write happens
    // below.
    const QByteArray before = TestSupport::ReadFile(file);

    TAlbumInfo working;
    working.Assign(db.Items(0));
    // The working copy equals the stored album, so StoreIfChanged reports false and leaves every
    // byte of the file as it was.
    EXPECT_FALSE(db.StoreIfChanged(working, 0));
    EXPECT_EQ(TestSupport::ReadFile(file), before);

    // A single changed field in the second track is enough for StoreIfChanged to write; the change
    // then shows both in the database's item and in the file.
    working.Tracks().Items(1)->Time = "1:00";
    EXPECT_TRUE(db.StoreIfChanged(working, 0));
    EXPECT_EQ(db.Items(0).Tracks().Items(1)->Time, "1:00");
    EXPECT_NE(TestSupport::ReadFile(file), before);
}

TEST(Albums, StreamLeavesOutEmptyTextsAndTheTrackCount)
{
    // release() hands over a reference for editing while owner takes back the deletion.
    TAlbumInfo& a = *album("T", {"A"}).release();
    const std::unique_ptr<TAlbumInfo> owner(&a);
    a.Tracks().Add()->Time = "0:59";
    // The expected bytes carry the album title, the first track's title and the second track's
    // time. They carry no empty texts and no track count, which is the layout the test name
    // states.
    const QByteArray expected = QByteArray("TPF0\x0ATAlbumInfo\x00", 16) +
                                QByteArray("\x05Title\x06\x01T", 9) +
                                QByteArray("\x06Tracks\x0E", 8) +
                                QByteArray("\x01\x05Title\x06\x01" "A\x00", 11) +
                                QByteArray("\x01\x04Time\x06\x04" "0:59\x00", 13) +
                                QByteArray("\x00\x00\x00", 3);
    // Comparing space-separated hex strings makes a failure show the differing bytes.
    EXPECT_EQ(WriteAlbumStream(a).toHex(' ').toStdString(), expected.toHex(' ').toStdString());

    // Reading back the exact expected bytes must give an album equal to the one that was written.
    const auto back = ReadAlbumStream(expected);
    EXPECT_TRUE(back->SameAs(a));
}

TEST(Albums, DamagedOrForeignStreamsRaiseWhileOpening)
{
    RegisterProductClasses();
    TProductInfo foreign;
    const QByteArray good = WriteAlbumStream(*album("ok", {"t"}));
    // Each case is stored as the only album stream. The first is a valid component of another
    // class, the second is a valid album cut three bytes short, and the third names a property the
    // comment calls read-only.
    const QByteArray cases[] = {
        WriteComponentData(foreign),                        // not an album
        good.left(good.size() - 3),                         // cut short
        QByteArray("TPF0\x0ATAlbumInfo\x00\x0ATrackCount\x02\x05\x00\x00", 31),  // a read-only property
    };
    for (const QByteArray& bytes : cases) {
        QTemporaryDir dir;
        const QString file = dir.filePath("Albums.dat");
        {
            TFileStorage root(file, FileMode::fmCreate);
            TDocStream s(&root, FileMode::fmCreate, "Albums\\$00000001");
            s.Write(bytes.constData(), int32_t(bytes.size()));
            // Committing and leaving the scope closes the file before TAlbums opens it.
            root.Commit();
        }
        // Opening must throw for each case; the hex of the failing case is printed with the error.
        EXPECT_THROW(TAlbums(file, true), Exception) << bytes.toHex().toStdString();
    }
}

TEST(Albums, HalfFinishedRewriteIsRecovered)
{
    // A rewrite that stopped after the old album was removed leaves only the
    // complete new album under its pending name; one that stopped before
    // leaves both, and the old album stays.
    QTemporaryDir dir;
    const QString file = dir.filePath("Albums.dat");
    {
        TFileStorage root(file, FileMode::fmCreate);
        auto write = [&](const QString& name, const TAlbumInfo& a) {
            const QByteArray b = WriteAlbumStream(a);
            TDocStream s(&root, FileMode::fmCreate, "Albums\\" + name);
            s.Write(b.constData(), int32_t(b.size()));
        };
        // Album two exists only under its pending "~" name. Album three has both its complete "$"
        // stream and an unfinished "~" stream.
        write("$00000001", *album("one"));
        write("~00000002", *album("two, rewritten"));
        write("$00000003", *album("three"));
        write("~00000003", *album("three, unfinished"));
        root.Commit();
    }
    // Trace: ~00000002, which has no $ partner, becomes album $00000002, while ~00000003 is
    // dropped because $00000003 is still there.
    const QStringList expected = {"$00000001=one", "$00000002=two, rewritten", "$00000003=three"};
    // Both open modes must present the same recovered list.
    EXPECT_EQ(names(TAlbums(file, true)), expected);
    EXPECT_EQ(names(TAlbums(file, false)), expected);
    // Once both opens have run, the storage holds only "$" names, so neither pending stream
    // remains.
    EXPECT_EQ(streamNames(file), QStringList({"$00000001", "$00000002", "$00000003"}));
}

TEST(Albums, ReadOnlyOpenNeedsTheFile)
{
    QTemporaryDir dir;
    // Opening a missing file this way throws, and the check below shows it does not create the
    // file as a side effect.
    EXPECT_THROW(TAlbums(dir.filePath("missing.dat"), true), Exception);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.dat")));
}

TEST(AlbumInfo, SameAsComparesEveryTextExactly)
{
    using Edit = void (*)(TAlbumInfo&);
    // Each edit changes exactly one text or the track list of an otherwise equal copy, so each
    // difference must break SameAs on its own.
    const Edit edits[] = {
        [](TAlbumInfo& a) { a.Title = "title"; },
        [](TAlbumInfo& a) { a.Artist = "x"; },
        [](TAlbumInfo& a) { a.Tracks().Add(); },
        [](TAlbumInfo& a) { a.Tracks().Delete(0); },
        [](TAlbumInfo& a) { a.Tracks().Items(1)->Title = "B"; },
        [](TAlbumInfo& a) { a.Tracks().Items(1)->Artist = "y"; },
        [](TAlbumInfo& a) { a.Tracks().Items(0)->Time = "1:00"; },
        [](TAlbumInfo& a) { a.Tracks().Items(0)->Album = "z"; },
    };
    const auto owner = album("Title", {"a", "b"});
    const TAlbumInfo& base = *owner;
    TAlbumInfo copy;
    copy.Assign(base);
    EXPECT_TRUE(copy.SameAs(base));
    // Each changed copy is compared from both sides, so SameAs must not depend on which album
    // calls it.
    for (Edit edit : edits) {
        TAlbumInfo changed;
        changed.Assign(base);
        edit(changed);
        EXPECT_FALSE(changed.SameAs(base));
        EXPECT_FALSE(base.SameAs(changed));
    }
    // After Clear, the album must equal a freshly constructed one.
    copy.Clear();
    EXPECT_TRUE(copy.SameAs(TAlbumInfo()));
}

TEST(AlbumInfo, TrackInsertAndDelete)
{
    const auto owner = album("", {"a", "b", "c"});
    TAlbumInfo& a = *owner;
    TTrackInfo given;
    given.Title = "x";
    given.Time = "2:00";
    // Trace: a,b,c becomes x,a,b,c when given is inserted with its title and time. Inserting an
    // empty track at 2 gives x,a,"",b,c. Delete(4) removes c, and a second Delete(4) is past the
    // end and throws.
    a.Tracks().Insert(0, &given);
    a.Tracks().Insert(2);
    a.Tracks().Delete(4);
    QStringList titles;
    for (int i = 0; i < a.TrackCount(); ++i)
        titles << a.Tracks().Items(i)->Title + "/" + a.Tracks().Items(i)->Time;
    EXPECT_EQ(titles, QStringList({"x/2:00", "a/", "/", "b/"}));
    EXPECT_THROW(a.Tracks().Delete(4), Exception);
}

TEST(MusicInfo, TimesAndAlbumTexts)
{
    // Seconds become "m:ss" with minutes that never roll over into hours, as in 3725 giving 62:05.
    // Zero and negative lengths give an empty time.
    const std::pair<int, const char*> times[] = {
        {225, "3:45"}, {61, "1:01"}, {59, "0:59"}, {600, "10:00"}, {3725, "62:05"}, {0, ""}, {-4, ""},
    };
    TMusicInfo info;
    info.AlbumTitle = "from info";
    info.AlbumArtist = "artist from info";
    for (const auto& [seconds, text] : times)
        info.Add(TMusicRec{"alb", QString::number(seconds), "art", seconds});

    TAlbumInfo a;
    a.Title = "kept";
    // The album's existing title "kept" is not replaced by AlbumTitle, while the artist is taken
    // from AlbumArtist.
    MusicInfoToAlbum(info, a);
    EXPECT_EQ(a.Title, "kept");
    EXPECT_EQ(a.Artist, "artist from info");
    ASSERT_EQ(a.TrackCount(), int(std::size(times)));
    for (int i = 0; i < a.TrackCount(); ++i) {
        const TTrackInfo& t = *a.Tracks().Items(i);
        EXPECT_EQ(t.Time, QString::fromUtf8(times[i].second)) << times[i].first;
        EXPECT_EQ(t.Title, QString::number(times[i].first));
        EXPECT_EQ(t.Artist, "art");
        EXPECT_EQ(t.Album, "alb");
    }
    // Get with an index equal to Count throws.
    EXPECT_THROW(info.Get(int(std::size(times))), Exception);
}

TEST(AlbumToLines, OrderFlagsAndSeparator)
{
    TAlbumInfo a;
    a.Title = "Album";
    a.Artist = "";
    TTrackInfo* t = a.Tracks().Add();
    t->Title = "Title";
    t->Artist = "Artist";
    t->Time = "3:45";
    t->Album = "From";
    // The second track has only a title. Its missing fields still take their slots, so "2.Second
    // " ends with three separators standing for the empty artist, time and album.
    a.Tracks().Add()->Title = "Second";

    struct Case { uint8_t flags; const char* separator; int order; QStringList lines; };
    // The first two cases differ only in order. Order 4 gives the same lines as order 1, and the
    // unknown order 9 falls back to the lines of order 0.
    const Case cases[] = {
        {127, " ", 2, {"Album", "", "1.Title Artist 3:45 From", "2.Second   "}},
        {127, " ", 0, {"Album", "", "1.Title 3:45 Artist From", "2.Second   "}},
        {124, "-", 1, {"1.3:45-Title-Artist-From", "2.-Second--"}},
        {124, "-", 4, {"1.3:45-Title-Artist-From", "2.-Second--"}},
        {124, "/", 3, {"1.Artist/Title/3:45/From", "2./Second//"}},
        {124, "\t", 5, {"1.3:45\tArtist\tTitle\tFrom", "2.\t\tSecond\t"}},
        {0x0C, " ", 0, {"1.Title", "2.Second"}},                 // number and title only
        {0x28, "・", 0, {"Title・3:45", "Second・"}},             // no number: no leading separator
        {0x10, "・", 3, {"Artist", ""}},
        {0x04, " ", 0, {"1.", "2."}},
        {0x01, " ", 0, {"Album", "", ""}},                          // empty track lines still count
        {0x02, " ", 0, {"", "", ""}},
        {0x6C, "", 0, {"1.Title3:45From", "2.Second"}},
        {127, " ", 9, {"Album", "", "1.Title 3:45 Artist From", "2.Second   "}},  // unknown order: the first
    };
    for (const Case& c : cases) {
        TASOptRec options;
        options.Flags = c.flags;
        options.Separator = QString::fromUtf8(c.separator);
        options.Order = c.order;
        // The list starts with a stale entry so that each case also shows that AlbumToLines
        // replaces the list rather than appending to it.
        QStringList lines{"stale"};
        AlbumToLines(a, lines, options);
        EXPECT_EQ(lines, c.lines) << int(c.flags) << " order " << c.order;
    }
    QStringList defaults;
    // The default options give the same lines as cases[1]: flags 127, a space separator and order
    // 0.
    AlbumToLines(a, defaults);
    EXPECT_EQ(defaults, cases[1].lines);
    // Orders 4 and 1 share a caption, which matches their identical output above.
    EXPECT_EQ(AlbumOrderCaption(4), AlbumOrderCaption(1));
}

}  // namespace
