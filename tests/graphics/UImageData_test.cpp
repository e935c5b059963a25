/*
 * Tests TImageData, a picture together with clip, blur, light and monotone filters and a
 * transparent colour. It checks how those settings are written as component text and read back,
 * and when a new picture resets the crop. It also covers crop-to-aspect and the fixed order in
 * which filters run on the cropped picture. Further tests cover reuse of the processed result,
 * transparency after filtering, oversized or malformed clip rectangles, and picture data that
 * fails to decode.
 */
#include "graphics/UImageData.h"

#include "core/ComponentStream.h"
#include "core/ComponentText.h"
#include "graphics/UColorSpec.h"
#include "graphics/UGREffect.h"

#include <gtest/gtest.h>

namespace {

// The channels vary with x and y so crops and filters change real pixel values; each channel wraps
// at 256 through & 255, e.g. x = 7 gives red 259 & 255 = 3.
QImage Picture(int w, int h)
{
    QImage image(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 37) & 255, (y * 53) & 255, ((x + y) * 11) & 255));
    return image;
}

void SetPicture(TImageData& data, const QImage& image)
{
    // The picture takes ownership of a TSafetyBitmap made from the image.
    data.Picture().SetGraphic(std::make_unique<TSafetyBitmap>(image));
}

QImage Processed(const TImageData& data)
{
    const TPictureEx& p = data.GetProcessedPicture();
    // Returns a null QImage when processing yields no graphic, so comparisons still work in that
    // case.
    return p.HasGraphic() ? p.Graphic()->ToImage() : QImage();
}

TEST(ImageData, StoredFormInPropertyOrder)
{
    TColorSpecWrapper wrapper;
    TImageData& data = wrapper.ColorSpec().ImageData();
    data.ClipFilter().SetClipRect(TRect(1, 2, 30, 40));
    data.BlurFilter().SetBlurCount(-2);
    data.LightFilter().SetBrightness(10);
    data.LightFilter().SetContrast(-20);
    data.MonotoneFilter().SetRefColor(clRed);
    data.SetTransparentColor(clWhite);
    // Brightness is set before Contrast, yet Contrast is written first: the stored order comes
    // from the properties, not from the order of the setter calls. The negative blur count is
    // written unchanged.
    EXPECT_EQ(ObjectBinaryToText(WriteComponentData(wrapper)).toStdString(),
              std::string("object TColorSpecWrapper\n"
                             "  ColorSpec.ImageData.ClipFilter.ClipRect = (\n"
                             "    1\n"
                             "    2\n"
                             "    30\n"
                             "    40\n"
                             "  )\n"
                             "  ColorSpec.ImageData.BlurFilter.BlurCount = -2\n"
                             "  ColorSpec.ImageData.LightFilter.Contrast = -20\n"
                             "  ColorSpec.ImageData.LightFilter.Brightness = 10\n"
                             "  ColorSpec.ImageData.MonotoneFilter.RefColor = clRed\n"
                             "  ColorSpec.ImageData.TransparentColor = clWhite\n"
                             "end\n"));
    TColorSpecWrapper back;
    // A binary round trip must restore the rectangle and the colour.
    ReadComponentData(WriteComponentData(wrapper), &back);
    EXPECT_EQ(back.ColorSpec().ImageData().ClipFilter().ClipRect(), TRect(1, 2, 30, 40));
    EXPECT_EQ(back.ColorSpec().ImageData().MonotoneFilter().RefColor(), clRed);
}

TEST(ImageData, ANewPictureOfAnotherSizeResetsTheCrop)
{
    TImageData data;
    std::vector<QUuid> heard;
    // The listener records every notification id in the order it arrives.
    TListener listener([&](const void*, const QUuid& id) { heard.push_back(id); });
    data.Notify().AddListener(&listener);
    SetPicture(data, Picture(20, 10));
    EXPECT_EQ(data.ClipFilter().ClipRect(), TRect(0, 0, 20, 10));
    // A single SetGraphic announces a size change, then a picture change, then a modification.
    EXPECT_EQ(heard, (std::vector<QUuid>{Notification::GUID_PictureSizeChanged, Notification::GUID_PictureChanged,
                                         Notification::GUID_Modified}));
    data.ClipFilter().SetClipRect(TRect(2, 2, 8, 8));
    struct Case {
        const char* name;
        QSize size;
        TRect crop;
    };
    // The crop resets only when both width and height differ. With a width-only change, 20 × 10 to
    // 30 × 10, the crop 2,2,8,8 is kept.
    const Case cases[] = {
        {"same size keeps the crop", {20, 10}, {2, 2, 8, 8}},
        {"only the width differs: kept", {30, 10}, {2, 2, 8, 8}},
        {"both differ: the whole new picture", {40, 50}, {0, 0, 40, 50}},
    };
    for (const Case& c : cases) {
        SetPicture(data, Picture(c.size.width(), c.size.height()));
        EXPECT_EQ(data.ClipFilter().ClipRect(), c.crop) << c.name;
    }
    // An emptied crop becomes the whole picture again.
    data.ClipFilter().SetClipRect(TRect());
    // An empty rectangle becomes the whole current 40 × 50 picture.
    EXPECT_EQ(data.ClipFilter().ClipRect(), TRect(0, 0, 40, 50));
}

TEST(ImageData, CropToAspect)
{
    struct Case {
        QSize picture;
        int w, h;
        TRect expected;
    };
    // TRect here is left, top, right, bottom. At 1:1, 200 × 100 gives a centred 100-wide square
    // from 50 to 150, and 4:1 gives 200 × 50 from 25 to 75. A zero ratio part leaves the whole
    // picture. At 2:1, 201 × 100 gives 200 × 100 starting at 0, so the odd pixel falls outside on
    // the right.
    const Case cases[] = {
        {{200, 100}, 1, 1, {50, 0, 150, 100}},
        {{100, 200}, 1, 1, {0, 50, 100, 150}},
        {{200, 100}, 4, 1, {0, 25, 200, 75}},
        {{200, 100}, 0, 1, {0, 0, 200, 100}},
        {{201, 100}, 2, 1, {0, 0, 200, 100}},
    };
    for (const Case& c : cases) {
        TImageData data;
        SetPicture(data, Picture(c.picture.width(), c.picture.height()));
        data.SetCropToAspect(c.w, c.h);
        EXPECT_EQ(data.ClipFilter().ClipRect(), c.expected) << c.picture.width() << " " << c.w << ":" << c.h;
    }
}

TEST(ImageData, FiltersRunInTheirOrderOnTheCroppedPicture)
{
    TImageData data;
    const QImage source = Picture(12, 9);
    SetPicture(data, source);
    data.ClipFilter().SetClipRect(TRect(2, 1, 10, 8));
    data.BlurFilter().SetBlurCount(2);
    data.MonotoneFilter().SetRefColor(0x3366CC);
    data.LightFilter().SetBrightness(15);
    data.LightFilter().SetContrast(30);

    // The same by hand: crop, blur, tint, then light.
    QImage expected = source.copy(2, 1, 8, 7);
    // Each effect's Target feeds the next one's Source, and the final result must match the
    // processed picture exactly.
    TGREffectBlur blur(2);
    blur.Source = expected;
    blur.Execute();
    TGREffectMonoTone tint(0x3366CC);
    tint.Source = blur.Target;
    tint.Execute();
    TGREffectBrightnessContrast light(15, 30);
    light.Source = tint.Target;
    light.Execute();
    EXPECT_EQ(Processed(data), light.Target);

    // The result is kept until something changes.
    const TGraphic* first = data.GetProcessedPicture().Graphic();
    EXPECT_EQ(data.GetProcessedPicture().Graphic(), first);
    // Changing any filter setting must produce a new result.
    data.LightFilter().SetContrast(0);
    EXPECT_NE(Processed(data), light.Target);
}

TEST(ImageData, FiltersNeverSpoilTransparency)
{
    TImageData data;
    QImage image(10, 10, QImage::Format_BGR888);
    image.fill(Qt::white);
    for (int y = 3; y < 7; ++y)
        for (int x = 3; x < 7; ++x)
            image.setPixel(x, y, qRgb(200, 0, 0));
    SetPicture(data, image);
    data.SetTransparentColor(clWhite);
    data.BlurFilter().SetBlurCount(1);
    // The crop runs from −2 to 10, so the output is 12 wide and each source x appears at output x
    // + 2.
    data.ClipFilter().SetClipRect(TRect(-2, 0, 10, 10));  // reaches left of the picture
    const QImage out = Processed(data);
    ASSERT_EQ(out.size(), QSize(12, 10));
    // Blurring makes the white around the square pinkish; it stays
    // transparent, and so does the part the crop added.
    EXPECT_EQ(qAlpha(out.pixel(4, 5)), 0);   // white beside the square, blurred
    EXPECT_EQ(qAlpha(out.pixel(0, 5)), 0);   // added by the crop
    // Output x 7 is source x 5, inside the square.
    EXPECT_EQ(qAlpha(out.pixel(7, 5)), 255); // the square
    // Output x 5 is the square's left edge, at source x 3; the blur pulls it toward white but not
    // all the way.
    EXPECT_NE(out.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(ImageData, ClipRectanglesTooLargeForAPictureMeanTheWholePicture)
{
    TImageData data;
    SetPicture(data, Picture(6, 4));
    // A right edge of 100000, far past the 6-pixel width, still yields the whole picture.
    data.ClipFilter().SetClipRect(TRect(0, 0, 100000, 4));
    EXPECT_EQ(Processed(data), Picture(6, 4));
    // Right minus left here would be 4 000 000 000, more than a 32-bit int holds; the result must
    // still be the whole picture.
    data.ClipFilter().SetClipRect(TRect(-2000000000, 0, 2000000000, 1));
    EXPECT_EQ(Processed(data), Picture(6, 4));

    // A "ClipRect" of three numbers is no rectangle.
    TColorSpecWrapper w;
    w.ColorSpec().ImageData().ClipFilter().SetClipRect(TRect(1, 2, 3, 4));
    QByteArray stored = WriteComponentData(w);
    const QByteArray four = QByteArray::fromHex("020102020203020400");  // int8 1, 2, 3, 4, end of list
    // Locates the stored four-number list inside the binary stream.
    const qsizetype at = stored.indexOf(four);
    ASSERT_GT(at, 0);
    // Splices the three-number list in place of the four-number one, leaving the rest of the
    // stream as written.
    stored.replace(at, four.size(), QByteArray::fromHex("02010202020300"));
    TColorSpecWrapper back;
    // Reading must raise EReadError rather than accept a partial rectangle.
    EXPECT_THROW(ReadComponentData(stored, &back), EReadError);
}

TEST(ImageData, DamagedPictureDataProcessesToNothing)
{
    // A JPEG whose frame header is sound but whose data is not: it is only
    // found out when a filter decodes it.
    auto jpeg = std::make_unique<TSafetyJPEGImage>();
    jpeg->LoadFromBytes(QByteArray::fromHex("ffd8ffc0001108001000100301220002110103110100") + QByteArray(40, '\x01'));
    TImageData data;
    data.Picture().SetGraphic(std::move(jpeg));
    // A blur makes processing decode the picture, which is where the damage is found.
    data.BlurFilter().SetBlurCount(1);
    // Processing must end with no graphic, and no exception may escape.
    EXPECT_FALSE(data.GetProcessedPicture().HasGraphic());
}

}  // namespace
