/*
 * Runs the command-line program's dump verb against files written on the spot and compares its
 * output, exit code and error text with what the in-process converters give for the same bytes.
 * Helpers build the program path, save bytes under the test output folder and wrap content in the
 * zlib container the reader accepts. The tests cover bare stream files, compound documents,
 * damaged input, usage mistakes, and object lists read from a file or from standard input. Exit
 * code 0 means everything was dumped, 1 a read failure and 2 a usage mistake.
 */
#include "core/ComponentStream.h"
#include "core/ComponentText.h"
#include "core/UDocFile.h"
#include "tests/TestSupport.h"
#include "tests/core/ComponentSamples.h"

#include <QFile>
#include <gtest/gtest.h>

#include <zlib.h>

using namespace Samples;

namespace {

QString cli()
{
    return TestSupport::BinaryDir() + QStringLiteral("/velmora-cli");
}

// Opens write-only, so an earlier file of the same name is replaced and each case sees only its
// own bytes. A failed open is reported, but the path is still returned so the program's own error
// can show.
QString save(const QString& name, const QByteArray& bytes)
{
    const QString path = TestSupport::OutputDir(QStringLiteral("dump")) + u'/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Builds the container as a 13-byte tag, then the uncompressed length as 4 little-endian bytes,
// then a level-9 zlib stream; for 300 bytes of content the length bytes are 2C 01 00 00.
QByteArray zlibContainer(const QByteArray& content)
{
    // compressBound gives the worst-case packed size, and compress2 writes the real size back into
    // size, which then trims the buffer.
    uLongf size = compressBound(uLong(content.size()));
    QByteArray packed(qsizetype(size), '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                        reinterpret_cast<const Bytef*>(content.constData()), uLong(content.size()), 9),
              Z_OK);
    packed.resize(qsizetype(size));
    QByteArray out("ZLIBCompress\x1A", 13);
    const quint32 n = quint32(content.size());
    for (int i = 0; i < 4; ++i)
        out.append(char(n >> (8 * i)));
    return out + packed;
}

TEST(VerbDump, BareStreamFiles)
{
    TObj obj;
    obj.SetName(QStringLiteral("Face"));
    obj.Text = QStringLiteral("ラベル");
    auto* kid = static_cast<TKid*>(obj.InsertComponent(std::make_unique<TKid>()));
    kid->Value = 4;
    obj.Kids = {kid};
    TRich rich;
    // The resource form is reused by the compressed and two-resource cases, so its text is the
    // expected output for three of the five cases.
    const QByteArray res = WriteComponentRes(QStringLiteral("LABELDATA"), obj);
    const QString objText = ObjectResourceToText(res);
    const QString richText = ObjectBinaryToText(WriteComponentData(rich));
    // Checks that non-ASCII text survives the converter itself, so a mismatch below points at the
    // program rather than at the expected text.
    ASSERT_TRUE(objText.contains(QStringLiteral("Text = 'ラベル'")));

    struct Case {
        const char* name;
        QByteArray bytes;
        QString expected;
    };
    // Two resources back to back dump one after the other with no separator. An empty file is not
    // an error: it prints nothing and exits 0.
    const Case cases[] = {
        {"resource.bin", res, objText},
        {"data.bin", WriteComponentData(rich), richText},
        {"compressed.bin", zlibContainer(res), objText},
        {"two.bin", res + WriteComponentRes(QStringLiteral("X"), rich), objText + richText},
        {"empty.bin", QByteArray(), QString()},
    };
    for (const Case& c : cases) {
        QByteArray out;
        QByteArray err;
        EXPECT_EQ(TestSupport::Run(cli(), {QStringLiteral("dump"), save(c.name, c.bytes)}, &out, &err), 0)
            << c.name << err.toStdString();
        EXPECT_EQ(QString::fromUtf8(out), c.expected) << c.name;
    }
}

TEST(VerbDump, CompoundFiles)
{
    TObj info;
    info.SetName(QStringLiteral("Info"));
    info.Count = 2;
    TRich face;
    face.Caption = QStringLiteral("面");
    const QByteArray infoRes = WriteComponentRes(QStringLiteral("DATAINFO"), info);
    const QByteArray faceRes = WriteComponentRes(QStringLiteral("LABELDATA"), face);
    const QString path = TestSupport::OutputDir(QStringLiteral("dump")) + QStringLiteral("/document.vmd");
    // Recreates the whole compound file on each call, so the damaged run later replaces every
    // stream rather than adding to the earlier document.
    auto makeDocument = [&](const QByteArray& dataInfo) {
        TFileStorage file(path, FileMode::fmCreate);
        auto put = [&](const QString& name, const QByteArray& bytes) {
            TDocStream s(&file, FileMode::fmCreate, name);
            s.Write(bytes.constData(), int32_t(bytes.size()));
        };
        put(QStringLiteral("DataInfo"), dataInfo);
        put(QStringLiteral("Sheets\\0\\Face0"), zlibContainer(faceRes));
        put(QStringLiteral("Sheets\\0\\Face1"), QByteArray());      // an empty face: nothing stored
        put(QStringLiteral("Sheets\\0\\Preview0"), "\x89PNG\r\n");  // not a component stream
        file.Commit();
    };
    makeDocument(infoRes);
    // Each dumped stream is headed by a comment line with its path and followed by one blank line.
    // Face1 and Preview0 add nothing when the whole file is dumped.
    const QString infoText = QStringLiteral("// DataInfo\n") + ObjectResourceToText(infoRes) + u'\n';
    const QString faceText = QStringLiteral("// Sheets\\0\\Face0\n") + ObjectResourceToText(faceRes) + u'\n';

    struct Case {
        QStringList args;
        QString expected;
    };
    // A PATH selects a stream, or a storage and everything under it; asking for Sheets gives only
    // Face0 because its siblings are skipped.
    const Case cases[] = {
        {{path}, faceText + infoText},  // the container's order: shorter names first
        {{path, QStringLiteral("Sheets")}, faceText},
        {{path, QStringLiteral("Sheets\\0\\Face0")}, faceText},
        {{path, QStringLiteral("sheets\\0\\face0")},  // names in any case, shown as given
         QStringLiteral("// sheets\\0\\face0\n") + ObjectResourceToText(faceRes) + u'\n'},
    };
    for (const Case& c : cases) {
        QByteArray out;
        QByteArray err;
        EXPECT_EQ(TestSupport::Run(cli(), QStringList{QStringLiteral("dump")} + c.args, &out, &err), 0)
            << c.args.join(u' ').toStdString() << err.toStdString();
        EXPECT_EQ(QString::fromUtf8(out), c.expected) << c.args.join(u' ').toStdString();
    }

    // A damaged stream is reported; the others are still dumped.
    makeDocument(infoRes.left(infoRes.size() - 2));
    QByteArray out;
    QByteArray err;
    // With the last two bytes of DataInfo removed, the exit code turns to 1, Face0 is still
    // printed, and the error line starts with the stream's path.
    EXPECT_EQ(TestSupport::Run(cli(), {QStringLiteral("dump"), path}, &out, &err), 1);
    EXPECT_EQ(QString::fromUtf8(out), faceText);
    EXPECT_TRUE(QString::fromUtf8(err).contains(QStringLiteral("DataInfo: ストリームからの読み込みエラー")))
        << err.toStdString();

    // A single stream that holds no component tree, and a path that is not there.
    for (const char* missing : {"Sheets\\0\\Preview0", "Nothing\\Here"}) {
        // Asked for by name, a stream with no component tree or an absent path is a failure,
        // unlike the silent skip during a whole-file dump.
        EXPECT_EQ(TestSupport::Run(cli(), {QStringLiteral("dump"), path, QString::fromLatin1(missing)}, &out, &err), 1)
            << missing;
        EXPECT_FALSE(err.isEmpty());
    }
}

TEST(VerbDump, Failures)
{
    const QByteArray res = WriteComponentRes(QStringLiteral("A"), TObj());
    QByteArray damaged = zlibContainer(res);
    // Byte 13 is the first byte after the tag, which is the low byte of the stored length.
    damaged[13] = char(damaged[13] + 1);  // stored length no longer matches
    struct Case {
        QStringList args;
        int code;
        const char* message;
    };
    // Read failures exit 1 with the reader's message, and a missing file's message names the file.
    // A missing FILE, or a PATH given for a non-compound file, is a usage mistake and exits 2.
    const Case cases[] = {
        {{save("text.txt", "hello")}, 1, "不正なストリーム フォーマット"},
        {{save("cut.bin", res.left(res.size() - 1))}, 1, "ストリームからの読み込みエラー"},
        {{save("damaged.bin", damaged)}, 1, "圧縮データが壊れています"},
        {{TestSupport::OutputDir("dump") + "/missing.bin"}, 1, "missing.bin"},
        {{}, 2, "usage: velmora-cli dump FILE [PATH]"},
        {{save("data2.bin", res), "Sub"}, 2, "PATH applies only to compound files"},
    };
    for (const Case& c : cases) {
        QByteArray out;
        QByteArray err;
        EXPECT_EQ(TestSupport::Run(cli(), QStringList{QStringLiteral("dump")} + c.args, &out, &err), c.code)
            << c.message;
        EXPECT_TRUE(QString::fromUtf8(err).contains(QString::fromUtf8(c.message))) << err.toStdString();
    }
}

}  // namespace

TEST(VerbDump, ObjectListsFromAFileOrStandardInput)
{
    TObj first;
    first.SetName(QStringLiteral("First"));
    first.Text = QStringLiteral("ラベル");
    TKid second;
    second.SetName(QStringLiteral("Second"));
    // The list starts with a 4-byte little-endian object count, here 2, followed by each object's
    // data with no gap; the output opens with a count line.
    QByteArray payload("\x02\x00\x00\x00", 4);
    payload += WriteComponentData(first) + WriteComponentData(second);
    const QString expected = QStringLiteral("// 2 objects\n") + ObjectBinaryToText(WriteComponentData(first)) +
                             ObjectBinaryToText(WriteComponentData(second));
    const QString file = save(QStringLiteral("objects.bin"), payload);
    QByteArray out, err;
    EXPECT_EQ(TestSupport::Run(cli(), {"dump", "--object-list", file}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(QString::fromUtf8(out), expected);
    out.clear();
    // The argument - makes the program read the same bytes from standard input, which the runner's
    // last argument feeds in.
    EXPECT_EQ(TestSupport::Run(cli(), {"dump", "--object-list", "-"}, &out, &err, payload), 0);
    EXPECT_EQ(QString::fromUtf8(out), expected);

    // A count the bytes cannot hold fails before anything is read.
    QByteArray lying = payload;
    // 0x7F claims 127 objects though only two follow.
    lying[0] = '\x7F';
    EXPECT_EQ(TestSupport::Run(cli(), {"dump", "--object-list", "-"}, &out, &err, lying), 1);
    // Giving no file argument at all is a usage mistake.
    EXPECT_EQ(TestSupport::Run(cli(), {"dump", "--object-list"}, &out, &err), 2);
}
