// Files written here are read by independent readers, and files written by
// an independent writer are read here.

#include "core/UDocFile.h"

#include "tests/TestSupport.h"
#include "tests/core/CompoundFileRaw.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

using namespace FileMode;
using RawCfb::pattern;


// Each olefile test runs this fixed interpreter, and the olefile module must import there.
const QString Python = QStringLiteral("/usr/bin/python3");

// path ("\"-separated) -> content; storages map to a null array.
using Tree = std::map<QString, QByteArray>;

// Writes one stream and records it in tree with every storage on its path as a null array; for
// Sheets\NameList1\Face1 the loop finds the backslash at 16 and adds Sheets\NameList1, then finds
// it at 6 and adds Sheets, then gets -1 and stops.
void writeStream(TDocStorage* root, const QString& path, const QByteArray& bytes, Tree& tree)
{
    TDocStream s(root, fmCreate, path);
    s.Write(bytes.constData(), int32_t(bytes.size()));
    tree[path] = bytes;
    for (qsizetype at = path.lastIndexOf(u'\\'); at > 0; at = path.left(at).lastIndexOf(u'\\'))
        tree[path.left(at)] = QByteArray();
}

// A document that went through edits: removed and resized streams, so the
// file has reused sectors and rebuilt trees.
Tree writeDocument(const QString& fileName)
{
    Tree tree;
    TFileStorage file(fileName, fmCreate);
    writeStream(&file, QStringLiteral("Sheets\\NameList"), QByteArray("\x02\0\0\0NameList0\r\nNameList1\r\n", 26), tree);
    for (int i = 0; i < 60; ++i) {
        // Every third face is 100 + 50*i bytes (100 for i = 0, up to 2950 for i = 57), under 4096;
        // the rest are 4096 + 700*i bytes (4796 for i = 1, up to 45396 for i = 59).
        const qsizetype size = (i % 3 == 0) ? 100 + i * 50 : 4096 + i * 700;
        // Even i go under NameList0 and odd i under NameList1, so each of the two storages holds
        // 30 faces.
        writeStream(&file, QStringLiteral("Sheets\\NameList%1\\Face%2").arg(i % 2).arg(i), pattern(size, i), tree);
    }
    // Non-ASCII storage and stream names check that paths survive the round trip; they are
    // compared as UTF-8 hex.
    writeStream(&file, QStringLiteral("表面\\プレビュー"), pattern(3000, 500), tree);
    // QByteArray("") is empty but not null, so Empty is recorded as a 0-byte stream rather than as
    // a storage.
    writeStream(&file, QStringLiteral("Empty"), QByteArray(""), tree);
    // Exactly 4096 bytes sits on the boundary between the two size groups above.
    writeStream(&file, QStringLiteral("Exactly4096"), pattern(4096, 501), tree);
    writeStream(&file, QStringLiteral("Temp\\Big"), pattern(300000, 502), tree);
    // Deleting Temp frees the sectors the 300000 bytes of Temp\Big used, and the loop below drops
    // both Temp and Temp\Big from the expected tree.
    file.DeleteElement(QStringLiteral("Temp"));
    for (auto it = tree.begin(); it != tree.end();)
        it = it->first.startsWith(QLatin1String("Temp")) ? tree.erase(it) : std::next(it);
    {
        TDocStream s(&file, fmOpenReadWrite, QStringLiteral("Sheets\\NameList1\\Face1"));
        // Face1 had 4796 bytes (i = 1); it shrinks to 1000, and the expected copy is truncated to
        // match.
        s.SetSize(1000);  // regular sectors to the mini stream
        tree[QStringLiteral("Sheets\\NameList1\\Face1")].truncate(1000);
    }
    // It is written after the deletion, so its 250000 bytes can land in sectors that Temp\Big
    // freed.
    writeStream(&file, QStringLiteral("Reused"), pattern(250000, 503), tree);
    file.Commit();
    return tree;
}

QStringList expectedLines(const Tree& tree)
{
    QStringList lines;
    for (const auto& [path, bytes] : tree) {
        const bool storage = bytes.isNull();
        // Each line holds the type, the hex of the UTF-8 path, the size and the SHA-1 (or - for
        // storages), the same format the Python script prints.
        lines.append(QStringLiteral("%1 %2 %3 %4")
                         .arg(storage ? QStringLiteral("d") : QStringLiteral("f"),
                              QString::fromLatin1(path.toUtf8().toHex()))
                         .arg(bytes.size())
                         .arg(storage ? QStringLiteral("-")
                                      : QString::fromLatin1(
                                            QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex())));
    }
    // Both sides are sorted as text, so neither std::map order nor olefile's listing order
    // matters.
    lines.sort();
    return lines;
}

TEST(CompoundFileInterop, IndependentReaderSeesWhatWasWritten)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("doc.vmd"));
    const Tree tree = writeDocument(fileName);

    // The reader is told to refuse anything it finds incorrect.
    const QByteArray script = R"(
import sys, hashlib, olefile
ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
out = []
for entry in ole.listdir(streams=True, storages=True):
    path = '\\'.join(entry)
    name = path.encode('utf-8').hex()
    if ole.get_type(entry) == olefile.STGTY_STORAGE:
        assert ole.getmtime(entry) is not None, path
        out.append('d %s 0 -' % name)
    else:
        data = ole.openstream(entry).read()
        assert len(data) == ole.get_size(entry)
        out.append('f %s %d %s' % (name, len(data), hashlib.sha1(data).hexdigest()))
print('\n'.join(sorted(out)))
)";
    QByteArray out, err;
    // The exit is nonzero if olefile raises on a defect it rates incorrect or an assert fails;
    // stderr is shown then.
    ASSERT_EQ(TestSupport::Run(Python, {QStringLiteral("-c"), QString::fromUtf8(script), fileName}, &out, &err), 0) << err.toStdString();
    QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    QStringList expected = expectedLines(tree);
    // Empty storages have no size and the empty stream has one of 0: equal.
    for (QString& line : expected) {
        // Storage lines are rebuilt from the type and hex path plus " 0 -", the form the script
        // prints for every storage.
        if (line.startsWith(u'd'))
            line = line.section(u' ', 0, 1) + QStringLiteral(" 0 -");
    }
    expected.sort();
    EXPECT_EQ(lines, expected);
}

TEST(CompoundFileInterop, GsfListsAndCatsWhatWasWritten)
{
    // Later steps run gsf, so its presence is checked first.
    VELMORA_REQUIRE_PEER(TestSupport::HaveProgram(QStringLiteral("gsf")), "gsf (libgsf-bin)");
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("doc.vmd"));
    const Tree tree = writeDocument(fileName);
    QByteArray out, err;
    ASSERT_EQ(TestSupport::Run(QStringLiteral("gsf"), {QStringLiteral("list"), fileName}, &out, &err), 0) << err.toStdString();
    std::map<QString, qint64> listed;
    for (const QString& line : QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        // Lines that are not f or d entries, or that are too short to hold a size and a path, are
        // skipped.
        if (f.size() < 3 || (f[0] != QLatin1String("f") && f[0] != QLatin1String("d")))
            continue;
        // "d size path" or "f date time size path"; paths use "/".
        const QString path = f.last();
        // gsf lists the root as *root*, which the expected tree does not contain.
        if (path == QLatin1String("*root*"))
            continue;
        // The size is the second-to-last field in both the d and the f layout.
        listed[path] = f[f.size() - 2].toLongLong();
    }
    std::map<QString, qint64> expected;
    // Storages, null in tree, are expected with size 0.
    for (const auto& [path, bytes] : tree)
        expected[QString(path).replace(u'\\', u'/')] = bytes.isNull() ? 0 : bytes.size();
    EXPECT_EQ(listed, expected);

    // These cover the shrink from regular sectors to the mini stream, the reused sectors,
    // non-ASCII names and the 4096-byte boundary.
    for (const QString& path : {QStringLiteral("Sheets\\NameList1\\Face1"), QStringLiteral("Reused"),
                               QStringLiteral("表面\\プレビュー"), QStringLiteral("Exactly4096")}) {
        SCOPED_TRACE(path.toStdString());
        // gsf cat takes /-separated paths; only stdout is captured.
        ASSERT_EQ(TestSupport::Run(QStringLiteral("gsf"), {QStringLiteral("cat"), fileName, QString(path).replace(u'\\', u'/')}, &out),
                  0);
        EXPECT_EQ(out, tree.at(path));
    }
}

TEST(CompoundFileInterop, LargeFileReadByIndependentReader)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("big.vmd"));
    // 9 MiB is 9437184 bytes; at 512-byte sectors that is 18432 sectors, whose table needs 144
    // sectors, more than the 109 the header can list.
    const QByteArray big = pattern(9 * 1024 * 1024, 7);
    {
        TFileStorage file(fileName, fmCreate);
        TDocStream s(&file, fmCreate, QStringLiteral("Big"));
        s.Write(big.constData(), int32_t(big.size()));
        file.Commit();
    }
    const QByteArray script = R"(
import sys, hashlib, olefile
ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
print(hashlib.sha1(ole.openstream('Big').read()).hexdigest())
)";
    QByteArray out, err;
    ASSERT_EQ(TestSupport::Run(Python, {QStringLiteral("-c"), QString::fromUtf8(script), fileName}, &out, &err), 0) << err.toStdString();
    // trimmed drops the newline print adds, leaving only the hex digest.
    EXPECT_EQ(out.trimmed(), QCryptographicHash::hash(big, QCryptographicHash::Sha1).toHex());
}

TEST(CompoundFileInterop, ExtendedFileOf4096ByteSectorsStaysReadable)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("v4.vmd"));
    {
        QFile f(fileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file starts with 4096-byte sectors and the streams Big (5000 bytes) and Small (100
        // bytes), built by hand.
        f.write(RawCfb::version4File(pattern(5000, 1), pattern(100, 2)));
    }
    Tree tree;
    // Only Big is expected at first; Small is deleted below and never enters tree.
    tree[QStringLiteral("Big")] = pattern(5000, 1);
    {
        TFileStorage file(fileName, fmOpenReadWrite);
        writeStream(&file, QStringLiteral("Sheets\\Face0"), pattern(70000, 3), tree);
        writeStream(&file, QStringLiteral("Sheets\\Mini"), pattern(700, 4), tree);
        // Streams of 64*i + 1 bytes (1 to 2497) go to the mini stream, and with the three entries
        // already there plus Sheets, Face0, Mini and Many, the directory grows to 47 entries, more
        // than the 32 that one 4096-byte sector holds.
        for (int i = 0; i < 40; ++i)
            writeStream(&file, QStringLiteral("Many\\S%1").arg(i), pattern(64 * i + 1, 10 + i), tree);
        file.DeleteElement(QStringLiteral("Small"));
        file.Commit();
    }
    const QByteArray script = R"(
import sys, hashlib, olefile
ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
assert ole.sector_size == 4096
out = []
for entry in ole.listdir(streams=True, storages=False):
    data = ole.openstream(entry).read()
    out.append('%s %d %s' % ('\\'.join(entry), len(data), hashlib.sha1(data).hexdigest()))
print('\n'.join(sorted(out)))
)";
    QByteArray out, err;
    // The script asserts sector_size is still 4096, so edits that changed the sector size fail
    // this run.
    ASSERT_EQ(TestSupport::Run(Python, {QStringLiteral("-c"), QString::fromUtf8(script), fileName}, &out, &err), 0)
        << err.toStdString();
    QStringList expected;
    for (const auto& [path, bytes] : tree) {
        // The script lists streams only, so storages, null in tree, are left out.
        if (!bytes.isNull())
            expected.append(QStringLiteral("%1 %2 %3")
                                .arg(path)
                                .arg(bytes.size())
                                .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex())));
    }
    expected.sort();
    EXPECT_EQ(QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts), expected);
}

TEST(CompoundFileInterop, ReadsFilesWrittenByGsf)
{
    VELMORA_REQUIRE_PEER(TestSupport::HaveProgram(QStringLiteral("gsf")), "gsf (libgsf-bin)");
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    QDir().mkpath(src + QStringLiteral("/Sheets/Face"));
    // 4096 and 4097 bytes straddle the standard mini stream cutoff, and the Sheets/Face
    // directories become nested storages.
    const std::map<QString, QByteArray> files = {
        {QStringLiteral("small"), pattern(100, 1)},
        {QStringLiteral("big"), pattern(100000, 2)},
        {QStringLiteral("Sheets/mini"), pattern(3000, 3)},
        {QStringLiteral("Sheets/Face/over"), pattern(4097, 4)},
        {QStringLiteral("Sheets/Face/cutoff"), pattern(4096, 5)},
    };
    for (const auto& [name, bytes] : files) {
        QFile f(src + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString fileName = dir.filePath(QStringLiteral("gsf.ole"));
    // The paths go in as $1 and $2 with sh as $0, so they are never spliced into the script text.
    QByteArray err;
    // createole names members after the arguments as given: run it in src.
    ASSERT_EQ(TestSupport::Run(QStringLiteral("sh"),
                  {QStringLiteral("-c"), QStringLiteral("cd \"$1\" && gsf createole \"$2\" small big Sheets"),
                   QStringLiteral("sh"), src, fileName},
                  nullptr, &err),
              0)
        << err.toStdString();

    TTemporaryStorage doc;
    doc.LoadFromFile(fileName);
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name.toStdString());
        // gsf paths use / while storage paths here use backslashes.
        TDocStream s(&doc, fmOpenRead, QString(name).replace(u'/', u'\\'));
        EXPECT_EQ(s.Stream().readAll(), bytes);
    }
    QStringList storages;
    doc.GetStorageNames(storages);
    // small and big are streams and Face lies inside Sheets, so Sheets is the only storage
    // expected at the root.
    EXPECT_EQ(storages, QStringList{QStringLiteral("Sheets")});
}

TEST(CompoundFileInterop, CliListsAndCats)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("doc.vmd"));
    {
        TFileStorage file(fileName, fmCreate);
        Tree tree;
        writeStream(&file, QStringLiteral("Sheets\\Info"), "info", tree);
        writeStream(&file, QStringLiteral("Big"), pattern(5000, 1), tree);
        file.Commit();
    }
    const QString cli = TestSupport::BinaryDir() + QStringLiteral("/velmora-cli");
    QByteArray out, err;
    ASSERT_EQ(TestSupport::Run(cli, {QStringLiteral("storage"), QStringLiteral("ls"), fileName}, &out, &err), 0) << err.toStdString();
    // Entries are expected in path order, with sizes right-aligned and - for the storage.
    EXPECT_EQ(QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("stream          5000  Big"), QStringLiteral("storage            -  Sheets"),
                           QStringLiteral("stream             4  Sheets\\Info")}));
    // The lowercase path still finds Sheets\Info, so cat matches names regardless of case.
    ASSERT_EQ(TestSupport::Run(cli, {QStringLiteral("storage"), QStringLiteral("cat"), fileName, QStringLiteral("sheets\\info")}, &out),
              0);
    EXPECT_EQ(out, QByteArray("info"));
    // A missing element makes the CLI exit with 1 and print the storage error code to stderr.
    EXPECT_EQ(TestSupport::Run(cli, {QStringLiteral("storage"), QStringLiteral("cat"), fileName, QStringLiteral("Nope")}, &out, &err),
              1);
    EXPECT_TRUE(err.contains("0x80030002")) << err.toStdString();
}

}  // namespace
