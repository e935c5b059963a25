/*
 * Tests loading pictures from resource files. The fixture writes a small 32-bit resource file
 * holding a plain bitmap, a compressed copy of the bitmap file under the type CBM and a 2 × 2 icon
 * into a temporary data folder, and points TResourceImageLoader there. Each test binds a loader to
 * a TPictureEx, sets file, type and name, and checks what Loaded or Load put into the picture, how
 * icon masks and alpha combine, which names and paths raise EResNotFound, and when a change
 * reloads.
 */
#include "graphics/UResImage.h"

#include "graphics/UDIB.h"
#include "graphics/UPictureEx.h"
#include "graphics/UZLIB.h"

#include "BitmapFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace BitmapFixtures;

namespace {

// One entry of a 32-bit resource file; a null type or name text means the ordinal.
QByteArray Entry(const QString& type, quint16 typeOrdinal, const QString& name, const QByteArray& data,
                 quint16 nameOrdinal = 0)
{
    QByteArray header;
    // Each identifier is 0xFFFF then an ordinal, or UTF-16 text ending in a zero word.
    auto id = [&](const QString& text, quint16 ordinal) {
        if (text.isEmpty()) {
            U16(header, 0xFFFF);
            U16(header, ordinal);
        } else {
            for (QChar c : text)
                U16(header, c.unicode());
            U16(header, 0);
        }
    };
    id(type, typeOrdinal);
    id(name, nameOrdinal);
    // Pads the header so that with the two size words before it the length is a multiple of 4:
    // ordinal 2 and "LOGO" take 4 + 10 bytes, 22 with the sizes, so two zero bytes follow.
    while ((header.size() + 8) % 4)
        header.append('\0');
    header += QByteArray(16, '\0');  // data version, flags, language, versions
    QByteArray entry;
    U32(entry, quint32(data.size()));
    // The header size includes both size words.
    U32(entry, quint32(header.size() + 8));
    entry += header + data;
    while (entry.size() % 4)
        entry.append('\0');
    return entry;
}

class ResImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath("data/Res");
        TResourceImageLoader::SetResourceFolder(dir_.filePath("data"));
        image_ = Pattern(5, 3);
        const QByteArray file = UDIB::WriteBitmapFile(image_);
        QByteArray res = Entry({}, 0, {}, {});  // the empty first entry of every resource file
        // Type 2 is RT_BITMAP; mid(14) drops the 14-byte file header so the resource begins at the
        // info header, while the compressed entry keeps the whole file.
        res += Entry({}, 2, "LOGO", file.mid(14));                // a plain bitmap resource
        res += Entry("CBM", 0, "Packed", UZLIB::CompressBytes(file));  // a compressed one
        res += Entry({}, 3, {}, Icon(), 1);                            // a 2 × 2 icon, named by number
        Write("data/Res/pictures.res", res);
        Write("outside.res", res);
    }
    // Resets the folder so later tests do not see this temporary one.
    void TearDown() override { TResourceImageLoader::SetResourceFolder({}); }

    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A 24-bit 2 × 2 icon: red, green / blue, white, with the top-right
    // pixel masked out.
    static QByteArray Icon()
    {
        // Height 4 is twice the icon's, as colour and mask rows are counted together; rows run
        // bottom-up.
        QByteArray b = InfoHeader(40, 2, 4, 24);
        b += Row({255, 0, 0, 255, 255, 255});  // bottom row: blue, white
        b += Row({0, 0, 255, 0, 255, 0});      // top row: red, green
        b += Row({0x00});                      // mask, bottom row: both opaque
        b += Row({0x40});                      // mask, top row: the second pixel transparent
        return b;
    }

    QTemporaryDir dir_;
    QImage image_;
};

TEST_F(ResImage, LoadsNamedBitmapsAndMarksThePicture)
{
    const struct {
        const char* type;
        const char* name;
    } cases[] = {{"RT_BITMAP", "logo"}, {"cbm", "PACKED"}};
    // Type and name match regardless of case, RT_BITMAP stands for ordinal 2, and a backslash
    // separator works.
    for (const auto& c : cases) {
        TPictureEx picture;
        TResourceImageLoader loader(picture);
        loader.SetResFile("Res\\pictures.res");
        loader.SetResType(c.type);
        loader.SetResName(c.name);
        EXPECT_FALSE(picture.HasGraphic()) << "nothing loads before the owner is read";
        loader.Loaded();
        auto* bitmap = dynamic_cast<TSafetyBitmap*>(picture.Graphic());
        ASSERT_NE(bitmap, nullptr) << c.name;
        EXPECT_EQ(bitmap->Image(), image_);
        EXPECT_TRUE(picture.FromResource());
        EXPECT_FALSE(picture.HasData()) << "documents keep only the resource's names";
    }
}

TEST_F(ResImage, IconsTakeTheirMask)
{
    TPictureEx picture;
    TResourceImageLoader loader(picture);
    loader.SetResFile("Res/pictures.res");
    loader.SetResType("RT_ICON");
    // #1 selects the entry by its name ordinal, the icon written in SetUp.
    loader.SetResName("#1");
    loader.Load();
    ASSERT_TRUE(picture.HasGraphic());
    const QImage icon = picture.Graphic()->ToImage();
    ASSERT_EQ(icon.size(), QSize(2, 2));
    EXPECT_EQ(icon.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(icon.pixel(1, 0)), 0);
    EXPECT_EQ(icon.pixel(0, 1), qRgba(0, 0, 255, 255));
    EXPECT_EQ(icon.pixel(1, 1), qRgba(255, 255, 255, 255));
}

TEST(ReadIconResource, ThirtyTwoBitIconsKeepTheirAlphaOrTakeTheMask)
{
    // 2 × 1 icons, B G R A per pixel: left red, right green; the AND mask
    // hides the right pixel.
    const struct {
        const char* what;
        int leftAlpha, rightAlpha;
        quint32 colours;  // entries of a colour table in front of the bits
        QRgb left, right;
    } cases[] = {
        {"own alpha, mask ignored", 0x80, 0xFF, 0, qRgba(255, 0, 0, 0x80), qRgba(0, 255, 0, 255)},
        {"own alpha behind a colour table", 0x00, 0x40, 2, qRgba(255, 0, 0, 0), qRgba(0, 255, 0, 0x40)},
        {"no alpha: the mask decides", 0, 0, 0, qRgba(255, 0, 0, 255), 0},
        {"no alpha behind a colour table", 0, 0, 2, qRgba(255, 0, 0, 255), 0},
    };
    // If any pixel has a nonzero alpha, alphas stand and the mask is ignored, so a left alpha of 0
    // stays 0; if all are 0, the mask decides. The colour table bytes must never be read as
    // pixels.
    for (const auto& c : cases) {
        QByteArray b = InfoHeader(40, 2, 2, 32, 0, 0, c.colours);
        b += QByteArray(4 * c.colours, '\x7F');
        b += Row({0, 0, 255, c.leftAlpha, 0, 255, 0, c.rightAlpha});
        b += Row({0x40});
        const QImage icon = ReadIconResource(b);
        ASSERT_EQ(icon.size(), QSize(2, 1)) << c.what;
        EXPECT_EQ(icon.pixel(0, 0), c.left) << c.what;
        if (c.right == 0)
            EXPECT_EQ(qAlpha(icon.pixel(1, 0)), 0) << c.what;
        else
            EXPECT_EQ(icon.pixel(1, 0), c.right) << c.what;
    }
}

TEST_F(ResImage, MissingEntriesAndPathsOutsideTheDataFolder)
{
    const struct {
        const char* file;
        const char* name;
    } cases[] = {
        {"Res/pictures.res", "NOPE"},
        {"../outside.res", "LOGO"},
        {"Res/../../outside.res", "LOGO"},
        {"/etc/passwd", "LOGO"},
    };
    // A missing name, relative paths climbing out of the data folder and an absolute path all
    // raise EResNotFound, whose message is the name plus a fixed suffix; reaching ADD_FAILURE
    // means the load went through.
    for (const auto& c : cases) {
        TPictureEx picture;
        TResourceImageLoader loader(picture);
        loader.SetResFile(c.file);
        loader.SetResType("RT_BITMAP");
        loader.SetResName(c.name);
        try {
            loader.Load();
            ADD_FAILURE() << c.file << " " << c.name;
        } catch (const EResNotFound& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.name) + QStringLiteral(" リソースが見つかりません"));
        }
    }
}

TEST_F(ResImage, DamagedResourceFilesRaise)
{
    QByteArray res = Entry({}, 2, "LOGO", QByteArray(40, 'x'));
    QByteArray longHeader = res;
    // Offset 4 holds the header size and offset 0 the data size; each is made far larger than the
    // file, and left(10) ends inside the header, so FindEntry must throw for all three.
    qToLittleEndian<quint32>(0x7FFFFFFF, longHeader.data() + 4);
    QByteArray longData = res;
    qToLittleEndian<quint32>(0x7FFFFFF0, longData.data());
    for (const QByteArray& file : {longHeader, longData, res.left(10)}) {
        QByteArray data;
        EXPECT_THROW(TResStream::FindEntry(file, "RT_BITMAP", "LOGO", data), EResNotFound);
    }
}

TEST_F(ResImage, ChangingANameReloadsOnceReady)
{
    TPictureEx picture;
    TResourceImageLoader loader(picture);
    loader.SetResFile("Res/pictures.res");
    loader.SetResType("RT_BITMAP");
    loader.SetResName("LOGO");
    loader.Loaded();
    ASSERT_TRUE(picture.FromResource());

    picture.Clear();
    // An unchanged name is no change, so the cleared picture stays empty; the equivalent but
    // differently written path is one, and reloads at once.
    loader.SetResName("LOGO");
    EXPECT_FALSE(picture.HasGraphic()) << "an unchanged name does not reload";
    loader.SetResFile("Res/./pictures.res");
    EXPECT_TRUE(picture.HasGraphic());
    EXPECT_TRUE(picture.FromResource());

    // With auto-load off, changes wait for an explicit Load.
    loader.SetAutoLoad(false);
    picture.Clear();
    loader.SetResType("CBM");
    loader.SetResName("Packed");
    EXPECT_FALSE(picture.HasGraphic());
    loader.Load();
    EXPECT_TRUE(picture.HasGraphic());

    TPictureEx other;
    TResourceImageLoader copy(other);
    // copy is marked loaded first, so the names AssignTo gives it load into other at once.
    copy.Loaded();
    loader.AssignTo(copy);
    EXPECT_EQ(copy.ResName(), QString("Packed"));
    EXPECT_TRUE(other.HasGraphic());
}

}  // namespace
