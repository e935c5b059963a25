/*
 * Exercises the compound-file layer end to end. Streams are written through Storage handles and
 * then either committed to disk or kept in a temporary file. The results are reopened, or read as
 * raw bytes through the RawCfb helpers so the on-disk structure can be checked. Each test builds
 * its own file in the fixture's temporary directory, so tests share no state. Failures are checked
 * through codeOf, which gives the StgResult code of a call, and 0 when the call succeeds. Every
 * damaged-file case starts from one good file and alters it in a single place.
 */
#include "core/cfb/CompoundFile.h"

#include "tests/core/CompoundFileRaw.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

using namespace cfb;
using RawCfb::codeOf;
using RawCfb::pattern;

namespace {

// Creates or replaces the named stream and writes all of bytes from offset 0; an empty array
// writes nothing and leaves a zero-length stream.
void put(const Storage& storage, const QString& name, const QByteArray& bytes)
{
    storage.createStream(name).write(0, bytes.constData(), bytes.size());
}

// Opens the named stream without write access and returns its whole content.
QByteArray get(const Storage& storage, const QString& name)
{
    return storage.openStream(name, false).readAll();
}

// Each test gets a fresh temporary directory, which is removed with the fixture, so files on disk
// never carry over between tests.
class CompoundFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Default file name for tests that write one file to disk.
    QString path(const QString& name = QStringLiteral("doc.vmd")) const { return dir.filePath(name); }
};

TEST_F(CompoundFileTest, StreamsOfEverySizeSurviveAReopen)
{
    // Sizes around the unit of the mini stream, the cutoff and the sector.
    const qsizetype sizes[] = {0, 1, 63, 64, 65, 511, 512, 513, 4095, 4096, 4097, 70000};
    {
        // The inner scope closes the writing handles before the reopen below; a writer still
        // holding the file would make Open with Read fail with ShareViolation.
        Storage root = CompoundFile::Create(path());
        Storage sub = root.createStorage(QStringLiteral("Sheets"));
        int i = 0;
        for (qsizetype n : sizes) {
            // Seeds 0..11 for root streams and 100..111 for the sub-storage keep every stream's
            // content distinct, so a mixed-up chain would show as a mismatch.
            put(root, QStringLiteral("S%1").arg(n), pattern(n, i));
            put(sub, QStringLiteral("T%1").arg(n), pattern(n, i + 100));
            ++i;
        }
        CompoundFile::Commit(root);
    }
    Storage root = CompoundFile::Open(path(), OpenAccess::Read);
    Storage sub = root.openStorage(QStringLiteral("Sheets"), false);
    int i = 0;
    for (qsizetype n : sizes) {
        SCOPED_TRACE(n);
        EXPECT_EQ(get(root, QStringLiteral("S%1").arg(n)), pattern(n, i));
        EXPECT_EQ(get(sub, QStringLiteral("T%1").arg(n)), pattern(n, i + 100));
        // The stored size must match exactly, e.g. 4097 and not a whole number of 512-byte
        // sectors.
        EXPECT_EQ(root.openStream(QStringLiteral("S%1").arg(n), false).size(), uint64_t(n));
        ++i;
    }
}

TEST_F(CompoundFileTest, ResizingKeepsContentAndGrownBytesReadAsZero)
{
    // Every move between the mini stream and regular sectors, both ways.
    struct Case {
        qsizetype from, to;
    };
    // Includes the exact boundary pair 4095/4096, large jumps of 100000 bytes each way, and a
    // shrink to zero.
    const Case cases[] = {{100, 50}, {100, 3000}, {3000, 5000}, {5000, 3000}, {5000, 100}, {100000, 10},
                          {10, 100000}, {4096, 4095}, {4095, 4096}, {600, 1000}, {70000, 0}};
    Storage root = CompoundFile::CreateTemporary(QStringLiteral("test"));
    // A neighbour whose bytes must never change.
    const QByteArray other = pattern(9000, 99);
    put(root, QStringLiteral("Other"), other);
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(c.from).arg(c.to).toStdString());
        // Recreating S each round starts from an empty stream, so each case is independent of the
        // one before.
        Stream s = root.createStream(QStringLiteral("S"));
        const QByteArray data = pattern(c.from, i++);
        s.write(0, data.constData(), data.size());
        // Shrinking first and growing again must not bring old bytes back.
        s.setSize(uint64_t(std::min(c.from, c.to) / 2));
        s.setSize(uint64_t(c.to));
        QByteArray expected = data.left(std::min(c.from, c.to) / 2);
        expected.append(QByteArray(c.to - expected.size(), '\0'));
        EXPECT_EQ(s.readAll(), expected);
        // Other is checked after every case, because moving S between storage kinds frees and
        // reallocates sectors that must never include Other's.
        EXPECT_EQ(get(root, QStringLiteral("Other")), other);
    }
}

TEST_F(CompoundFileTest, WritingPastTheEndFillsTheGapWithZeros)
{
    Storage root = CompoundFile::CreateTemporary(QStringLiteral("test"));
    Stream s = root.createStream(QStringLiteral("S"));
    s.write(0, pattern(6000, 1).constData(), 6000);
    // Cutting to 10 leaves the old bytes 10..5999 behind in storage; they must not reappear when
    // the stream grows again.
    s.setSize(10);
    s.write(5000, "xyz", 3);
    // Writing 3 bytes at offset 5000 grows the stream to 5003 bytes: the 10 kept bytes, 4990 zeros
    // for the gap, then xyz.
    QByteArray expected = pattern(10, 1) + QByteArray(4990, '\0') + "xyz";
    EXPECT_EQ(s.readAll(), expected);
    // Positions no file can reach are refused, not wrapped around.
    EXPECT_EQ(codeOf([&] { s.write(~uint64_t(0) - 1, "xyz", 3); }), StgResult::InvalidParameter);
    // An end near 2^60 still fits in 64 bits, so it is reported as too large rather than as a bad
    // parameter.
    EXPECT_EQ(codeOf([&] { s.write(uint64_t(1) << 60, "xyz", 3); }), StgResult::DocFileTooLarge);
    // Both refused writes must leave the stream exactly as before.
    EXPECT_EQ(s.readAll(), expected);
}

// A 200000-byte stream uses regular sectors and a 2000-byte one uses the mini stream. Five rounds
// of destroy and recreate at equal sizes can keep the file size unchanged only if both kinds of
// freed space are reused instead of appended.
TEST_F(CompoundFileTest, FreedSectorsAreReused)
{
    Storage root = CompoundFile::Create(path());
    put(root, QStringLiteral("A"), pattern(200000, 1));
    put(root, QStringLiteral("m"), pattern(2000, 2));
    CompoundFile::Commit(root);
    const qint64 before = QFileInfo(path()).size();
    for (int round = 0; round < 5; ++round) {
        root.destroyElement(QStringLiteral("A"));
        root.destroyElement(QStringLiteral("m"));
        put(root, QStringLiteral("A"), pattern(200000, round));
        put(root, QStringLiteral("m"), pattern(2000, round));
    }
    CompoundFile::Commit(root);
    EXPECT_EQ(QFileInfo(path()).size(), before);
    // The last round is round 4, so its pattern is the one that remains.
    EXPECT_EQ(get(root, QStringLiteral("A")), pattern(200000, 4));
}

// 8 MB is 16384 sectors of 512 bytes. With four-byte entries, one table sector maps 128 sectors,
// so at least 128 table sectors are needed.
TEST_F(CompoundFileTest, LargeFileNeedsTheExtendedSectorList)
{
    // More than 109 table sectors: 8 MB of 512-byte sectors.
    const QByteArray big = pattern(8 * 1024 * 1024, 5);
    {
        Storage root = CompoundFile::Create(path());
        put(root, QStringLiteral("Big"), big);
        put(root, QStringLiteral("small"), "abc");
        CompoundFile::Commit(root);
    }
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The committed bytes are inspected directly, so the header counts are checked independently
    // of the library's reader.
    const RawCfb::File raw{f.readAll()};
    EXPECT_GT(RawCfb::get32(raw.bytes, 44), 109u);  // table sectors
    EXPECT_GE(RawCfb::get32(raw.bytes, 72), 1u);    // extension sectors
    // Reading back through a read-write open shows that the extension sectors are followed
    // correctly.
    Storage root = CompoundFile::Open(path(), OpenAccess::ReadWrite);
    EXPECT_EQ(get(root, QStringLiteral("Big")), big);
    EXPECT_EQ(get(root, QStringLiteral("small")), QByteArray("abc"));
}

TEST_F(CompoundFileTest, DirectoryIsAValidOrderedRedBlackTree)
{
    // Many fan-outs, so every shape of the last tree level occurs.
    const int counts[] = {1, 2, 3, 4, 7, 8, 15, 16, 40, 100};
    {
        Storage root = CompoundFile::Create(path());
        for (int n : counts) {
            Storage s = root.createStorage(QStringLiteral("Dir%1").arg(n));
            for (int i = 0; i < n; ++i)
                put(s, QStringLiteral("%1%2").arg(i % 2 ? "item" : "ITEM_").arg(n * 37 % (i + 3) + i), "x");
        }
        // Removing some shows the tree is rebuilt, not just extended.
        Storage s = root.openStorage(QStringLiteral("Dir100"), true);
        for (const ElementStat& e : s.children()) {
            // Six characters means ITEM_ with a one-digit number or item with a two-digit number,
            // so the deleted entries are spread through the tree.
            if (e.name.size() == 6)
                s.destroyElement(e.name);
        }
        CompoundFile::Commit(root);
    }
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    RawCfb::File raw{f.readAll()};
    QStringList top;
    // checkTree returns an empty string when the tree under entry 0 is valid, and fills top with
    // the names in directory order.
    EXPECT_EQ(RawCfb::checkTree(raw, 0, top), QString());
    Storage root = CompoundFile::Open(path(), OpenAccess::Read);
    for (const QString& name : top) {
        SCOPED_TRACE(name.toStdString());
        QStringList names;
        // find(0, name) gives the entry index of a root child, whose own subtree is then checked
        // the same way.
        EXPECT_EQ(RawCfb::checkTree(raw, raw.find(0, name), names), QString());
        // A storage owns no sectors: its entry's start and size are zero.
        EXPECT_EQ(raw.start(raw.find(0, name)), 0u);
        EXPECT_EQ(raw.size(raw.find(0, name)), 0u);
        QStringList listed;
        for (const ElementStat& e : root.openStorage(name, false).children())
            listed.append(e.name);
        EXPECT_EQ(listed, names);  // enumeration follows the directory order
    }
}

TEST_F(CompoundFileTest, NameRules)
{
    Storage root = CompoundFile::CreateTemporary(QStringLiteral("test"));
    // Rejected names are the empty name, 32 characters (one more than the accepted 31), and names
    // containing /, \, : or !.
    const QString bad[] = {QString(), QString(32, u'a'), QStringLiteral("a/b"), QStringLiteral("a\\b"),
                           QStringLiteral("a:b"), QStringLiteral("a!b")};
    for (const QString& name : bad) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(codeOf([&] { root.createStream(name); }), StgResult::InvalidName);
        EXPECT_EQ(codeOf([&] { root.createStorage(name); }), StgResult::InvalidName);
    }
    put(root, QString(31, u'z'), "31");
    put(root, QStringLiteral("ラベル"), "jp");
    // Lookup ignores case: 31 Z characters find the stream stored as 31 z characters.
    EXPECT_EQ(get(root, QString(31, u'Z')), QByteArray("31"));
    EXPECT_EQ(get(root, QStringLiteral("ラベル")), QByteArray("jp"));
    // Names differ only by case: the second replaces the first.
    put(root, QStringLiteral("Info"), "1");
    put(root, QStringLiteral("INFO"), "2");
    EXPECT_EQ(get(root, QStringLiteral("info")), QByteArray("2"));
    // Three children remain: the 31-character name, ラベル, and one entry for Info/INFO.
    EXPECT_EQ(root.children().size(), 3u);
    // Order: shorter names first, then without regard to case.
    std::vector<QString> names;
    for (const ElementStat& e : root.children())
        names.push_back(e.name);
    // ラベル has 3 characters, INFO has 4 and the z name has 31. The stored spelling is the one
    // written last.
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("ラベル"), QStringLiteral("INFO"), QString(31, u'z')}));
}

TEST_F(CompoundFileTest, DestroyMoveRenameAndCopy)
{
    Storage root = CompoundFile::CreateTemporary(QStringLiteral("test"));
    Storage a = root.createStorage(QStringLiteral("A"));
    Storage b = a.createStorage(QStringLiteral("B"));
    put(b, QStringLiteral("S"), pattern(5000, 1));
    put(a, QStringLiteral("T"), "t");
    Storage c = root.createStorage(QStringLiteral("C"));

    // Moves B, with its subtree, from A into C under a new name.
    a.moveElementTo(QStringLiteral("B"), c, QStringLiteral("B2"));
    EXPECT_FALSE(a.hasElement(QStringLiteral("B")));
    EXPECT_EQ(get(c.openStorage(QStringLiteral("B2"), false), QStringLiteral("S")), pattern(5000, 1));
    EXPECT_EQ(get(b, QStringLiteral("S")), pattern(5000, 1));  // the open handle moved along

    a.renameElement(QStringLiteral("T"), QStringLiteral("U"));
    EXPECT_EQ(get(a, QStringLiteral("U")), QByteArray("t"));
    put(a, QStringLiteral("V"), "v");
    // v clashes with the existing V because names compare without case.
    EXPECT_EQ(codeOf([&] { a.renameElement(QStringLiteral("U"), QStringLiteral("v")); }), StgResult::FileAlreadyExists);
    // b now lies inside C, so moving C into b would place a storage within itself.
    EXPECT_EQ(codeOf([&] { root.moveElementTo(QStringLiteral("C"), b, QStringLiteral("C")); }), StgResult::AccessDenied);
    EXPECT_EQ(codeOf([&] { a.renameElement(QStringLiteral("missing"), QStringLiteral("x")); }),
              StgResult::FileNotFound);

    // Copy into another file, replacing what is there.
    Storage other = CompoundFile::CreateTemporary(QStringLiteral("test"));
    Storage oc = other.createStorage(QStringLiteral("C"));
    put(oc, QStringLiteral("Stale"), "old");
    // Copying into an existing storage adds to what is there, so Stale survives.
    c.copyTo(oc);
    EXPECT_TRUE(oc.hasElement(QStringLiteral("Stale")));
    // Copying the whole root replaces other's C, so Stale disappears this time.
    root.copyTo(other);
    EXPECT_FALSE(other.openStorage(QStringLiteral("C"), false).hasElement(QStringLiteral("Stale")));
    EXPECT_EQ(get(other.openStorage(QStringLiteral("C"), false).openStorage(QStringLiteral("B2"), false),
                  QStringLiteral("S")),
              pattern(5000, 1));
    // c lies inside root, so copying root into c is refused.
    EXPECT_EQ(codeOf([&] { root.copyTo(c); }), StgResult::AccessDenied);

    // Destroying a storage takes its subtree, and handles into it fail.
    root.destroyElement(QStringLiteral("C"));
    EXPECT_FALSE(root.hasElement(QStringLiteral("C")));
    EXPECT_FALSE(b.isAlive());
    EXPECT_EQ(codeOf([&] { b.openStream(QStringLiteral("S"), false); }), StgResult::Reverted);
    EXPECT_EQ(codeOf([&] { root.destroyElement(QStringLiteral("C")); }), StgResult::FileNotFound);
}

TEST_F(CompoundFileTest, StorageTimesFollowChanges)
{
    Storage root = CompoundFile::CreateTemporary(QStringLiteral("test"));
    const FileTime before = FileTimeNow();
    Storage a = root.createStorage(QStringLiteral("A"));
    const ElementStat created = a.stat();
    EXPECT_GE(created.creationTime, before);
    EXPECT_EQ(created.creationTime, created.modificationTime);
    // Creation time is set to 1000 and modification time to 2000, so the next change can be seen
    // replacing 2000.
    root.setElementTimes(QStringLiteral("A"), 1000, 2000);
    put(a, QStringLiteral("S"), "x");
    // Adding a stream keeps A's set creation time but gives A a fresh modification time.
    EXPECT_EQ(a.stat().creationTime, 1000u);
    EXPECT_GE(a.stat().modificationTime, before);
    root.setElementTimes(QStringLiteral("A"), 1000, 2000);
    // Writing into an existing child also counts as a change to A.
    a.openStream(QStringLiteral("S"), true).write(0, "y", 1);
    EXPECT_GE(a.stat().modificationTime, before);
    // A stream's modification time reads 0 even after the write.
    EXPECT_EQ(a.openStream(QStringLiteral("S"), false).stat().modificationTime, 0u);
}

TEST_F(CompoundFileTest, AWriterHasTheFileToItself)
{
    { CompoundFile::Commit(CompoundFile::Create(path())); }
    {
        Storage reader1 = CompoundFile::Open(path(), OpenAccess::Read);
        Storage reader2 = CompoundFile::Open(path(), OpenAccess::Read);
        // Two readers may share the file, but a writer is refused while any reader holds it.
        EXPECT_EQ(codeOf([&] { CompoundFile::Open(path(), OpenAccess::ReadWrite); }), StgResult::ShareViolation);
        // A read-only open refuses changes.
        EXPECT_EQ(codeOf([&] { reader1.createStream(QStringLiteral("S")); }), StgResult::AccessDenied);
    }
    // The readers closed at the end of the block above, so the writer can now open the file.
    Storage writer = CompoundFile::Open(path(), OpenAccess::ReadWrite);
    EXPECT_EQ(codeOf([&] { CompoundFile::Open(path(), OpenAccess::Read); }), StgResult::ShareViolation);
    // Create on the same path is also refused while the writer holds the file.
    EXPECT_EQ(codeOf([&] { CompoundFile::Create(path()); }), StgResult::ShareViolation);
    EXPECT_EQ(codeOf([&] { CompoundFile::Open(dir.filePath(QStringLiteral("none")), OpenAccess::Read); }),
              StgResult::FileNotFound);
}

TEST_F(CompoundFileTest, CreatedFileReplacesTheOldOneOnlyOnCommit)
{
    {
        Storage root = CompoundFile::Create(path());
        put(root, QStringLiteral("Old"), "old");
        CompoundFile::Commit(root);
    }
    {
        Storage root = CompoundFile::Create(path());
        put(root, QStringLiteral("New"), "new");
        // Not committed: abandoned.
    }
    Storage root = CompoundFile::Open(path(), OpenAccess::Read);
    EXPECT_TRUE(root.hasElement(QStringLiteral("Old")));
    EXPECT_FALSE(root.hasElement(QStringLiteral("New")));
    // Only doc.vmd remains, so the abandoned creation left no temporary or hidden file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(CompoundFileTest, ThreadsShareOneFile)
{
    Storage root = CompoundFile::CreateTemporary(QStringLiteral("test"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // root is copied into each thread. Each thread makes its own storage, so names never clash
        // while all threads write into one file.
        threads.emplace_back([root, t] {
            Storage mine = root.createStorage(QStringLiteral("T%1").arg(t));
            for (int i = 0; i < 40; ++i) {
                Stream s = mine.createStream(QStringLiteral("S%1").arg(i));
                // Sizes run from 100 to 100+39*211=8329 bytes. From i=19 (4109 bytes) on, a stream
                // crosses the 4096-byte cutoff while being written in 97-byte pieces.
                const QByteArray data = pattern(100 + i * 211, t * 1000 + i);
                for (qsizetype at = 0; at < data.size(); at += 97)
                    s.write(uint64_t(at), data.constData() + at, std::min<qsizetype>(97, data.size() - at));
            }
        });
    }
    for (auto& t : threads)
        t.join();
    for (int t = 0; t < 4; ++t) {
        Storage mine = root.openStorage(QStringLiteral("T%1").arg(t), false);
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(get(mine, QStringLiteral("S%1").arg(i)), pattern(100 + i * 211, t * 1000 + i));
    }
}

TEST_F(CompoundFileTest, ReadsAndExtendsFilesOf4096ByteSectors)
{
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes a file with 4096-byte sectors holding a 5000-byte stream Big and a 100-byte
        // stream Small.
        f.write(RawCfb::version4File(pattern(5000, 4), pattern(100, 5)));
    }
    {
        Storage root = CompoundFile::Open(path(), OpenAccess::ReadWrite);
        EXPECT_EQ(get(root, QStringLiteral("Big")), pattern(5000, 4));
        EXPECT_EQ(get(root, QStringLiteral("Small")), pattern(100, 5));
        put(root, QStringLiteral("Added"), pattern(20000, 6));
        put(root.createStorage(QStringLiteral("Dir")), QStringLiteral("m"), pattern(300, 7));
        // Growing Small to 6000 bytes moves it out of the mini stream into regular sectors.
        root.openStream(QStringLiteral("Small"), true).setSize(6000);
        CompoundFile::Commit(root);
    }
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The header still records version 4 after the commit, so the file keeps its 4096-byte
    // sectors.
    EXPECT_EQ(RawCfb::get16(bytes, 26), 4);
    Storage root = CompoundFile::OpenBytes(bytes);
    EXPECT_EQ(get(root, QStringLiteral("Big")), pattern(5000, 4));
    EXPECT_EQ(get(root, QStringLiteral("Added")), pattern(20000, 6));
    EXPECT_EQ(get(root.openStorage(QStringLiteral("Dir"), false), QStringLiteral("m")), pattern(300, 7));
    // Small keeps its 100 bytes, and the 5900 added bytes read as zero.
    EXPECT_EQ(get(root, QStringLiteral("Small")), pattern(100, 5) + QByteArray(5900, '\0'));
}

TEST_F(CompoundFileTest, DamagedFilesAreRefused)
{
    // A small valid file: two regular streams and one in the mini stream.
    QByteArray good;
    {
        Storage root = CompoundFile::Create(path());
        put(root, QStringLiteral("A"), pattern(5000, 1));
        put(root, QStringLiteral("B"), pattern(5000, 2));
        put(root, QStringLiteral("m"), pattern(200, 3));
        CompoundFile::Commit(root);
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        good = f.readAll();
    }
    const RawCfb::File raw{good};
    const uint32_t a = raw.find(0, QStringLiteral("A"));
    const uint32_t bEntry = raw.find(0, QStringLiteral("B"));
    const uint32_t m = raw.find(0, QStringLiteral("m"));
    const std::vector<uint32_t> chainA = raw.chain(raw.start(a));
    const std::vector<uint32_t> chainB = raw.chain(raw.start(bEntry));
    // 5000 bytes in 512-byte sectors need 10 sectors, so the chainA positions 2, 3, 5 and 8 used
    // below exist.
    ASSERT_EQ(chainA.size(), 10u);

    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
        uint32_t code;
    };
    // Examples: pointing chainA[5] back to chainA[2] makes a loop, and ending B's chain at
    // chainA[8] makes two streams share sectors. A size of 5000+512*3=6536 bytes needs 13 sectors
    // against a chain of 10.
    const Case cases[] = {
        {"signature", [](QByteArray& b) { b[0] = 'X'; }, StgResult::InvalidHeader},
        {"version", [](QByteArray& b) { RawCfb::put16(b, 26, 5); }, StgResult::InvalidHeader},
        {"sector size of the other version", [](QByteArray& b) { RawCfb::put16(b, 30, 12); }, StgResult::InvalidHeader},
        {"truncated header", [](QByteArray& b) { b.truncate(300); }, StgResult::InvalidHeader},
        {"huge table count", [](QByteArray& b) { RawCfb::put32(b, 44, 0xFFFFFFF0); }, StgResult::DocFileCorrupt},
        {"table sector beyond the file", [](QByteArray& b) { RawCfb::put32(b, 76, 0x00FFFFFF); },
         StgResult::DocFileCorrupt},
        {"directory beyond the file", [](QByteArray& b) { RawCfb::put32(b, 48, 5000); }, StgResult::DocFileCorrupt},
        {"cycle in a stream chain",
         [&](QByteArray& b) { RawCfb::put32(b, raw.fatEntryOffset(chainA[5]), chainA[2]); },
         StgResult::DocFileCorrupt},
        {"streams sharing sectors",
         [&](QByteArray& b) { RawCfb::put32(b, raw.fatEntryOffset(chainB.back()), chainA[8]); },
         StgResult::DocFileCorrupt},
        {"chain through a free sector",
         [&](QByteArray& b) { RawCfb::put32(b, raw.fatEntryOffset(chainA[3]), RawCfb::FreeSector); },
         StgResult::DocFileCorrupt},
        {"stream size beyond the file", [&](QByteArray& b) { RawCfb::put32(b, raw.entryOffset(a) + 120, 0x7FFFFFFF); },
         StgResult::DocFileCorrupt},
        {"stream longer than its chain",
         [&](QByteArray& b) { RawCfb::put32(b, raw.entryOffset(a) + 120, 5000 + 512 * 3); }, StgResult::DocFileCorrupt},
        {"mini stream start out of range", [&](QByteArray& b) { RawCfb::put32(b, raw.entryOffset(m) + 116, 900); },
         StgResult::DocFileCorrupt},
        {"directory cycle", [&](QByteArray& b) { RawCfb::put32(b, raw.entryOffset(a) + 68, 0); },
         StgResult::DocFileCorrupt},
        {"entry reached twice", [&](QByteArray& b) { RawCfb::put32(b, raw.entryOffset(a) + 68, a); },
         StgResult::DocFileCorrupt},
        {"entry beyond the directory", [&](QByteArray& b) { RawCfb::put32(b, raw.entryOffset(a) + 72, 100000); },
         StgResult::DocFileCorrupt},
        {"bad name length", [&](QByteArray& b) { RawCfb::put16(b, raw.entryOffset(a) + 64, 80); },
         StgResult::DocFileCorrupt},
        {"duplicate names", [&](QByteArray& b) { RawCfb::put16(b, raw.entryOffset(bEntry), 'A'); },
         StgResult::DocFileCorrupt},
        {"root of the wrong type", [&](QByteArray& b) { b[raw.entryOffset(0) + 66] = 1; }, StgResult::DocFileCorrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy of the good bytes.
        QByteArray bytes = good;
        c.damage(bytes);
        // Every child is also read, so a fault counts whether it is caught on open or on first
        // use.
        EXPECT_EQ(codeOf([&] {
                      Storage root = CompoundFile::OpenBytes(bytes);
                      for (const ElementStat& e : root.children())
                          get(root, e.name);
                  }),
                  c.code);
    }
    // The same through a real file: refused, and nothing stays open.
    QByteArray bytes = good;
    // The same chain cycle as in the case list, this time written to disk.
    RawCfb::put32(bytes, raw.fatEntryOffset(chainA[5]), chainA[2]);
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    EXPECT_EQ(codeOf([&] { CompoundFile::Open(path(), OpenAccess::ReadWrite); }), StgResult::DocFileCorrupt);
    // Create succeeding with code 0 shows that the refused open left no lock on the file.
    EXPECT_EQ(codeOf([&] { CompoundFile::Create(path()); }), 0u);
}

}  // namespace
