// An independent reader sees the album database as albums laid out by name.
#include "album/UAlbumInfo.h"
#include "tests/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Python script that prints one line per storage or stream of the file given as its argument, in
// sorted path order, with the path parts joined by backslashes; a stream's line also carries its
// content in hex after a space.
const char* const kListTree = R"(
import olefile, sys
ole = olefile.OleFileIO(sys.argv[1])
for entry in sorted(ole.listdir(streams=True, storages=True)):
    path = "/".join(entry)
    if ole.get_type(path) == olefile.STGTY_STREAM:
        print("\\".join(entry), ole.openstream(path).read().hex())
    else:
        print("\\".join(entry))
)";

TEST(AlbumsInterop, OlefileListsOneStreamPerAlbum)
{
    // The test runs only where python3 has the olefile module.
    VELMORA_REQUIRE_PEER(TestSupport::HavePythonModule(QStringLiteral("olefile")), "python3-olefile");
    QTemporaryDir dir;
    const QString file = dir.filePath("Albums.dat");
    // "Albums" comes first because Python sorts the one-part path ("Albums",) before every longer
    // path that starts with it.
    QStringList expected{"Albums"};
    {
        // The inner scope destroys the database, and with it the open file, before Python reads
        // the file.
        TAlbums db(file, false);
        for (int i = 0; i < 12; ++i) {
            TAlbumInfo a;
            a.Title = QStringLiteral("アルバム %1").arg(i);
            a.Tracks().Add()->Title = QStringLiteral("曲");
            db.Put(a, -1);
        }
        db.Delete(3);
        TAlbumInfo first;
        first.Title = "first";
        db.Insert(first, 0);
        // Building the expected lines in index order also checks that the stream names sort in the
        // same order as the albums' positions after the delete and insert above.
        for (int i = 0; i < db.Count(); ++i)
            expected << "Albums\\" + db.Name(i) + " " + QString::fromLatin1(WriteAlbumStream(db.Items(i)).toHex());
    }
    QByteArray out, err;
    ASSERT_EQ(TestSupport::Run("/usr/bin/python3", {"-c", kListTree, file}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts), expected);
}

}  // namespace
