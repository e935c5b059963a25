/*
 * Tests turning the objects of one label face into an image and saving it. It covers the file
 * dialog's entries and their scales, and rendering that is cut to a disc face's shape. It also
 * writes BMP, JPEG, PNG and PDF files and checks that they read back with the expected size and
 * content.
 */
#include "document/UFaceExport.h"

#include "paper/UPaperInfo.h"
#include "paper/UPaperInfoV2.h"
#include "tests/document/DocumentObjects.h"
#include "tests/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Loads the paper catalogue from the build's data folder and returns a clone of the named paper,
// or nullptr when the name is absent; the clone outlives the catalogue, which is destroyed on
// return.
std::unique_ptr<TPaperInfo> cataloguePaper(const QString& name)
{
    TPapersV2 catalogue(TestSupport::BinaryDir() + QStringLiteral("/data/velmora.ppr"), true);
    const int index = catalogue.IndexOfPaper(name);
    return index < 0 ? nullptr : catalogue.Papers(index)->Clone();
}

const QString kDisc = QStringLiteral("A4 CD/DVDラベル 2面 外径117mm 内径41mm");

}  // namespace

TEST(FaceExport, TheDialogEntriesAndTheirExtensions)
{
    EXPECT_EQ(FaceExport::Filter(),
              QStringLiteral("ビットマップ 画面サイズ (*.bmp)|*.bmp|ビットマップ 180dpi (*.bmp)|*.bmp|ビットマップ 360dpi (*.bmp)|*.bmp|"
                             "JPEG イメージ  画面サイズ (*.jpg)|*.jpg|JPEG イメージ 180dpi (*.jpg)|*.jpg|JPEG イメージ 360dpi (*.jpg)|*.jpg"));
    // Each scale appears once for BMP and once for JPEG, in the same order as the filter's
    // entries.
    const int scales[] = {100, 187, 375, 100, 187, 375};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(FaceExport::Entries()[i].scale, scales[i]);
        EXPECT_EQ(FaceExport::DefaultExtension(i), i < 3 ? QStringLiteral("bmp") : QStringLiteral("jpg"));
    }
    // The extension is matched without regard to case.
    EXPECT_EQ(FaceExport::KindOfFile(QStringLiteral("a.JPEG")), FaceExport::TImageKind::Jpeg);
    EXPECT_EQ(FaceExport::KindOfFile(QStringLiteral("a.pdf")), FaceExport::TImageKind::Pdf);
    EXPECT_THROW(FaceExport::KindOfFile(QStringLiteral("a.tiff")), EFaceExport);
}

TEST(FaceExport, ObjectsAreDrawnAndCutToTheDiscShape)
{
    const auto paper = cataloguePaper(kDisc);
    ASSERT_TRUE(paper);
    // A box over the whole face: the disc's ring shows it, the hole and the
    // corners outside the disc stay white.
    TDocBox box;
    box.SetObjectRect(TRect(0, 0, 1170, 1170));
    const QImage image = FaceExport::RenderObjects({&box}, *paper, 0, 96, 100);
    // Face units are tenths of a millimetre, 254 to the inch: 1170 * 96 / 254 is 442.2, which
    // rounds up to 443 pixels a side.
    const QSize expected(int(std::ceil(1170 * 96 / 254.0)), int(std::ceil(1170 * 96 / 254.0)));
    EXPECT_EQ(image.size(), expected);
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::white));  // the hole
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));                                    // outside the disc
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 8), QColor(Qt::black));   // the ring

    // A face index equal to the face count is past the last face.
    EXPECT_THROW(FaceExport::RenderObjects({}, *paper, paper->GetFaceCount(), 96, 100), EFaceExport);
    EXPECT_THROW(FaceExport::RenderObjects({}, *paper, 0, 0, 100), EFaceExport);
    EXPECT_THROW(FaceExport::RenderObjects({}, *paper, 0, 96, 1000000), EFaceExport);  // far too many pixels
}

TEST(FaceExport, EveryKindOfFileIsWrittenAndReadsBack)
{
    const auto paper = cataloguePaper(kDisc);
    ASSERT_TRUE(paper);
    TDocBox box;
    // Inside the disc's ring: clear of the hole and of the corners the
    // disc's outline cuts away.
    box.SetObjectRect(TRect(300, 300, 800, 800));
    const QImage image = FaceExport::RenderObjects({&box}, *paper, 0, 96, 187);
    QTemporaryDir dir;
    for (const char* name : {"f.bmp", "f.jpg", "f.png"}) {
        SCOPED_TRACE(name);
        const QString file = dir.filePath(QLatin1String(name));
        FaceExport::WriteImage(image, FaceExport::FaceUnits(*paper, 0), file, FaceExport::KindOfFile(file));
        const QImage back(file);
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.size(), image.size());
        // The pixel for unit 350 at 96 dpi and 187 percent is 350 * 96 * 187 / 25400, which gives
        // 247; that lies well inside the box, which starts at unit 300.
        EXPECT_LT(qGray(back.pixel(350 * 96 * 187 / 25400, 350 * 96 * 187 / 25400)), 40);
    }
    const QByteArray bitmap = TestSupport::ReadFile(dir.filePath(QStringLiteral("f.bmp")));
    ASSERT_GT(bitmap.size(), 30);
    // Offset 28 is the bit count in the bitmap's info header, which comes after the 14-byte file
    // header.
    EXPECT_EQ(bitmap[28], 24);  // bits per pixel

    const QString pdf = dir.filePath(QStringLiteral("f.pdf"));
    FaceExport::WriteImage(image, FaceExport::FaceUnits(*paper, 0), pdf, FaceExport::TImageKind::Pdf);
    EXPECT_TRUE(TestSupport::ReadFile(pdf).startsWith("%PDF-"));
    VELMORA_REQUIRE_PEER(TestSupport::HaveProgram(QStringLiteral("pdftoppm")), "pdfinfo and pdftoppm (poppler-utils)");
    {
        QByteArray out;
        ASSERT_EQ(TestSupport::Run(QStringLiteral("pdfinfo"), {pdf}, &out), 0);
        // 117 mm is 331.65 points; page boxes come in whole points.
        EXPECT_TRUE(out.contains("Page size:       332 x 332 pts")) << out.toStdString();
    }
    {
        // At 254 dots per inch a pixel is one label unit: the box spans
        // units 300 to 800 on the page as on the face.
        const QString stem = dir.filePath(QStringLiteral("page"));
        // The page is sized from the face units, not from the image's pixels, so rendering at 254
        // dpi maps one pixel to one unit whatever scale the image used.
        ASSERT_EQ(TestSupport::Run(QStringLiteral("pdftoppm"), {"-r", "254", "-png", "-singlefile", pdf, stem}), 0);
        const QImage page(stem + QStringLiteral(".png"));
        ASSERT_FALSE(page.isNull());
        int first = -1, last = -1;
        for (int x = 0; x < page.width(); ++x) {
            // Scanning row 350 finds the ends of the dark run; the box's right edge at 800 is
            // exclusive, so the last dark column is 799.
            if (qGray(page.pixel(x, 350)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        EXPECT_NEAR(first, 300, 2);
        EXPECT_NEAR(last, 799, 2);
    }
}
