/*
 * Saves a business-card document that holds an object of a kind only this test registers, then
 * checks the info and resave verbs of the command-line program on it. info still lists the
 * document, sheets, paper and faces, but exits with code 1 for the kind it doesn't have. The test
 * then stores a face stream uncompressed, and resave must write a copy whose face stream is
 * compressed again.
 */
#include "core/UDocFile.h"
#include "document/ULabelData.h"
#include "graphics/UZLIB.h"
#include "objects/UDrawObject.h"
#include "paper/UPaperInfo.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A kind the command-line program does not have.
class TCliOnlyBox : public TLORectBase {
    VELMORA_PERSISTENT(TCliOnlyBox)
public:
    // Minimal overrides: the box is never hit and draws nothing, so only its bounds and its
    // persistence matter here.
    bool HitTest(QPoint) const override { return false; }
    void SetBoundsSize(int w, int h) override { SetObjectRect(TRect::FromSize(0, 0, w, h)); }
    void DrawOutline(TRenderContext&) override {}
    void Paint(TRenderContext&) override {}
};

}  // namespace

VELMORA_PROPERTIES(TCliOnlyBox, TLORectBase) {}

namespace {

// A matrix paper of 2100 × 2970 units with 2 × 5 faces of 910 × 550 each, which info reports as 10
// faces.
std::unique_ptr<TMatrixPaperInfo> cards()
{
    auto p = std::make_unique<TMatrixPaperInfo>();
    p->PaperName = QStringLiteral("名刺");
    p->GroupName = QStringLiteral("Cards");
    p->SetPortraitSize(2100, 2970);
    p->FaceWidth = 910;
    p->FaceHeight = 550;
    p->FaceCountX = 2;
    p->FaceCountY = 5;
    return p;
}

// Reads the whole of one stream of the saved file, found by its storage path.
QByteArray faceStream(const QString& file, const QString& path)
{
    TFileStorage root(file, FileMode::fmOpenRead);
    TDocStream stream(&root, FileMode::fmOpenRead, path);
    return stream.readAll();
}

TEST(VerbDocument, InfoShowsSheetsAndResaveCompressesFaces)
{
    RegisterClass(TCliOnlyBox::StaticClass());
    const QString dir = TestSupport::OutputDir("verb_document");
    const QString cli = TestSupport::BinaryDir() + "/velmora-cli";
    const QString file = dir + "/cards.vmd";
    {
        TLabelData doc;
        doc.DataName = QStringLiteral("名刺の束");
        doc.SetPaperInfo(*cards());
        doc.NewSheet();
        doc.SetSheetName(QStringLiteral("裏面"));
        TCliOnlyBox box;
        box.SetObjectRect(TRect(10, 10, 100, 100));
        // Face index 3 appears as "face 4" in info's output, which counts from 1.
        doc.SaveFaceObjects(3, {&box});
        doc.SaveToFile(file);
    }
    QByteArray out, err;
    EXPECT_EQ(TestSupport::Run(cli, {"info", file}, &out, &err), 1) << err.toStdString();
    const QString text = QString::fromUtf8(out);
    for (const char* expected : {"document: 名刺の束\n", "sheet 1: 新規シート1\n", "sheet 2 (current): 裏面\n",
                                 "  paper: 名刺 [Cards] 2100 x 2970, 10 faces\n", "  face 4: ", "TCliOnlyBox"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // The face is stored uncompressed, as between two saves of the editor.
    const QString face = "Sheets\\NameList1\\NameList3";
    {
        // The face stream is rewritten in place with its decompressed bytes.
        TFileStorage root(file, FileMode::fmOpenReadWrite);
        QByteArray plain;
        {
            TDocStream in(&root, FileMode::fmOpenRead, face);
            plain = UZLIB::DecompressBytes(in.readAll());
        }
        // Opening with fmCreate replaces the stream's content with the plain bytes.
        TDocStream(&root, FileMode::fmCreate, face).write(plain);
    }
    ASSERT_FALSE(UZLIB::IsCompressed(faceStream(file, face)));
    const QString resaved = dir + "/resaved.vmd";
    EXPECT_EQ(TestSupport::Run(cli, {"resave", file, resaved}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(UZLIB::IsCompressed(faceStream(resaved, face)));
    TLabelData back;
    back.LoadFromFile(resaved);
    EXPECT_EQ(back.DataName, QStringLiteral("名刺の束"));
    // The copy carries a save time set by resave.
    EXPECT_GT(back.LastSave, 0);

    // resave with no output file is a usage error (2), and a missing input file is a failure (1).
    EXPECT_EQ(TestSupport::Run(cli, {"resave", file}, &out, &err), 2);
    EXPECT_EQ(TestSupport::Run(cli, {"resave", dir + "/missing.vmd", resaved}, &out, &err), 1);
}

}  // namespace
