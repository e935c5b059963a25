// Independent tools see and write the document layout: python3-olefile lists
// exactly the elements the program writes, and a document whose streams were
// written by Free Pascal's classes unit and packed by gsf opens.
#include "canvas/UGrid.h"
#include "document/ULabelData.h"
#include "paper/UPaperInfo.h"
#include "paper/UVelmoraCDPapers.h"
#include "tests/document/DocumentObjects.h"
#include "tests/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

// Builds an A4 portrait matrix paper, 2100 by 2970 units, with one column of `faces` labels, each
// 900 by 500 units.
std::unique_ptr<TMatrixPaperInfo> labels(int faces)
{
    auto p = std::make_unique<TMatrixPaperInfo>();
    p->PaperName = QStringLiteral("Labels");
    p->SetPortraitSize(2100, 2970);
    p->FaceWidth = 900;
    p->FaceHeight = 500;
    p->FaceCountX = 1;
    p->FaceCountY = faces;
    return p;
}

TEST(LabelDataInterop, OlefileSeesTheDocumentLayout)
{
    VELMORA_REQUIRE_PEER(HavePythonModule(QStringLiteral("olefile")), "python3-olefile");
    RegisterDocumentObjects();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.vmd"));
    {
        TLabelData doc;
        // The paper has three faces, and only face 2 is given objects below.
        doc.SetPaperInfo(*labels(3));
        TExPaperInfo extra;
        extra.PaperName = QStringLiteral("Labels");
        extra.Purpose = QStringLiteral("CD");
        doc.SetExPaperInfo(&extra);
        TDocBox box;
        box.SetObjectRect(TRect(10, 10, 200, 200));
        doc.SaveFaceObjects(2, {&box});
        doc.NewSheet();
        // Clearing the extra paper info after NewSheet leaves the new second sheet without a
        // PaperExtraInfo stream, while the first sheet keeps its own.
        doc.SetExPaperInfo(nullptr);
        doc.SaveToFile(file);
    }
    // Lists every stream path in sorted order. It then decodes the face-name list as a 4-byte
    // little-endian count followed by cp932 names split on CRLF. Last, it prints the first bytes
    // of the compressed object stream and of the second preview.
    const char* script = R"(
import sys, olefile
ole = olefile.OleFileIO(sys.argv[1])
for entry in sorted('/'.join(e) for e in ole.listdir(streams=True, storages=False)):
    print(entry)
data = ole.openstream('Sheets/NameList0/NameList').read()
print(int.from_bytes(data[:4], 'little'), data[4:].decode('cp932').split('\r\n'))
print(ole.openstream('Sheets/NameList0/NameList2').read()[:13])
print(ole.openstream('Sheets/NameList0/Preview2').read()[:14])
)";
    QByteArray out, err;
    ASSERT_EQ(TestSupport::Run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), file}, &out, &err), 0)
        << err.toStdString();
    // The first sheet lists three face names, with a trailing empty entry after the last CRLF, but
    // only NameList2 has a stream because only face 2 was saved. NameList2 starts with a
    // ZLIBCompress marker, and Preview2 starts with the class name TPNGImage after its length byte
    // 9, followed by the PNG signature.
    EXPECT_EQ(QString::fromUtf8(out), QStringLiteral("DataInfo\n"
                                                     "Sheets/NameList\n"
                                                     "Sheets/NameList0/Info\n"
                                                     "Sheets/NameList0/NameList\n"
                                                     "Sheets/NameList0/NameList2\n"
                                                     "Sheets/NameList0/PaperExtraInfo\n"
                                                     "Sheets/NameList0/PaperInfo\n"
                                                     "Sheets/NameList0/Preview\n"
                                                     "Sheets/NameList0/Preview2\n"
                                                     "Sheets/NameList1/Info\n"
                                                     "Sheets/NameList1/PaperInfo\n"
                                                     "3 ['NameList0', 'NameList1', 'NameList2', '']\n"
                                                     "b'ZLIBCompress\\x1a'\n"
                                                     "b'\\tTPNGImage\\x89PNG'\n"));
}

TEST(LabelDataInterop, StreamsOfAnotherWriterOpen)
{
    // Both tools are needed: fpc builds the fixture that writes the streams, and gsf packs them
    // into a compound file.
    VELMORA_REQUIRE_PEER(HaveProgram(QStringLiteral("fpc")), "fpc (fp-compiler)");
    VELMORA_REQUIRE_PEER(HaveProgram(QStringLiteral("gsf")), "gsf (libgsf-bin)");
    RegisterDocumentObjects();
    // The work folder is named by process id so runs at the same time do not share output.
    const QString work = OutputDir(QStringLiteral("document_peer/%1").arg(QCoreApplication::applicationPid()));
    QByteArray out, err;
    ASSERT_EQ(TestSupport::Run(QStringLiteral("fpc"),
                  {QStringLiteral("-O1"), QStringLiteral("-FE") + work, QStringLiteral("-FU") + work,
                   SourceDir() + QStringLiteral("/tests/document/fixtures/document_peer.pas")},
                  &out, &err),
              0)
        << (out + err).toStdString();
    const QString tree = work + QStringLiteral("/tree");
    // Clearing the tree first keeps streams from an earlier run out of the packed file.
    QDir(tree).removeRecursively();
    ASSERT_EQ(TestSupport::Run(work + QStringLiteral("/document_peer"), {tree}, &out, &err), 0) << err.toStdString();
    const QString file = work + QStringLiteral("/peer.vmd");
    // Removes any file left by an earlier run.
    QFile::remove(file);
    // The tree and file are passed as positional arguments, with "sh" as $0, so the paths are not
    // pasted into the command text; running from inside the tree makes DataInfo and Sheets the
    // top-level entries.
    ASSERT_EQ(TestSupport::Run(QStringLiteral("sh"),
                  {QStringLiteral("-c"), QStringLiteral("cd \"$1\" && gsf createole \"$2\" DataInfo Sheets"),
                   QStringLiteral("sh"), tree, file},
                  nullptr, &err),
              0)
        << err.toStdString();

    TLabelData doc;
    doc.LoadFromFile(file);
    EXPECT_EQ(doc.DataName, QStringLiteral("Peer"));
    EXPECT_TRUE(doc.SheetMode);
    EXPECT_EQ(doc.SheetCount(), 1);
    EXPECT_EQ(doc.SheetName(), QStringLiteral("Front"));
    EXPECT_EQ(doc.CurrentLabelNo, 1);
    EXPECT_EQ(doc.Grid().Size(), 25);
    EXPECT_TRUE(doc.Grid().Visible);
    ASSERT_TRUE(doc.PaperInfo());
    EXPECT_EQ(doc.PaperInfo()->PaperName, QStringLiteral("Peer cards"));
    EXPECT_EQ(doc.PaperInfo()->GetFaceCount(), 2);
    EXPECT_FALSE(doc.HasFaceData(0));  // listed, never written
    std::vector<std::unique_ptr<TDrawObject>> objects;
    doc.LoadFaceObjects(1, objects);
    ASSERT_EQ(objects.size(), 2u);
    // The objects come back in the order they were stored, with their rectangles as written.
    EXPECT_EQ(static_cast<TDocBox&>(*objects[0]).ObjectRect(), TRect::FromSize(300, 200, 100, 50));
    EXPECT_EQ(static_cast<TDocBox&>(*objects[1]).ObjectRect(), TRect::FromSize(20, 30, 40, 40));

    // Saved by the program, it reads back the same.
    const QString resaved = work + QStringLiteral("/resaved.vmd");
    doc.SaveToFile(resaved);
    TLabelData back;
    back.LoadFromFile(resaved);
    EXPECT_EQ(back.SheetName(), QStringLiteral("Front"));
    objects.clear();
    back.LoadFaceObjects(1, objects);
    EXPECT_EQ(objects.size(), 2u);
    QImage preview;
    // ReadPreviewFromFile is called on the class, so a preview is read from a file path without
    // loading a TLabelData.
    EXPECT_TRUE(TLabelData::ReadPreviewFromFile(resaved, 0, 1, preview));
}

}  // namespace
