/*
 * These tests check LoadPictureFromFile on files written into a temporary directory. Bitmaps,
 * zlib-compressed bitmaps, JPEG and PNG load into their graphic classes, and the picture's ID
 * becomes the path. Any failure throws ELoadPictureError with a fixed message and leaves the
 * picture as it was. A size limit reduces large pictures to a 24-bit bitmap, Photo CD files go
 * through a loader the test installs, and metafiles are not loaded here. The limit and the Photo
 * CD loader are process-wide, so TearDown restores them after every test.
 */
#include "graphics/LoadPicture.h"

#include "graphics/UDIB.h"
#include "graphics/UPictureEx.h"
#include "graphics/UZLIB.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

namespace {

class LoadPicture : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Both settings outlive the test, so they are put back to "no limit" and "no loader".
        SetImageLimitSize(INT_MAX);
        SetPhotoCDLoader(nullptr);
    }

    // Writes the bytes into the temporary directory and returns the full path.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    static QImage Flat(int w, int h, QRgb colour)
    {
        QImage image(w, h, QImage::Format_BGR888);
        image.fill(colour);
        return image;
    }

    QTemporaryDir dir_;
};

TEST_F(LoadPicture, LoadsEachRegisteredFormatAndNamesThePicture)
{
    const QImage image = Flat(6, 4, qRgb(10, 200, 30));
    const QByteArray bmp = UDIB::WriteBitmapFile(image);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* className;
    } cases[] = {{"a.bmp", bmp, "TSafetyBitmap"},
                 {"b.CBM", UZLIB::CompressBytes(bmp), "TSafetyBitmap"},
                 {"c.jpg", TSafetyJPEGImage::Encode(image, 90), "TSafetyJPEGImage"},
                 {"d.png", [&] { TPNGImage p; p.Assign(image); return p.SaveToBytes(); }(), "TPNGImage"}};
    for (const auto& c : cases) {
        const QString path = Write(c.name, c.bytes);
        TPictureEx picture;
        EXPECT_TRUE(LoadPictureFromFile(nullptr, picture, path));
        ASSERT_TRUE(picture.HasGraphic()) << c.name;
        EXPECT_EQ(picture.Graphic()->ClassName(), QString::fromLatin1(c.className));
        // On success the picture's ID is the path it was loaded from.
        EXPECT_EQ(picture.ImageID(), path);
        EXPECT_EQ(picture.Width(), 6);
    }
}

TEST_F(LoadPicture, FailuresKeepThePreviousPicture)
{
    // Each file fails in a different way: unknown extension, damaged or fake contents, truncated
    // pixels, no Photo CD import installed, and a path that does not exist.
    const QString cases[] = {
        Write("unknown.xyz", "whatever"),
        Write("damaged.bmp", "BM\x01\x02"),
        Write("text.jpg", "not a jpeg at all"),
        Write("cut.png", [] {
            QImage image(64, 64, QImage::Format_RGB32);
            image.fill(Qt::red);
            TPNGImage png;
            png.Assign(image);
            QByteArray bytes = png.SaveToBytes();
            bytes.truncate(bytes.size() / 2);  // the header is intact, the pixels are not
            return bytes;
        }()),
        Write("metafile.wmf", QByteArray("\xD7\xCD\xC6\x9A", 4) + QByteArray(40, '\0')),
        Write("photo.pcd", QByteArray(100, '\0')),  // no Photo CD import installed
        dir_.filePath("missing.png"),
    };
    for (const QString& path : cases) {
        TPictureEx picture;
        picture.SetImageID("before");
        // The 2 x 2 picture named "before" shows whether a failed load touched it.
        picture.SetGraphic(std::make_unique<TSafetyBitmap>(Flat(2, 2, 0)));
        try {
            LoadPictureFromFile(nullptr, picture, path);
            // Reaching this line means no exception was thrown, which counts as a failure.
            ADD_FAILURE() << path.toStdString();
        } catch (const ELoadPictureError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("イメージの読み込みに失敗しました"));
        }
        EXPECT_EQ(picture.ImageID(), QString("before"));
        EXPECT_EQ(picture.Width(), 2);
    }
}

TEST_F(LoadPicture, LimitReducesToA24BitBitmap)
{
    // The longer side is limited to 1500: 4000 x 1000 scales to 1500 x 375 and 1000 x 4000 to 375
    // x 1500, while 1500 x 1500 is already within the limit and stays a JPEG.
    SetImageLimitSize(1500);
    struct Case {
        const char* name;
        QImage image;
        QSize expected;
        bool reduced;
    };
    QImage grey(1000, 4000, QImage::Format_Grayscale8);
    grey.fill(128);
    const Case cases[] = {
        {"wide.jpg", Flat(4000, 1000, qRgb(200, 100, 50)), {1500, 375}, true},
        {"tall.jpg", grey, {375, 1500}, true},
        {"square.jpg", Flat(1500, 1500, qRgb(1, 2, 3)), {1500, 1500}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(c.name, TSafetyJPEGImage::Encode(c.image, 90));
        TPictureEx picture;
        ASSERT_TRUE(LoadPictureFromFile(nullptr, picture, path));
        EXPECT_EQ(QSize(picture.Width(), picture.Height()), c.expected);
        EXPECT_EQ(picture.ImageID(), path);
        auto* bitmap = dynamic_cast<TSafetyBitmap*>(picture.Graphic());
        // A reduced picture comes back as a TSafetyBitmap; an unreduced JPEG does not, so the cast
        // yields null.
        EXPECT_EQ(bitmap != nullptr, c.reduced);
        if (bitmap) {
            EXPECT_EQ(bitmap->PixelFormat(), TSafetyBitmap::pf24bit);
            const QRgb centre = bitmap->Image().pixel(c.expected.width() / 2, c.expected.height() / 2);
            // The images are flat, so the centre can be compared with any source pixel; the
            // tolerance of 3 allows for JPEG loss.
            EXPECT_NEAR(qRed(centre), qRed(c.image.pixel(10, 10)), 3);
        }
    }
    // Without a limit (this platform's setting) nothing is reduced.
    SetImageLimitSize(INT_MAX);
    TPictureEx picture;
    ASSERT_TRUE(LoadPictureFromFile(nullptr, picture, Write("big.jpg", TSafetyJPEGImage::Encode(Flat(3000, 40, 0), 80))));
    EXPECT_EQ(picture.Width(), 3000);
}

TEST_F(LoadPicture, ATinyRunLengthBitmapMayDeclareAHugeCanvas)
{
    // 148 bytes of 4-bit run-length data on a 2051 x 38400 canvas: the format
    // allows it, so it decodes, at the cost of the canvas and no more; where
    // the program limits pictures it comes out reduced.
    const QString seed = QStringLiteral(VELMORA_SOURCE_DIR "/fuzz/corpus/bmp/rle-huge-canvas.bmp");
    TPictureEx full;
    ASSERT_TRUE(LoadPictureFromFile(nullptr, full, seed));
    EXPECT_EQ(QSize(full.Width(), full.Height()), QSize(2051, 38400));

    SetImageLimitSize(2000);
    TPictureEx reduced;
    ASSERT_TRUE(LoadPictureFromFile(nullptr, reduced, seed));
    // Scaling 2051 x 38400 so that the longer side becomes 2000 gives 2051 × 2000 / 38400 = 106.8,
    // expected as 107.
    EXPECT_EQ(QSize(reduced.Width(), reduced.Height()), QSize(107, 2000));
}

TEST_F(LoadPicture, PhotoCDGoesThroughItsWindow)
{
    const QString path = Write("img0001.PCD", QByteArray(10, '\0'));
    // The installed loader receives the parent, the picture and the path, and returns whether it
    // produced a picture; the ID is still expected to be the path.
    SetPhotoCDLoader([](QObject*, TPictureEx& picture, const QString&) {
        picture.SetGraphic(std::make_unique<TSafetyBitmap>(Flat(3, 2, qRgb(9, 9, 9))));
        return true;
    });
    TPictureEx picture;
    EXPECT_TRUE(LoadPictureFromFile(nullptr, picture, path));
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(picture.ImageID(), path);

    // Cancelled: false, and the picture is left empty.
    SetPhotoCDLoader([](QObject*, TPictureEx&, const QString&) { return false; });
    // A loader that returns false makes the load return false, and the picture ends up with no
    // graphic.
    EXPECT_FALSE(LoadPictureFromFile(nullptr, picture, path));
    EXPECT_FALSE(picture.HasGraphic());
}

TEST_F(LoadPicture, MetafilesAreLeftToTheRegistry)
{
    TPictureEx picture;
    // LoadMetafilePicture returns false and sets no graphic.
    EXPECT_FALSE(LoadMetafilePicture(picture, Write("x.emf", "data")));
    EXPECT_FALSE(picture.HasGraphic());
    // The limit is expected to be INT_MAX here, the value TearDown restores after every test.
    EXPECT_EQ(ImageLimitSize(), INT_MAX);
}

}  // namespace
