// Python's csv module is the independent writer and reader of CSV files:
// what it writes, the album import reads field for field, and what our
// writer writes, it reads back.
#include "album/UAlbumInfo.h"
#include "album/UCSVData.h"
#include "album/UCsvUtil.h"
#include "tests/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Four rows of five fields: a track number, then title, time, artist and album. They hold commas,
// quotes, surrounding spaces, Japanese text, empty fields and a trailing comma, and both tests
// expect them to come out of one side exactly as they went into the other.
const char* const kRows = R"([
  ["1", "Hello, World", "3:45", "He said \"hi\"", "  spaced  "],
  ["2", "夜明けの歌", "4:01", "バンド", "ライブ, 2024"],
  ["3", "\"quoted\"", "", "a \"b\", c", ""],
  ["4", "", "10:00", "", "end,"]
])";

// Parses kRows into one string list per row, used both as expected values and as records to write.
QList<QStringList> rows()
{
    QList<QStringList> out;
    for (const QJsonValue& row : QJsonDocument::fromJson(kRows).array()) {
        QStringList fields;
        for (const QJsonValue& v : row.toArray())
            fields.append(v.toString());
        out.append(fields);
    }
    return out;
}

}  // namespace

TEST(AlbumCSVPython, TheImportReadsWhatPythonsCsvWrites)
{
    VELMORA_REQUIRE_PEER(TestSupport::HaveProgram("python3"), "python3");
    QTemporaryDir dir;
    // Python writes the same rows once in code page 932 and once as UTF-8 with a byte-order mark,
    // and the import must read both alike.
    const struct {
        const char* encoding;
        const char* file;
    } encodings[] = {{"cp932", "cp932.csv"}, {"utf-8-sig", "utf8.csv"}};
    for (const auto& e : encodings) {
        SCOPED_TRACE(e.encoding);
        const QString path = dir.filePath(e.file);
        // The script reads the rows as JSON from standard input and opens the file with
        // newline='', so that csv.writer alone chooses the line endings.
        const QString script = QStringLiteral(
                                   "import csv, json, sys\n"
                                   "rows = json.loads(sys.stdin.read())\n"
                                   "with open(sys.argv[1], 'w', newline='', encoding='%1') as f:\n"
                                   "    csv.writer(f).writerows(rows)\n")
                                   .arg(e.encoding);
        QByteArray err;
        // kRows goes in as the script's input; on a nonzero exit the test prints Python's error
        // output.
        ASSERT_EQ(TestSupport::Run("python3", {"-c", script, path}, nullptr, &err, kRows), 0) << err.toStdString();

        // Each encoding gets its own database file, so the second pass does not see the first
        // pass's album.
        TAlbums db(dir.filePath(QStringLiteral("%1.dat").arg(e.encoding)), false);
        AlbumCSV::TImportColumns columns;
        columns.column = {0, 1, 2, 3, 4};
        AlbumCSV::ImportLines(db, CSV::ReadFileLines(path), columns);
        // No row starts with the album-line marker, so all four rows become tracks of a single
        // album.
        ASSERT_EQ(db.Count(), 1);
        const TAlbumInfo& album = db.Items(0);
        const QList<QStringList> expected = rows();
        ASSERT_EQ(album.TrackCount(), expected.size());
        for (int i = 0; i < album.TrackCount(); ++i) {
            const TTrackInfo& t = *album.Tracks().At(i);
            // Column 0 is the track number, so only the four fields after it are compared.
            EXPECT_EQ((QStringList{t.Title, t.Time, t.Artist, t.Album}), expected[i].mid(1)) << i;
        }
    }
}

TEST(AlbumCSVPython, PythonsCsvReadsWhatOurWriterWrites)
{
    VELMORA_REQUIRE_PEER(TestSupport::HaveProgram("python3"), "python3");
    QTemporaryDir dir;
    const QString path = dir.filePath("ours.csv");
    TCSVData data;
    for (const QStringList& row : rows())
        data.AddRecord(row);
    data.SaveToFile(path);

    QByteArray out;
    QByteArray err;
    // Python decodes the file as code page 932, so our writer's bytes must be valid in that code
    // page. ensure_ascii=False keeps the Japanese characters as themselves in the JSON.
    const QString script = QStringLiteral(
        "import csv, json, sys\n"
        "with open(sys.argv[1], newline='', encoding='cp932') as f:\n"
        "    sys.stdout.write(json.dumps(list(csv.reader(f)), ensure_ascii=False))\n");
    ASSERT_EQ(TestSupport::Run("python3", {"-c", script, path}, &out, &err), 0) << err.toStdString();
    // Parsed documents are compared rather than bytes, so JSON spacing does not matter. The number
    // column is part of this comparison.
    EXPECT_EQ(QJsonDocument::fromJson(out), QJsonDocument::fromJson(kRows));
}
