// An independent reader sees the product database as a name list of records.
#include "paper/UProductInfo.h"
#include "tests/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The script prints every storage and stream path joined by backslashes, sorted. It then reads
// Infos/NameList and prints its first four bytes as a little-endian integer and the rest as a
// cp932 repr. For each name in the CRLF-separated list, it prints the stream's first byte in hex,
// the five bytes after the "GUID" marker and the 16 bytes after those.
const char* const kListTree = R"(
import olefile, sys
ole = olefile.OleFileIO(sys.argv[1])
for entry in sorted(ole.listdir(streams=True, storages=True)):
    print("\\".join(entry))
data = ole.openstream("Infos/NameList").read()
print(int.from_bytes(data[:4], "little"), repr(data[4:].decode("cp932")))
for name in data[4:].decode("cp932").split("\r\n")[:-1]:
    record = ole.openstream("Infos/" + name).read()
    at = record.index(b"GUID")
    print(name, record[:1].hex(), record[at + 4:at + 9].hex(), record[at + 9:at + 25].hex())
)";

TEST(ProductDBInterop, OlefileListsTheRecordsInListOrder)
{
    // The test is skipped when python3 cannot import olefile.
    VELMORA_REQUIRE_PEER(TestSupport::HavePythonModule(QStringLiteral("olefile")), "python3-olefile");
    QTemporaryDir dir;
    const QString file = dir.filePath("velmora.cdb");
    TProductDB db(file);
    db.Load();
    TProductInfo a, b;
    db.StoreInfo(a);
    db.StoreInfo(b);
    db.StoreInfo(a);  // rewritten under a new stream name
    db.Save();

    QStringList expected = {"Infos", "Infos\\NameList"};
    QStringList names = db.EntryNames();
    QStringList sorted = names;
    sorted.sort();
    for (const QString& n : sorted)
        expected << "Infos\\" + n;
    expected.sort();
    // The expected NameList line is a leading value of 8, then the names joined by the escaped
    // "\r\n" that repr prints, including a trailing one.
    expected << QStringLiteral("8 '%1'").arg(names.join("\\r\\n") + "\\r\\n");
    // Each record: the resource header's first byte, then the identity as a
    // 16-byte binary value.
    QList<QByteArray> guids;
    TProductInfo info;
    for (int i = 0; i < names.size(); ++i) {
        // Entry 0 holds creator J and entry 1 creator E; products start at ReservedCount, and
        // their indexes are shifted down by it.
        i == 0 ? db.GetCreatorJ(info) : i == 1 ? db.GetCreatorE(info) : void();
        if (i >= TProductDB::ReservedCount)
            db.GetProduct(i - TProductDB::ReservedCount, info);
        // Creators and products get their identity appended. The other reserved entries have no
        // identity known here, so only the common prefix is expected.
        if (i < 2 || i >= TProductDB::ReservedCount)
            expected << names[i] + " ff 0a10000000 " + QString::fromLatin1(info.GUID().toHex());
        else
            expected << names[i] + " ff 0a10000000";
    }

    QByteArray out, err;
    ASSERT_EQ(TestSupport::Run("/usr/bin/python3", {"-c", kListTree, file}, &out, &err), 0) << err.toStdString();
    QStringList lines = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    // The reserved records' identities are not known here: compare up to them.
    for (int i = 0; i < lines.size() && i < expected.size(); ++i) {
        if (expected[i].endsWith(" ff 0a10000000"))
            EXPECT_TRUE(lines[i].startsWith(expected[i])) << lines[i].toStdString();
        else
            EXPECT_EQ(lines[i], expected[i]);
    }
    // Also makes sure python printed no lines beyond those compared.
    EXPECT_EQ(lines.size(), expected.size());
}

}  // namespace
