/*
 * Tests TPictureEx, which stores a graphic as a short class name followed by that class's data,
 * together with the graphic classes it reads and writes. It checks round trips for bitmap, JPEG
 * and PNG, compressed and older bitmap layouts, and recognition of unknown class names by content.
 * It also checks that unrecognised data is kept byte for byte, and that damaged data raises while
 * the old graphic stays. Further tests cover JPEG frame checks and DCT scaling, the extension
 * registry, GIF frames, transparency masks, Assign, conversions, clipboard input, resource
 * pictures and storage as a component property.
 */
#include "graphics/UPictureEx.h"

#include "graphics/UDIB.h"
#include "graphics/UZLIB.h"

#include "BitmapFixtures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

using namespace BitmapFixtures;

namespace {

QByteArray ShortString(const QByteArray& s)
{
    // One length byte, then the bytes themselves. The char cast wraps sizes above 255, so only
    // short names fit.
    return QByteArray(1, static_cast<char>(s.size())) + s;
}

QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The bytes come from QImageWriter writing into an in-memory buffer.
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// A JPEG header with one frame of the given size and component count; enough
// for the check that runs before decoding.
QByteArray JpegHeader(int width, int height, int components)
{
    QByteArray b("\xFF\xD8", 2);
    b += QByteArray("\xFF\xE0\x00\x04\x00\x00", 6);  // a segment to skip
    b += QByteArray("\xFF\xFF\xC0", 3);              // fill byte, then the frame
    // The frame length counts 8 bytes for length, precision, height, width and count, plus 3 per
    // component. Three components give 17.
    const int length = 8 + 3 * components;
    // The 16-bit fields are written high byte first. Width 30000, for example, becomes 117 and 48,
    // since 117 × 256 + 48 = 30000.
    Bytes(b, {length >> 8, length & 255, 8, height >> 8, height & 255, width >> 8, width & 255, components});
    for (int k = 0; k < components; ++k)
        Bytes(b, {k + 1, 0x11, 0});
    return b + QByteArray("\xFF\xD9", 2);
}

TEST(TPictureEx, StoredLayoutOfEachClassRoundTrips)
{
    const QImage image = Pattern(6, 4);
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TGraphic>()> make;
        QByteArray className;
        bool lengthPrefix;
    };
    // For bitmap and JPEG, the data after the name begins with a 32-bit little-endian count of the
    // bytes that follow; PNG data has no count.
    const Case cases[] = {
        {"bitmap", [&] { return std::make_unique<TSafetyBitmap>(image); }, "TSafetyBitmap", true},
        {"jpeg", [&] { auto j = std::make_unique<TSafetyJPEGImage>(); j->Compress(image); return j; },
         "TSafetyJPEGImage", true},
        {"png", [&] { auto p = std::make_unique<TPNGImage>(); p->Assign(image); return p; }, "TPNGImage", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPictureEx picture;
        picture.SetGraphic(c.make());
        const QByteArray data = picture.WriteData();
        ASSERT_TRUE(data.startsWith(ShortString(c.className)));
        // Skips the length byte and the class name.
        const QByteArray rest = data.mid(1 + c.className.size());
        if (c.lengthPrefix) {
            EXPECT_EQ(qFromLittleEndian<quint32>(rest.constData()), quint32(rest.size() - 4));
        }
        TPictureEx back;
        back.ReadData(data);
        ASSERT_TRUE(back.HasGraphic());
        EXPECT_EQ(back.Graphic()->ClassName(), QString::fromLatin1(c.className));
        // Writing the read-back picture must reproduce the stored bytes exactly.
        EXPECT_EQ(back.WriteData(), data);
        EXPECT_EQ(back.Width(), 6);
        EXPECT_EQ(back.Height(), 4);
    }
}

TEST(TPictureEx, BitmapsAreStoredCompressedAndReadPlainToo)
{
    const QImage image = Pattern(5, 3);
    TPictureEx picture;
    picture.SetGraphic(std::make_unique<TSafetyBitmap>(image));
    const QByteArray data = picture.WriteData();
    // 14 is one length byte plus the 13 letters of "TSafetyBitmap"; the 4-byte count comes next,
    // then the compressed data.
    const QByteArray rest = data.mid(14);
    EXPECT_TRUE(UZLIB::IsCompressed(rest.mid(4)));

    // Older writers: the plain class name with a plain bitmap file; and a
    // bare bitmap file (a preview stream).
    const QByteArray file = UDIB::WriteBitmapFile(image);
    QByteArray length;
    // Builds the 32-bit count that precedes the older plain bitmap file.
    U32(length, quint32(file.size()));
    // Two older forms: the name "TBitmap" with a count and an uncompressed file, and the bare file
    // with no name at all.
    for (const QByteArray& stored : {ShortString("TBitmap") + length + file, file}) {
        TPictureEx back;
        back.ReadData(stored);
        auto* bitmap = dynamic_cast<TSafetyBitmap*>(back.Graphic());
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->Image(), image);
    }
}

TEST(TPictureEx, UnknownClassNamesAreRecognisedByTheirBytes)
{
    const QImage image = Pattern(4, 4);
    TSafetyJPEGImage jpeg;
    jpeg.Compress(image);
    const QByteArray png = Encoded(image, "png");
    // A bitmap's own WriteData starts with its count, as the case name says.
    QByteArray bmpData = TSafetyBitmap(image).WriteData();
    struct Case {
        const char* name;
        QByteArray data;
        QString expectedClass;
    };
    const Case cases[] = {
        {"bitmap behind a length", bmpData, "TSafetyBitmap"},
        {"jpeg behind a length", jpeg.WriteData(), "TSafetyJPEGImage"},
        {"png", png, "TPNGImage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPictureEx picture;
        // The class name is unknown, so the graphic type must come from the bytes that follow.
        picture.ReadData(ShortString("TMyOwnPictureKind") + c.data);
        ASSERT_TRUE(picture.HasGraphic());
        EXPECT_EQ(picture.Graphic()->ClassName(), c.expectedClass);
        EXPECT_EQ(picture.Width(), 4);
    }
}

TEST(TPictureEx, UnrecognisedGraphicsSurviveUnchanged)
{
    // No format matches these bytes, so the graphic must be kept as it came and written back byte
    // for byte, name included.
    const QByteArray stored = ShortString("TSomeOtherProgramsImage") + QByteArray("\x01\x02ID3", 5);
    TPictureEx picture;
    picture.ReadData(stored);
    // HasData is checked rather than HasGraphic, since the data is kept without being recognised.
    ASSERT_TRUE(picture.HasData());
    EXPECT_EQ(picture.Graphic()->ClassName(), QString("TSomeOtherProgramsImage"));
    EXPECT_EQ(picture.WriteData(), stored);
}

TEST(TPictureEx, DamagedStoredDataRaises)
{
    // A valid stored bitmap, used below to build the cut-short case.
    const QByteArray good = [] {
        TPictureEx p;
        p.SetGraphic(std::make_unique<TSafetyBitmap>(Pattern(3, 3)));
        return p.WriteData();
    }();
    struct Case {
        const char* name;
        QByteArray data;
    };
    // The cases: an empty buffer, a name length of 0, a length of 64 over the limit, and a length
    // of 20 with only 7 name bytes. Then a bitmap missing its last 10 bytes, a bitmap with no
    // 4-byte count, and a JPEG of four components behind four zero bytes.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"zero-length name", QByteArray(1, '\0') + "xx"},
        {"name longer than 63", QByteArray(1, char(64)) + QByteArray(64, 'T')},
        {"name past the end", QByteArray(1, char(20)) + "TBitmap"},
        {"bitmap cut short", good.left(good.size() - 10)},
        {"bitmap without its length", ShortString("TSafetyBitmap") + "BM"},
        {"jpeg with four components", ShortString("TSafetyJPEGImage") + QByteArray(4, '\0') + JpegHeader(8, 8, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPictureEx picture;
        // The picture starts with a 2 × 2 bitmap, so the test can check that it survives the
        // failed read.
        picture.SetGraphic(std::make_unique<TSafetyBitmap>(Pattern(2, 2)));
        EXPECT_THROW(picture.ReadData(c.data), EInvalidGraphic);
        EXPECT_EQ(picture.Width(), 2) << "the picture keeps its graphic";
    }
}

TEST(TSafetyJPEGImage, FrameCheckBeforeDecoding)
{
    struct Case {
        const char* name;
        QByteArray data;
        bool accepted;
    };
    // Only frames of 1 or 3 components are accepted. A zero height, a missing frame, swapped start
    // and end markers, and a segment claiming more bytes than follow are all rejected.
    const Case cases[] = {
        {"grey", JpegHeader(16, 8, 1), true},
        {"colour", JpegHeader(16, 8, 3), true},
        {"CMYK", JpegHeader(16, 8, 4), false},
        {"zero height", JpegHeader(16, 0, 3), false},
        {"no frame", QByteArray("\xFF\xD8\xFF\xD9", 4), false},
        {"not a JPEG", QByteArray("\xFF\xD9\xFF\xD8", 4), false},
        {"segment length past the end", QByteArray("\xFF\xD8\xFF\xE0\x7F\xFF", 6), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSafetyJPEGImage jpeg;
        if (c.accepted) {
            EXPECT_NO_THROW(jpeg.LoadFromBytes(c.data));
            // The size comes from the frame alone, as these headers carry no scan data.
            EXPECT_EQ(jpeg.Width(), 16);
            EXPECT_EQ(jpeg.Height(), 8);
        } else {
            try {
                jpeg.LoadFromBytes(c.data);
                ADD_FAILURE() << "accepted";
            } catch (const EInvalidGraphic& e) {
                // Every rejection must raise EInvalidGraphic with this one message; any other
                // exception type escapes the catch and fails the test.
                EXPECT_EQ(e.message(), QStringLiteral("未対応のJPEG形式です"));
            }
        }
    }
}

TEST(TSafetyJPEGImage, FrameLargerThanItsDataCouldHoldIsRefused)
{
    // 30 000 × 30 000 pixels claimed by a few dozen bytes: refused before
    // anything is allocated.
    TSafetyJPEGImage jpeg;
    try {
        jpeg.LoadFromBytes(JpegHeader(30000, 30000, 3));
        ADD_FAILURE() << "accepted";
    } catch (const EInvalidGraphic& e) {
        // This rejection uses a different message from the frame check, and the image stays empty.
        EXPECT_EQ(e.message(), QStringLiteral("イメージの読み込みに失敗しました"));
    }
    EXPECT_TRUE(jpeg.Empty());
}

TEST(TSafetyJPEGImage, DecodesAtTheChosenDCTScale)
{
    QImage grey(64, 40, QImage::Format_Grayscale8);
    grey.fill(90);
    TSafetyJPEGImage jpeg;
    jpeg.Compress(grey);
    // Compressing a greyscale picture keeps one component.
    EXPECT_EQ(jpeg.Components(), 1);
    const struct {
        TSafetyJPEGImage::TJPEGScale scale;
        QSize size;
    } cases[] = {{TSafetyJPEGImage::jsFullSize, {64, 40}},
                 {TSafetyJPEGImage::jsHalf, {32, 20}},
                 {TSafetyJPEGImage::jsQuarter, {16, 10}},
                 {TSafetyJPEGImage::jsEighth, {8, 5}}};
    for (const auto& c : cases) {
        jpeg.SetScale(c.scale);
        const QImage image = jpeg.ToImage();
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(image.format(), QImage::Format_Grayscale8);
        // The flat grey must stay within 2 levels of 90 at every scale.
        EXPECT_NEAR(qGray(image.pixel(0, 0)), 90, 2);
        EXPECT_EQ(jpeg.Width(), 64) << "the picture's size does not follow the scale";
    }
}

TEST(TPictureEx, RegistryByExtension)
{
    const struct {
        const char* extension;
        const char* className;
    } cases[] = {{"bmp", "TSafetyBitmap"}, {".CBM", "TSafetyBitmap"}, {"jpg", "TSafetyJPEGImage"},
                 {"JPEG", "TSafetyJPEGImage"}, {"png", "TPNGImage"}, {"gif", "TGIFImage"}};
    for (const auto& c : cases) {
        auto graphic = UPictureFormats::CreateByExtension(QString::fromLatin1(c.extension));
        ASSERT_NE(graphic, nullptr) << c.extension;
        EXPECT_EQ(graphic->ClassName(), QString::fromLatin1(c.className));
    }
    // Extensions with no registered class give nullptr.
    EXPECT_EQ(UPictureFormats::CreateByExtension("wmf"), nullptr);
    EXPECT_EQ(UPictureFormats::CreateByExtension("txt"), nullptr);
}

TEST(TPictureEx, GifShowsItsFirstFrame)
{
    // A 2 × 1 GIF: red then blue, written byte by byte.
    QByteArray gif("GIF89a", 6);
    Bytes(gif, {2, 0, 1, 0, 0x80, 0, 0});                            // screen, 2-colour table
    Bytes(gif, {255, 0, 0, 0, 0, 255});                              // red, blue
    Bytes(gif, {0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0});                   // image descriptor
    Bytes(gif, {2, 2, 0x44, 0x0A, 0});                               // LZW: clear, 0, 1, end
    Bytes(gif, {0x3B});
    TPictureEx picture;
    picture.ReadData(ShortString("TGIFImage") + gif);
    ASSERT_TRUE(picture.HasGraphic());
    const QImage image = picture.Graphic()->ToImage();
    ASSERT_EQ(image.size(), QSize(2, 1));
    // & 0xFFFFFF drops alpha, so only the colour is compared.
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(image.pixel(1, 0) & 0xFFFFFF, 0x0000FFu);
}

TEST(TSafetyBitmap, TransparentColourMasksOnlyMatchingPixels)
{
    QImage indexed(3, 1, QImage::Format_Indexed8);
    // The last two entries differ by one in red, so the transparent colour must match exactly.
    indexed.setColorTable({qRgb(10, 10, 10), qRgb(240, 240, 240), qRgb(241, 240, 240)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    indexed.setPixel(2, 0, 2);
    struct Case {
        const char* name;
        QImage image;
        QRgb key;
        std::vector<bool> clear;
    };
    // The same three pixels as 24-bit.
    QImage rgb = indexed.convertToFormat(QImage::Format_BGR888);
    // A key that is not in the palette clears nothing; in 24-bit, only the pixel equal to the key
    // is cleared.
    const Case cases[] = {
        {"8-bit, colour in the palette", indexed, qRgb(240, 240, 240), {false, true, false}},
        {"8-bit, colour not in the palette", indexed, qRgb(239, 240, 240), {false, false, false}},
        {"24-bit", rgb, qRgb(241, 240, 240), {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSafetyBitmap bitmap(c.image);
        bitmap.SetTransparentColor(c.key);
        bitmap.SetTransparent(true);
        const QImage drawn = bitmap.ToImage();
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(qAlpha(drawn.pixel(x, 0)) == 0, c.clear[static_cast<size_t>(x)]) << x;
    }
}

TEST(TPictureEx, AssignCopiesIdentifiersAndAnnouncesOnce)
{
    TPictureEx source;
    source.SetImageID("/pictures/a.png");
    source.SetStorageID("S1");
    source.SetGraphic(std::make_unique<TSafetyBitmap>(Pattern(2, 2)));
    TPictureEx target;
    int broadcasts = 0;
    TListener listener([&](const void* sender, const QUuid& id) {
        EXPECT_EQ(sender, &target);
        EXPECT_EQ(id, Notification::GUID_Modified);
        ++broadcasts;
        // The listener calls Changed from inside the broadcast.
        target.Changed();  // a nested change is not announced again
    });
    target.Notify().AddListener(&listener);
    target.Assign(source);
    // Exactly one broadcast, despite the nested Changed.
    EXPECT_EQ(broadcasts, 1);
    EXPECT_EQ(target.ImageID(), source.ImageID());
    EXPECT_EQ(target.StorageID(), QString("S1"));
    EXPECT_EQ(target.WriteData(), source.WriteData());
    // The two pictures must hold different graphic objects.
    EXPECT_NE(target.Graphic(), source.Graphic()) << "the graphic is copied, not shared";
}

TEST(TPictureEx, ConvertsBetweenBitmapAndJPEG)
{
    TPictureEx picture;
    picture.SetGraphic(std::make_unique<TSafetyBitmap>(Pattern(16, 8)));
    TSafetyJPEGImage& jpeg = picture.AsJPEG();
    EXPECT_EQ(jpeg.Width(), 16);
    // AsJPEG replaces the held graphic and returns a reference to the new one.
    EXPECT_EQ(picture.Graphic(), &jpeg);
    TSafetyBitmap& bitmap = picture.AsBitmap();
    EXPECT_EQ(bitmap.Image().size(), QSize(16, 8));
    // Converting back gives a 24-bit bitmap of the same size.
    EXPECT_EQ(bitmap.PixelFormat(), TSafetyBitmap::pf24bit);
}

TEST(TPictureEx, TakesBitmapsFromTheClipboard)
{
    const QImage image = Pattern(3, 2);
    const QByteArray file = UDIB::WriteBitmapFile(image);
    struct Case {
        const char* name;
        std::function<void(QMimeData&)> fill;
        bool taken;
    };
    // The first case drops the 14-byte bitmap file header, leaving the bare device-independent
    // data. "BMxx" must be refused with false.
    const Case cases[] = {
        {"device-independent bitmap", [&](QMimeData& m) { m.setData("image/bmp", file.mid(14)); }, true},
        {"bitmap file", [&](QMimeData& m) { m.setData("image/bmp", file); }, true},
        {"image", [&](QMimeData& m) { m.setImageData(image); }, true},
        {"text only", [](QMimeData& m) { m.setText("no picture"); }, false},
        {"damaged bitmap", [](QMimeData& m) { m.setData("image/bmp", "BMxx"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        c.fill(data);
        TPictureEx picture;
        EXPECT_EQ(picture.AssignFromClipboard(data), c.taken);
        if (c.taken) {
            ASSERT_TRUE(picture.HasGraphic());
            // Compared after conversion to BGR888, whatever format the picture keeps.
            EXPECT_EQ(picture.Graphic()->ToImage().convertToFormat(QImage::Format_BGR888), image);
        }
    }
}

TEST(TPictureEx, ResourcePicturesAreNotStored)
{
    TPictureEx picture;
    picture.SetGraphic(std::make_unique<TSafetyBitmap>(Pattern(2, 2)));
    EXPECT_TRUE(picture.HasData());
    picture.SetFromResource(true);
    // Once the picture is marked as from a resource, HasData reports no data.
    EXPECT_FALSE(picture.HasData());
}

}  // namespace

// ---- the picture as a stored property of a component

#include "core/ComponentStream.h"

namespace {

// A test component with one TPictureEx member; the persistence macro and the property block below
// make it streamable.
class TPictureHolder : public TComponent {
    VELMORA_PERSISTENT(TPictureHolder)
public:
    TPictureEx Picture;
};

}  // namespace

VELMORA_PROPERTIES(TPictureHolder, TComponent)
{
    // The member is registered as "Picture", so its parts are written under the "Picture." prefix
    // the test searches for.
    d.Object("Picture", &TPictureHolder::Picture);
}

namespace {

TEST(TPictureEx, StoredAsAComponentProperty)
{
    TPictureHolder holder;
    // A path with non-ASCII characters checks that text identifiers round-trip.
    holder.Picture.SetImageID(QStringLiteral("C:\\写真\\a.bmp"));
    holder.Picture.SetStorageID("S7");
    holder.Picture.SetGraphic(std::make_unique<TSafetyBitmap>(Pattern(4, 3)));
    const QByteArray res = WriteComponentRes(QStringLiteral("PIC"), holder);
    const QByteArray data = holder.Picture.WriteData();
    // The identifiers first, then the graphic as a binary value.
    const qsizetype imageID = res.indexOf("Picture.ImageID"), storageID = res.indexOf("Picture.StorageID"),
                    payload = res.indexOf("Picture.Data");
    ASSERT_GT(imageID, 0);
    EXPECT_LT(imageID, storageID);
    EXPECT_LT(storageID, payload);
    // The picture's own stored bytes must appear unchanged inside the resource.
    EXPECT_TRUE(res.contains(data));

    TPictureHolder back;
    ReadComponentRes(res, &back);
    EXPECT_EQ(back.Picture.ImageID(), holder.Picture.ImageID());
    EXPECT_EQ(back.Picture.StorageID(), QString("S7"));
    EXPECT_EQ(back.Picture.WriteData(), data);

    // A picture from a resource keeps only its names; an empty one writes no data.
    holder.Picture.SetFromResource(true);
    // A picture marked as from a resource writes no Data property.
    EXPECT_FALSE(WriteComponentRes(QStringLiteral("PIC"), holder).contains("Picture.Data"));
    TPictureHolder empty;
    // An empty holder writes no Picture property at all.
    EXPECT_FALSE(WriteComponentRes(QStringLiteral("PIC"), empty).contains("Picture."));
}

}  // namespace
