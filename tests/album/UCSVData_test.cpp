/*
 * These tests cover CSV line handling and the TCSVData table. CSV::WriteLine quotes a field only
 * where needed, and CSV::ReadLine splits a line back into fields, so the two are expected to
 * round-trip. TCSVData keeps its rows as text lines; a record taken from it writes its edits back
 * into its line and sets Modified. With a header it loads and saves code page 932 text with CRLF
 * line ends; a byte order mark switches loading to UTF-8. Find and Sort compare through OnCompare
 * when it is set, and reading a file has a size limit.
 */
#include "album/UCSVData.h"
#include "core/CodePage.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(CSVLine, WriterQuotesOnlyWhatNeedsIt)
{
    struct Case {
        const char* name;
        QStringList fields;
        QString line;
    };
    // Quotes appear only around fields that hold a space, a quote, a comma or a tab, and around a
    // lone empty field. Empty fields between other fields stay bare.
    const Case cases[] = {
        {"bare, space, quote", {"a", "b c", "x\"y"}, "a,\"b c\",\"x\"\"y\""},
        {"one empty field", {""}, "\"\""},
        {"empty fields between commas", {"a", "", "b"}, "a,,b"},
        {"comma and tab", {"1,2", "x\ty"}, "\"1,2\",\"x\ty\""},
        {"japanese text is bare", {"夜明け", "ライブ"}, "夜明け,ライブ"},
        {"no fields", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CSV::WriteLine(c.fields), c.line);
    }
}

TEST(CSVLine, ReaderSplitsAtCommasOutsideQuotes)
{
    struct Case {
        const char* name;
        QString line;
        QStringList fields;
    };
    // Unquoted spaces are kept, but tabs before a field are skipped. A trailing comma adds no
    // field, and a NUL ends the line.
    const Case cases[] = {
        {"spaces kept, empty field, quoted comma", "a, b,,\"c,d\"", {"a", " b", "", "c,d"}},
        {"comma at the end adds nothing", "a,b,", {"a", "b"}},
        {"leading controls skipped", "\t\ta,\tb", {"a", "b"}},
        {"doubled quote inside", "\"x\"\"y\",z", {"x\"y", "z"}},
        {"unterminated quote runs to the end", "\"abc", {"abc"}},
        {"a NUL ends the line", QString("a,b") + QChar(0) + ",c", {"a", "b"}},
        {"empty line", "", {}},
        {"one empty quoted field", "\"\"", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CSV::ReadLine(c.line), c.fields);
    }
}

TEST(CSVLine, WhatTheWriterWritesTheReaderReads)
{
    // The fields include leading and trailing spaces, a quote, a comma, an empty field and
    // Japanese text, so every quoting case must survive the round trip.
    const QStringList fields{"a", " lead", "x\"y", "1,2", "", "夜明け", "tail "};
    EXPECT_EQ(CSV::ReadLine(CSV::WriteLine(fields)), fields);
}

TEST(TCSVData, RecordChangesGoBackIntoTheirLine)
{
    TCSVData data;
    data.Assign({"a,b", "c,d"});
    TCSVStringList& record = data.Records(1);
    EXPECT_EQ(record.Strings(0), "c");
    EXPECT_EQ(record.Strings(5), "");  // past the end: empty
    // Setting field 3 of a two-field record pads it with one empty field, and the quoted value
    // makes the line "c,d,,\"x y\"".
    record.SetStrings(3, "x y");       // pads with empty fields
    EXPECT_EQ(data.Lines()[1], "c,d,,\"x y\"");
    EXPECT_TRUE(data.Modified());
    EXPECT_EQ(data.Lines()[0], "a,b");

    // Both failures throw ECSVDataBase with a fixed message: index 2 is one past the two lines,
    // and the column -1 is negative.
    try {
        data.Records(2);
        FAIL() << "no failure for a line past the end";
    } catch (const ECSVDataBase& e) {
        EXPECT_EQ(e.message(), "Out Of Index");
    }
    try {
        data.Find(-1, "a");
        FAIL() << "no failure for a negative column";
    } catch (const ECSVDataBase& e) {
        EXPECT_EQ(e.message(), "Out Of Index in Find");
    }
}

TEST(TCSVData, HeaderAndLinesRoundTripInCodePage932WithCrLf)
{
    TCSVData data(true);
    data.Header().SetFields({"No.", "タイトル"});
    data.AddRecord({"1", "夜明け, 朝"});
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    data.SaveToStream(out);
    // Saving clears Modified.
    EXPECT_FALSE(data.Modified());
    // The header and the record are written as code page 932 bytes, each line ends in CRLF, and
    // the field containing a comma is quoted.
    EXPECT_EQ(out.data(), CodePage::fromUnicode("No.,タイトル\r\n1,\"夜明け, 朝\"\r\n"));

    TCSVData back(true);
    QByteArray written = out.data();
    QBuffer in(&written);
    in.open(QIODevice::ReadOnly);
    back.LoadFromStream(in);
    EXPECT_EQ(back.Header().Fields(), (QStringList{"No.", "タイトル"}));
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.Records(0).Fields(), (QStringList{"1", "夜明け, 朝"}));
}

TEST(TCSVData, ByteOrderMarkMeansUtf8AndAnyLineEndEndsALine)
{
    QByteArray bytes = "\xEF\xBB\xBF";
    // CR, LF and CRLF each end a line, and the final line end adds no empty line.
    bytes += QStringLiteral("夜明け,1\r2,ライブ\n3,x\r\n").toUtf8();
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TCSVData data;
    data.LoadFromStream(in);
    EXPECT_EQ(data.Lines(), (QStringList{"夜明け,1", "2,ライブ", "3,x"}));
}

TEST(TCSVData, FindAndSortUseTheComparisonHandler)
{
    TCSVData data;
    data.Assign({"3,c", "1,A", "2,b"});
    // Without a handler, Find matches exactly: it returns the line index 2 for "b" and -1 for "a",
    // whose line holds "A".
    EXPECT_EQ(data.Find(1, "b"), 2);
    EXPECT_EQ(data.Find(1, "a"), -1);
    data.OnCompare = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive); };
    EXPECT_EQ(data.Find(1, "a"), 1);
    data.Sort(1);
    EXPECT_EQ(data.Lines(), (QStringList{"1,A", "2,b", "3,c"}));

    // A handler that is no order at all must still end and keep every line.
    data.Assign({"5", "3", "9", "1", "7", "2", "8"});
    // The handler returns -1, 0 and 1 in turn regardless of its arguments, so the sort gets no
    // consistent order. It must still finish with the same seven lines.
    data.OnCompare = [n = 0](const QString&, const QString&) mutable { return (n++ % 3) - 1; };
    data.Sort(0);
    QStringList sorted = data.Lines();
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{"1", "2", "3", "5", "7", "8", "9"}));
}

TEST(TCSVData, ALargerFileThanTheLimitIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A file of one byte over the limit must be refused before it is read.
    ASSERT_TRUE(f.resize(CSV::MaxFileBytes + 1));
    f.close();
    EXPECT_THROW(CSV::ReadFileLines(path), ECSVDataBase);
    // A missing file throws the same exception type.
    EXPECT_THROW(CSV::ReadFileLines(dir.filePath("missing.csv")), ECSVDataBase);
}
