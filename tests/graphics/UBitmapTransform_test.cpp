/*
 * Checks TransformPicture on a 3 × 2 picture whose red channel numbers each pixel 1 to 6, so that
 * any result can be read back as a grid of those numbers and compared with the layout expected for
 * each quarter turn and mirror. A second test checks that a picture without a graphic leaves the
 * destination's image unchanged.
 */
#include "graphics/UBitmapTransform.h"

#include "graphics/UPictureEx.h"

#include <gtest/gtest.h>

namespace {

// Pixels of a 3 × 2 picture, named by their value 1..6:
//   1 2 3
//   4 5 6
QImage Source()
{
    QImage image(3, 2, QImage::Format_BGR888);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, qRgb(1 + x + 3 * y, 0, 0));
    return image;
}

// Rows follow the image's height and columns its width, so a quarter-turned 3 × 2 picture reads as
// three rows of two.
std::vector<std::vector<int>> Values(const QImage& image)
{
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < image.height(); ++y) {
        rows.emplace_back();
        for (int x = 0; x < image.width(); ++x)
            rows.back().push_back(qRed(image.pixel(x, y)));
    }
    return rows;
}

TEST(TransformPicture, QuarterTurnsAndMirrors)
{
    TPictureEx picture;
    picture.SetGraphic(std::make_unique<TSafetyBitmap>(Source()));
    struct Case {
        int rotation, mirror;
        std::vector<std::vector<int>> expected;
    };
    // Mirror 1 reverses each row, 2 reverses the row order and 3 does both, which gives the same
    // grid as the half turn.
    const Case cases[] = {
        {0, 0, {{1, 2, 3}, {4, 5, 6}}},
        {1, 0, {{4, 1}, {5, 2}, {6, 3}}},  // top row: the first column from bottom to top
        {2, 0, {{6, 5, 4}, {3, 2, 1}}},
        {3, 0, {{3, 6}, {2, 5}, {1, 4}}},
        {0, 1, {{3, 2, 1}, {6, 5, 4}}},
        {0, 2, {{4, 5, 6}, {1, 2, 3}}},
        {0, 3, {{6, 5, 4}, {3, 2, 1}}},
        {1, 1, {{1, 4}, {2, 5}, {3, 6}}},
    };
    for (const Case& c : cases) {
        TSafetyBitmap dest;
        TransformPicture(dest, picture, c.rotation, c.mirror);
        // Every case expects a 24-bit destination.
        EXPECT_EQ(dest.PixelFormat(), TSafetyBitmap::pf24bit);
        EXPECT_EQ(Values(dest.Image()), c.expected) << c.rotation << "/" << c.mirror;
    }
}

TEST(TransformPicture, EmptyPictureLeavesTheDestination)
{
    TSafetyBitmap dest(Source());
    // A default TPictureEx has no graphic to transform.
    TransformPicture(dest, TPictureEx(), 1, 0);
    EXPECT_EQ(dest.Image(), Source());
}

}  // namespace
