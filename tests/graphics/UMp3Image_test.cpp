/*
 * Tests pictures taken from music files. While a cover reader is registered with UMusicFileImage,
 * TMp3Image and TM4aImage show the first embedded picture as 24-bit pixels. Any failure, including
 * having no reader, leaves an empty picture. Loading a file picks the class by its extension, and
 * the stored form is a bitmap that reads back without the reader. Each test makes a Registered
 * object, so the reader is installed for that scope and removed at its end.
 */
#include "album/UMP3FileInfo.h"
#include "graphics/LoadPicture.h"
#include "graphics/UMp3Image.h"
#include "graphics/UPictureEx.h"
#include "tests/album/MusicFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace MusicFixtures;

namespace {

// The program registers the formats with the tag reader at start.
struct Registered {
    // Register receives the function that pulls the first picture from tag data. Unregister in the
    // destructor also runs when an ASSERT returns early.
    Registered() { UMusicFileImage::Register(&FirstMusicFilePicture); }
    ~Registered() { UMusicFileImage::Unregister(); }
};

QByteArray withCover(const QByteArray& picture, const QByteArray& mime)
{
    // The tag holds a title frame and one picture frame, followed by ten MPEG frames.
    return Id3Tag({TextFrame("TIT2", "Song"), PictureFrame(mime, picture)}) + MpegFrames(10);
}

}  // namespace

TEST(TMusicFileImage, ShowsTheFirstPictureAs24BitPixels)
{
    Registered registered;
    const QImage source = Pattern(7, 5);
    TMp3Image image;
    image.LoadFromBytes(withCover(Encode(source, "png"), "image/png"));
    ASSERT_EQ(image.Width(), 7);
    ASSERT_EQ(image.Height(), 5);
    // The pixel format is pf24bit whatever the PNG's own format; the pixels are compared after
    // conversion to RGB888.
    EXPECT_EQ(image.PixelFormat(), TSafetyBitmap::pf24bit);
    EXPECT_EQ(image.ToImage().convertToFormat(QImage::Format_RGB888), source);
}

TEST(TMusicFileImage, AnythingThatFailsLeavesAnEmptyPicture)
{
    Registered registered;
    QImage huge(1, 1, QImage::Format_RGB888);
    QByteArray hugePng = Encode(huge, "png");
    hugePng[16 + 2] = char(0x7F);  // width beyond the picture limits, in the header
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"no tag", MpegFrames(10)},
        {"damaged picture", withCover(QByteArray("\x89PNG\r\n\x1A\nbroken"), "image/png")},
        {"picture beyond the limits", withCover(hugePng, "image/png")},
        {"not music at all", QByteArray("hello")},
        {"damaged bitmap", QByteArray("BM\x10\x00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is loaded into a TM4aImage. None may throw, and each must come out empty with
        // width 0.
        TM4aImage image;
        EXPECT_NO_THROW(image.LoadFromBytes(c.bytes));
        EXPECT_TRUE(image.Empty());
        EXPECT_EQ(image.Width(), 0);
    }
    // The reader is removed by hand here; the Registered destructor calls Unregister again at the
    // end of the scope.
    UMusicFileImage::Unregister();
    TMp3Image unregistered;
    unregistered.LoadFromBytes(withCover(Encode(Pattern(2, 2), "png"), "image/png"));
    EXPECT_TRUE(unregistered.Empty());  // no reader: no cover
}

TEST(TMusicFileImage, PickedAsAPictureAndStoredAsABitmap)
{
    Registered registered;
    QTemporaryDir dir;
    const QString file = dir.filePath("Song.MP3");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(withCover(Encode(Pattern(9, 6), "jpg"), "image/jpeg"));
    }
    TPictureEx picture;
    // The upper-case extension still selects TMp3Image.
    ASSERT_TRUE(LoadPictureFromFile(nullptr, picture, file));
    ASSERT_TRUE(picture.HasGraphic());
    EXPECT_EQ(picture.Graphic()->ClassName(), "TMp3Image");
    EXPECT_EQ(picture.Width(), 9);

    // The stored form is the bitmap: it reads back without the tag reader.
    const QByteArray stored = picture.WriteData();
    // The reader is removed before reading back, so the stored bytes must stand alone.
    UMusicFileImage::Unregister();
    TPictureEx back;
    back.ReadData(stored);
    ASSERT_TRUE(back.HasGraphic());
    EXPECT_EQ(back.Graphic()->ClassName(), "TMp3Image");
    EXPECT_EQ(back.Graphic()->ToImage(), picture.Graphic()->ToImage());

    const auto formats = UPictureFormats::FileFormats();
    // After Unregister, no entry in FileFormats has the mp3 extension.
    EXPECT_TRUE(std::none_of(formats.begin(), formats.end(), [](const auto& f) { return f.extension == "mp3"; }));
}

TEST(TMusicFileImage, RegisteredForMusicFileExtensions)
{
    Registered registered;
    // Extension case does not matter: "M4A" and "m4p" both give TM4aImage.
    for (const auto& [ext, cls] : {std::pair{"mp3", "TMp3Image"}, {"M4A", "TM4aImage"}, {"m4p", "TM4aImage"}}) {
        const auto graphic = UPictureFormats::CreateByExtension(ext);
        ASSERT_NE(graphic, nullptr) << ext;
        EXPECT_EQ(graphic->ClassName(), cls);
    }
    // The base class can also be created by its class name.
    EXPECT_NE(UPictureFormats::CreateByClassName("TMusicFileImage"), nullptr);
}
