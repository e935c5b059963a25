/*
 * Checks the compound-document layer. TFileStorage and TTemporaryStorage act as roots, TDocStorage
 * nodes are opened by backslash paths from a root or another storage, and TDocStream streams also
 * serve as a QIODevice. The name lists kept in a stream (TDocNameList, TDocStreamList,
 * TDocStorageList) and AtomicFile are checked too. Paths ignore case and accept "." and "..".
 * Failures arrive as exceptions, and codeOf turns them into StgResult codes. Roots track changes
 * and reuse open storages, and a created file replaces the one on disk only when Commit succeeds.
 */
#include "core/UDocFile.h"

#include "core/AtomicFile.h"
#include "core/CodePage.h"

#include "tests/core/CompoundFileRaw.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace FileMode;
using RawCfb::codeOf;

// Opens with fmCreate, which also makes any missing storages on the path; the stream closes when s
// goes out of scope.
void writeStream(TDocStorage* storage, const QString& name, const QByteArray& bytes)
{
    TDocStream s(storage, fmCreate, name);
    s.Write(bytes.constData(), int32_t(bytes.size()));
}

// A freshly opened stream starts at position zero, so readAll returns its whole content.
QByteArray readStream(TDocStorage* storage, const QString& name)
{
    TDocStream s(storage, fmOpenRead, name);
    return s.Stream().readAll();
}

class DocFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name = QStringLiteral("doc.vmd")) const { return dir.filePath(name); }
};

TEST(DocFile, OpenModeTable)
{
    const std::pair<uint16_t, uint32_t> cases[] = {
        {0xFFFF, 0x1012}, {0x0000, 0x10}, {0x0001, 0x11}, {0x0002, 0x12}, {0x0010, 0x10},
        {0x0020, 0x20},   {0x0032, 0x32}, {0x0040, 0x40}, {0x0042, 0x42}, {0x0021, 0x21},
    };
    for (const auto& [mode, flags] : cases) {
        SCOPED_TRACE(mode);
        // Each row pairs a 16-bit open mode with the exact flag word MapOpenMode must return.
        EXPECT_EQ(MapOpenMode(mode), flags);
    }
}

TEST_F(DocFileTest, RootModes)
{
    {
        TFileStorage created(path(), fmCreate);
        // A newly created file reports the same flags as one opened for writing or reading and
        // writing.
        EXPECT_EQ(created.Mode(), 0x12u);
        created.Commit();
    }
    const std::pair<uint16_t, uint32_t> cases[] = {{fmOpenRead, 0x10}, {fmOpenWrite, 0x12}, {fmOpenReadWrite, 0x12},
                                                   {fmOpenRead | fmShareDenyNone, 0x40}};
    for (const auto& [mode, flags] : cases) {
        SCOPED_TRACE(mode);
        TFileStorage file(path(), mode);
        EXPECT_EQ(file.Mode(), flags);
        // CanWrite follows the two lowest flag bits, so only the read-only and shared-read rows
        // cannot write.
        EXPECT_EQ(file.CanWrite(), (flags & 3) != 0);
        EXPECT_EQ(file.Root(), &file);
        // A file root is its own Root and has the empty path.
        EXPECT_EQ(file.Path(), QString());
    }
    TTemporaryStorage temp;
    EXPECT_EQ(temp.Mode(), 0x12u);
}

TEST_F(DocFileTest, OpenStoragesAreReused)
{
    TTemporaryStorage root;
    // ac and ab both pass through A, written "A" and "a", so the second open finds the same node;
    // each Chain holds root, A and the leaf.
    TDocStorage ac(&root, true, QStringLiteral("A\\C"));
    TDocStorage ab(&root, true, QStringLiteral("a\\B"));
    ASSERT_EQ(ab.Chain().size(), 3u);
    EXPECT_TRUE(ab.Chain()[1] == ac.Chain()[1]);  // the open A
    // "A\\b\\." normalizes to "A\\b", so even without create it shares all three chain entries
    // with ab.
    TDocStorage ab2(&root, false, QStringLiteral("A\\b\\."));
    EXPECT_EQ(ab2.Path(), QStringLiteral("A\\b"));
    ASSERT_EQ(ab2.Chain().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(ab2.Chain()[i] == ab.Chain()[i]);
    // OpenStorages lists the open TDocStorage objects in the order they were built.
    EXPECT_EQ(root.OpenStorages(), (std::vector<TDocStorage*>{&ac, &ab, &ab2}));
    {
        // A storage that was removed and made again is not reused.
        EXPECT_TRUE(root.DeleteElement(QStringLiteral("A")));
        TDocStorage again(&root, true, QStringLiteral("A\\C"));
        EXPECT_TRUE(again.Storage().isAlive());
        // After A is deleted and made again, the new node differs from the one ac still holds, so
        // a stale node is never handed out.
        EXPECT_FALSE(again.Chain()[1] == ac.Chain()[1]);
    }
    // Destroying again removes it from the open list, which leaves the three from before.
    EXPECT_EQ(root.OpenStorages().size(), 3u);
}

TEST_F(DocFileTest, CreatingAStreamCreatesItsStorages)
{
    TTemporaryStorage root;
    writeStream(&root, QStringLiteral("A\\B\\S"), "data");
    EXPECT_TRUE(root.StorageExists(QStringLiteral("A\\B")));
    EXPECT_EQ(readStream(&root, QStringLiteral("a\\b\\s")), QByteArray("data"));
    TDocStorage a(&root, false, QStringLiteral("A"));
    EXPECT_EQ(readStream(&a, QStringLiteral("B\\S")), QByteArray("data"));
    // A missing middle storage, a missing storage in front of a stream and a missing stream all
    // report FileNotFound instead of creating anything.
    EXPECT_EQ(codeOf([&] { TDocStorage missing(&root, false, QStringLiteral("A\\X")); }), StgResult::FileNotFound);
    EXPECT_EQ(codeOf([&] { TDocStream missing(&root, fmOpenRead, QStringLiteral("A\\X\\S")); }), StgResult::FileNotFound);
    EXPECT_EQ(codeOf([&] { TDocStream missing(&root, fmOpenRead, QStringLiteral("A\\B\\T")); }), StgResult::FileNotFound);
}

TEST_F(DocFileTest, ExistenceAndDeletion)
{
    TTemporaryStorage root;
    writeStream(&root, QStringLiteral("A\\B\\S"), "x");
    writeStream(&root, QStringLiteral("A\\T"), "y");
    TDocStorage a(&root, false, QStringLiteral("A"));
    struct Case {
        const char* name;
        bool stream, storage;
    };
    const Case cases[] = {
        {"A\\T", true, false}, {"A\\B", false, true}, {"A\\B\\S", true, false}, {"A\\X\\S", false, false},
        {"X", false, false},   {"A", false, true},    {"A\\b\\s", true, false}, {"", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(root.StreamExists(QString::fromUtf8(c.name)), c.stream);
        EXPECT_EQ(root.StorageExists(QString::fromUtf8(c.name)), c.storage);
    }
    // ".." from A climbs to the root and then comes back down into A.
    EXPECT_TRUE(a.StreamExists(QStringLiteral("..\\A\\T")));
    // DeleteElement returns false both for a missing element and for one whose storage is missing,
    // without throwing.
    EXPECT_FALSE(root.DeleteElement(QStringLiteral("A\\Missing")));
    EXPECT_FALSE(root.DeleteElement(QStringLiteral("NoStorage\\Missing")));
    // Deleting storage B also removes the stream S inside it.
    EXPECT_TRUE(a.DeleteElement(QStringLiteral("B")));
    EXPECT_FALSE(root.StreamExists(QStringLiteral("A\\B\\S")));
    EXPECT_FALSE(root.StorageExists(QStringLiteral("A\\B")));
    EXPECT_TRUE(root.StreamExists(QStringLiteral("A\\T")));
}

TEST_F(DocFileTest, MoveCopyAndListing)
{
    TTemporaryStorage root;
    writeStream(&root, QStringLiteral("A\\S1"), "1");
    writeStream(&root, QStringLiteral("A\\Sub\\S2"), "2");
    writeStream(&root, QStringLiteral("A\\Long name"), "3");
    // "B\\..\\Moved" resolves to Moved at the root even though B never existed.
    root.MoveElement(QStringLiteral("A\\S1"), QStringLiteral("B\\..\\Moved"));
    EXPECT_EQ(readStream(&root, QStringLiteral("Moved")), QByteArray("1"));
    EXPECT_FALSE(root.StreamExists(QStringLiteral("A\\S1")));

    TDocStorage a(&root, false, QStringLiteral("A"));
    QStringList storages, streams;
    a.GetStorageNames(storages);
    a.GetStreamNames(streams);
    EXPECT_EQ(storages, QStringList{QStringLiteral("Sub")});
    // Only direct children are listed: S2 belongs to Sub, and S1 was moved away.
    EXPECT_EQ(streams, QStringList{QStringLiteral("Long name")});

    TTemporaryStorage other;
    writeStream(&other, QStringLiteral("Sub\\Old"), "old");
    // A's children are copied into other's root.
    a.CopyTo(&other);
    EXPECT_EQ(readStream(&other, QStringLiteral("Sub\\S2")), QByteArray("2"));
    EXPECT_FALSE(other.StreamExists(QStringLiteral("Sub\\Old")));  // replaced, not merged
}

TEST_F(DocFileTest, StreamPositionsAndSizes)
{
    TTemporaryStorage root;
    TDocStream s(&root, fmCreate, QStringLiteral("S"));
    EXPECT_EQ(s.Write("abcdef", 6), 6);
    // A zero-length write returns 0 and does not move the position.
    EXPECT_EQ(s.Write("x", 0), 0);
    // Six bytes leave the position at 6, and moving back 2 gives 4, so a read of 8 returns only
    // the 2 bytes left.
    EXPECT_EQ(s.Seek(-2, soFromCurrent), 4);
    char buf[8] = {};
    EXPECT_EQ(s.Read(buf, 8), 2);
    EXPECT_EQ(QByteArray(buf, 2), QByteArray("ef"));
    // A negative count reads nothing.
    EXPECT_EQ(s.Read(buf, -1), 0);
    EXPECT_EQ(s.Seek(-6, soFromEnd), 0);
    // Seeking before the start raises InvalidFunction instead of stopping at zero.
    EXPECT_EQ(codeOf([&] { s.Seek(-1, soFromBeginning); }), StgResult::InvalidFunction);
    s.SetSize(3);
    // Shrinking below the position pulls the position back to the new end, from 6 to 3.
    EXPECT_EQ(s.Position(), 3);
    EXPECT_EQ(s.Size(), 3);
    s.SetSize(0);
    s.Write("new", 3);
    EXPECT_EQ(s.Stream().readAll(), QByteArray("new"));
    // Positions past 4 GB come back as their low 32 bits.
    EXPECT_EQ(s.Seek(int32_t(0x7FFFFFFF), soFromBeginning), 0x7FFFFFFF);
    // Seek returns only the low 32 bits of the 64-bit position as an int32. Two seeks of
    // 0x7FFFFFFF reach 0xFFFFFFFE, and 3 more reach 0x100000001, which comes back as 1 while
    // Position reports the full value.
    EXPECT_EQ(s.Seek(int32_t(0x7FFFFFFF), soFromCurrent), int32_t(0xFFFFFFFE));
    EXPECT_EQ(s.Seek(3, soFromCurrent), 1);
    EXPECT_EQ(s.Position(), 0x100000001LL);

    // As a device, for code that reads and writes through Qt.
    TDocStream d(&root, fmCreate, QStringLiteral("D"));
    {
        // The QDataStream is scoped so that its writes are done before the seek back to the start.
        QDataStream out(&d);
        out << QStringLiteral("ラベル") << qint32(42);
    }
    d.seek(0);
    QDataStream in(&d);
    QString text;
    qint32 number = 0;
    in >> text >> number;
    EXPECT_EQ(text, QStringLiteral("ラベル"));
    EXPECT_EQ(number, 42);

    TDocStream readOnly(&root, fmOpenRead, QStringLiteral("S"));
    // A stream opened with fmOpenRead refuses writes with AccessDenied.
    EXPECT_EQ(codeOf([&] { readOnly.Write("z", 1); }), StgResult::AccessDenied);
}

TEST_F(DocFileTest, ChangeTest)
{
    TTemporaryStorage root;
    EXPECT_FALSE(root.IsChanged());
    writeStream(&root, QStringLiteral("S"), "x");
    EXPECT_TRUE(root.IsChanged());
    // ResetChanged(false) clears the flag, and ResetChanged(true) further down sets it without any
    // edit.
    root.ResetChanged(false);
    EXPECT_FALSE(root.IsChanged());
    {
        TDocStream s(&root, fmOpenReadWrite, QStringLiteral("S"));
        s.Write("y", 1);  // same size, same names: still a change
    }
    EXPECT_TRUE(root.IsChanged());
    root.ResetChanged(false);
    readStream(&root, QStringLiteral("S"));
    // Reading a stream does not count as a change.
    EXPECT_FALSE(root.IsChanged());
    root.ResetChanged(true);
    EXPECT_TRUE(root.IsChanged());
}

TEST_F(DocFileTest, LoadAndSave)
{
    {
        TFileStorage file(path(), fmCreate);
        writeStream(&file, QStringLiteral("Sheets\\NameList0\\Info"), "info");
        writeStream(&file, QStringLiteral("Gone"), "gone");
        file.Commit();
    }
    TTemporaryStorage doc;
    doc.LoadFromFile(path());
    // Loading replaces the content without marking the document changed.
    EXPECT_FALSE(doc.IsChanged());
    EXPECT_EQ(readStream(&doc, QStringLiteral("Sheets\\NameList0\\Info")), QByteArray("info"));
    EXPECT_TRUE(doc.DeleteElement(QStringLiteral("Gone")));
    writeStream(&doc, QStringLiteral("New"), QByteArray(10000, 'n'));
    EXPECT_TRUE(doc.IsChanged());
    doc.SaveToFile(path());
    // A successful save clears the change flag.
    EXPECT_FALSE(doc.IsChanged());

    TFileStorage saved(path(), fmOpenRead);
    QStringList streams;
    saved.GetStreamNames(streams);
    // Only New is listed at the top, because Gone was deleted and Sheets is a storage.
    EXPECT_EQ(streams, QStringList{QStringLiteral("New")});
    EXPECT_EQ(readStream(&saved, QStringLiteral("Sheets\\NameList0\\Info")), QByteArray("info"));
    // A successful save leaves no temporary file beside the document.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("doc.vmd")});
}

TEST_F(DocFileTest, FailedLoadOrSaveKeepsWhatWasThere)
{
    {
        TFileStorage file(path(), fmCreate);
        writeStream(&file, QStringLiteral("Old"), "old");
        file.Commit();
    }
    TTemporaryStorage doc;
    writeStream(&doc, QStringLiteral("Mine"), "mine");
    // Another writer holds the file: the save is refused, the file stays.
    {
        TFileStorage writer(path(), fmOpenReadWrite);
        // While another storage holds the file open for reading and writing, both saving and
        // loading fail with ShareViolation, and doc keeps its own content.
        EXPECT_EQ(codeOf([&] { doc.SaveToFile(path()); }), StgResult::ShareViolation);
        EXPECT_EQ(codeOf([&] { doc.LoadFromFile(path()); }), StgResult::ShareViolation);
    }
    EXPECT_EQ(readStream(&doc, QStringLiteral("Mine")), QByteArray("mine"));
    {
        TFileStorage file(path(), fmOpenRead);
        EXPECT_TRUE(file.StreamExists(QStringLiteral("Old")));
    }
    // Not a compound file.
    QFile text(dir.filePath(QStringLiteral("text.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(2000, 't'));
    text.close();
    // 2000 bytes of plain text lack the compound-file header, so the load reports InvalidHeader.
    EXPECT_EQ(codeOf([&] { doc.LoadFromFile(text.fileName()); }), StgResult::InvalidHeader);
    // Saving into a folder that does not exist reports PathNotFound.
    EXPECT_EQ(codeOf([&] { doc.SaveToFile(dir.filePath(QStringLiteral("missing/doc.vmd"))); }), StgResult::PathNotFound);
    EXPECT_EQ(readStream(&doc, QStringLiteral("Mine")), QByteArray("mine"));
    // A created file abandoned by an exception never replaces the old one.
    try {
        // fmCreate over an existing document writes to a new file, and destroying it without
        // Commit discards that file.
        TFileStorage file(path(), fmCreate);
        writeStream(&file, QStringLiteral("Half"), "half");
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    // So is one that was never committed.
    {
        TFileStorage file(path(), fmCreate);
        writeStream(&file, QStringLiteral("Half"), "half");
    }
    TFileStorage file(path(), fmOpenRead);
    EXPECT_TRUE(file.StreamExists(QStringLiteral("Old")));
    EXPECT_FALSE(file.StreamExists(QStringLiteral("Half")));
    // Neither abandoned creation left a file in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("doc.vmd"), QStringLiteral("text.txt")}));
}

TEST_F(DocFileTest, AFailedReplacementIsNeverReportedAsDone)
{
    {
        TFileStorage file(path(), fmCreate);
        writeStream(&file, QStringLiteral("Old"), "old");
        file.Commit();
    }
    {
        TFileStorage file(path(), fmCreate);
        writeStream(&file, QStringLiteral("New"), "new");
        // A folder takes the document's place before the new content can.
        const QString kept = path(QStringLiteral("kept.vmd"));
        ASSERT_TRUE(QFile::rename(path(), kept));
        ASSERT_TRUE(QDir().mkdir(path()));
        // Moving the document away and putting a folder in its place makes Commit fail with
        // WriteFault.
        EXPECT_EQ(codeOf([&] { file.Commit(); }), StgResult::WriteFault);
        // A retry must not write to the orphaned file and claim success.
        writeStream(&file, QStringLiteral("More"), "more");
        // The second Commit fails the same way after more writes, instead of reporting success for
        // content that never reached the path.
        EXPECT_EQ(codeOf([&] { file.Commit(); }), StgResult::WriteFault);
        ASSERT_TRUE(QDir().rmdir(path()));
        ASSERT_TRUE(QFile::rename(kept, path()));
    }
    // Once the original is back, it holds only its old stream.
    TFileStorage file(path(), fmOpenRead);
    QStringList streams;
    file.GetStreamNames(streams);
    EXPECT_EQ(streams, QStringList{QStringLiteral("Old")});
    EXPECT_EQ(readStream(&file, QStringLiteral("Old")), QByteArray("old"));
}

TEST_F(DocFileTest, TemporaryFilesLeaveNothingBehind)
{
    QTemporaryDir tmp;
    // TMPDIR is pointed at an empty folder so any temporary file the storage makes can be seen,
    // and it is restored at the end.
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toUtf8());
    {
        TTemporaryStorage doc;
        writeStream(&doc, QStringLiteral("S"), QByteArray(50000, 's'));
        // The lambda creates and commits the file before LoadFromFile runs, and the load replaces
        // doc's earlier content, including the 50000-byte stream.
        doc.LoadFromFile([&] {
            TFileStorage file(path(), fmCreate);
            writeStream(&file, QStringLiteral("T"), "t");
            file.Commit();
            return path();
        }());
        EXPECT_EQ(readStream(&doc, QStringLiteral("T")), QByteArray("t"));
        // While doc is still open, no file is visible in the temporary folder.
        EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    // After doc is destroyed the folder is still empty.
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    qputenv("TMPDIR", saved);
}

TEST_F(DocFileTest, NameListSerialsAreNeverReused)
{
    TTemporaryStorage doc;
    {
        TDocStreamList list(&doc, QStringLiteral("Sheets\\Preview"));
        // Building the list writes its stream at once, before any name is added.
        EXPECT_TRUE(doc.StreamExists(QStringLiteral("Sheets\\Preview")));  // made at once
        EXPECT_EQ(list.BaseName(), QStringLiteral("Preview"));
        // AddNew returns the new entry's index, and names are the base name plus a serial that
        // starts at 0.
        EXPECT_EQ(list.Strings(list.AddNew()), QStringLiteral("Preview0"));
        EXPECT_EQ(list.FullPath(0), QStringLiteral("Sheets\\Preview0"));
        // The name is listed, but its stream exists only after it is opened with fmCreate.
        EXPECT_FALSE(list.ElementExists(0));
        list.OpenStream(0, fmCreate)->Write("png", 3);
        EXPECT_TRUE(list.ElementExists(0));
        EXPECT_FALSE(list.ElementExists(1));
        list.RemoveElement(0);
        EXPECT_FALSE(doc.StreamExists(QStringLiteral("Sheets\\Preview0")));
        EXPECT_EQ(list.Count(), 0);
        // After Preview0 is removed the next serial is 1, so the freed 0 is not handed out again.
        EXPECT_EQ(list.Strings(list.AddNew()), QStringLiteral("Preview1"));
    }
    doc.SaveToFile(path());
    TTemporaryStorage again;
    again.LoadFromFile(path());
    TDocStorageList list(&again, QStringLiteral("Sheets\\Preview"));
    // The counter was saved with the document, so after the reload it is still 2.
    EXPECT_EQ(list.NextSerial(), 2);
    EXPECT_EQ(list.Names(), QStringList{QStringLiteral("Preview1")});
    EXPECT_EQ(list.Strings(list.AddNew()), QStringLiteral("Preview2"));
    // OpenStorage with true creates the storage for the entry at index 1.
    std::unique_ptr<TDocStorage> made = list.OpenStorage(1, true);
    EXPECT_EQ(made->Path(), QStringLiteral("Sheets\\Preview2"));
    EXPECT_TRUE(list.ElementExists(1));
    // The stream holds a four-byte counter, lowest byte first, which is 3 after Preview2, followed
    // by each name ending in CR LF.
    EXPECT_EQ(readStream(&again, QStringLiteral("Sheets\\Preview")),
              QByteArray("\x03\0\0\0Preview1\r\nPreview2\r\n", 4 + 20));
}

TEST_F(DocFileTest, NameListStreamLayout)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        int32_t serial;
        QStringList names;
    };
    // A line may end in CR, LF or CR LF, and the last line may have no end. "c\r\n\r\nd" gives
    // "c", an empty name, then "d". The counter is read as signed, so four 0xFF bytes give -1.
    const Case cases[] = {
        {"empty stream", QByteArray(), 0, {}},
        {"counter only", QByteArray("\x07\0\0\0", 4), 7, {}},
        {"CR LF lines", QByteArray("\x02\0\0\0a0\r\nb1\r\n", 12), 2, {"a0", "b1"}},
        {"CR, LF and a last line without end", QByteArray("\x05\0\0\0a\rb\nc\r\n\r\nd", 14), 5, {"a", "b", "c", "", "d"}},
        {"negative counter", QByteArray("\xFF\xFF\xFF\xFF", 4), -1, {}},
        {"code page 932", QByteArray("\x01\0\0\0", 4) + CodePage::fromUnicode(QStringLiteral("表面\r\n")), 1,
         {QStringLiteral("表面")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTemporaryStorage doc;
        writeStream(&doc, QStringLiteral("List"), c.bytes);
        TDocNameList list(&doc, QStringLiteral("List"));
        EXPECT_EQ(list.NextSerial(), c.serial);
        EXPECT_EQ(list.Names(), c.names);
        // Reading does not write the list back.
        EXPECT_EQ(readStream(&doc, QStringLiteral("List")), c.bytes);
    }
    // Any change rewrites the whole list.
    TTemporaryStorage doc;
    writeStream(&doc, QStringLiteral("List"), QByteArray("\x09\0\0\0one\r\ntwo\r\nthree\r\n", 4 + 16));
    TDocNameList list(&doc, QStringLiteral("List"));
    list.Delete(0);
    list.SetStrings(0, QStringLiteral("2"));
    // Delete(0) drops "one" and SetStrings(0) replaces "two". Each change rewrites the stream, and
    // the counter 9 is kept.
    EXPECT_EQ(readStream(&doc, QStringLiteral("List")), QByteArray("\x09\0\0\0" "2\r\nthree\r\n", 4 + 10));
    list.Move(1, 0);
    // After Move(1, 0) "three" comes first, and IndexOf finds it regardless of case.
    EXPECT_EQ(list.IndexOf(QStringLiteral("THREE")), 0);
    // An index past the end throws instead of returning empty text.
    EXPECT_THROW(list.Strings(5), Exception);
}

TEST_F(DocFileTest, NameListOnAReadOnlyRoot)
{
    {
        TFileStorage file(path(), fmCreate);
        TDocNameList list(&file, QStringLiteral("Names"));
        list.Add(QStringLiteral("Face0"));
        file.Commit();
    }
    TFileStorage file(path(), fmOpenRead);
    TDocNameList list(&file, QStringLiteral("Names"));
    EXPECT_EQ(list.Names(), QStringList{QStringLiteral("Face0")});
    // On a read-only root, a list whose stream is missing cannot be made, so building it reports
    // FileNotFound; adding to an existing list is refused with AccessDenied.
    EXPECT_EQ(codeOf([&] { TDocNameList missing(&file, QStringLiteral("Missing")); }), StgResult::FileNotFound);
    EXPECT_EQ(codeOf([&] { list.Add(QStringLiteral("x")); }), StgResult::AccessDenied);
}

TEST(AtomicFile, ReplacesOnlyOnCommit)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("data.ppr"));
    AtomicFile::WriteAll(target, "first");
    // Owner-only permissions are set here so that later replacements can be checked to keep them.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        // The file is destroyed without Commit, so the target keeps "first".
        AtomicFile file(target);
        file.Write("second");
        // Where the file system has unnamed files, the new one shows up only
        // at Commit; elsewhere it is a hidden file beside the target.
        const int unnamed = ::open(QFile::encodeName(dir.path()).constData(), O_TMPFILE | O_RDWR, 0600);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), unnamed >= 0 ? 1 : 2);
        if (unnamed >= 0)
            ::close(unnamed);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.ppr")});
    QFile in(target);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("first"));
    in.close();
    // WriteAll writes and commits in one call.
    AtomicFile::WriteAll(target, "third");
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("third"));
    // The replacement keeps the permissions of the file it replaces.
    const QFileDevice::Permissions p = QFile::permissions(target);
    EXPECT_TRUE(p.testFlag(QFileDevice::WriteOwner));
    EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // The constructor throws EAtomicFile when the target's folder does not exist.
    EXPECT_THROW(AtomicFile(dir.filePath(QStringLiteral("no/such/folder/file"))), EAtomicFile);

    // Through a link, the file it points to is replaced and the link stays.
    const QString link = dir.filePath(QStringLiteral("link.ppr"));
    ASSERT_TRUE(QFile::link(target, link));
    // Writing through the link replaces the file it points to and leaves the link in place.
    AtomicFile::WriteAll(link, "fourth");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QFile viaTarget(target);
    ASSERT_TRUE(viaTarget.open(QIODevice::ReadOnly));
    EXPECT_EQ(viaTarget.readAll(), QByteArray("fourth"));

    // A secret replacing a readable file is the owner's alone.
    const QString secret = dir.filePath(QStringLiteral("secret"));
    AtomicFile::WriteAll(secret, "open");
    QFile::setPermissions(secret, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                      QFileDevice::ReadOther);
    // OwnerOnly removes group and other read access even though the old file had it. The mask
    // below ignores ReadUser and WriteUser, Qt's flags for the current user.
    AtomicFile::WriteAll(secret, "hidden", AtomicFile::OwnerOnly);
    EXPECT_EQ(QFile::permissions(secret) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace
