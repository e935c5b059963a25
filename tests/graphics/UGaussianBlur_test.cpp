/*
 * Checks the visible behaviour of GaussianBlur(image, rect, r1, r2) on small generated pictures.
 * Uniform fills must come out unchanged, and a single bright pixel must spread symmetrically.
 * Radii 50 and 51 must give nearly the same result, and pixels outside the rectangle must stay as
 * they were. Each radius must act in one direction only, and unusable input must be left alone.
 * Each test keeps an untouched copy and judges the blurred image against it with QImage equality
 * or per-byte differences.
 */
#include "graphics/UGaussianBlur.h"

#include "BitmapFixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(GaussianBlur, UniformPicturesStayUniform)
{
    // Borders start from the filter's steady state and the fixed-point gain is
    // exactly one, so nothing lightens or darkens anywhere.
    for (auto format : {QImage::Format_Grayscale8, QImage::Format_BGR888, QImage::Format_RGB32}) {
        // The values include both ends of the byte range, where any gain other than exactly one
        // would show up as a changed byte.
        for (int value : {0, 77, 128, 254, 255}) {
            // Radii 50 and 51 are the pair compared in FixedAndFloatingPathsAgree, so both must
            // also keep exact gain.
            for (int radius : {1, 3, 10, 30, 50, 51, 100}) {
                // At 37 × 23, every pixel is within one radius of an edge for radii of 30 and up,
                // so the border start is exercised across the whole picture.
                QImage image(37, 23, format);
                image.fill(QColor(value, value, value));
                const QImage before = image;
                GaussianBlur(image, image.rect(), radius, radius);
                EXPECT_EQ(image, before) << "format " << format << " value " << value << " radius " << radius;
            }
        }
    }
}

TEST(GaussianBlur, SpreadsAPointSymmetricallyAndKeepsItsWeight)
{
    for (int radius : {2, 10, 50, 51}) {
        QImage image(61, 61, QImage::Format_Grayscale8);
        image.fill(0);
        // One 255 pixel at the centre of a 61 × 61 black picture; for small radii the spread stays
        // well inside the borders.
        image.scanLine(30)[30] = 255;
        GaussianBlur(image, image.rect(), radius, radius);
        int sum = 0;
        for (int y = 0; y < 61; ++y)
            for (int x = 0; x < 61; ++x)
                sum += image.scanLine(y)[x];
        // The centre must lose part of its value, which proves the blur ran.
        EXPECT_LT(image.scanLine(30)[30], 255) << radius;
        // The sum is only checked for radii up to 10. The tolerance is 35 % of 255, about 89
        // levels either way.
        if (radius <= 10) {
            EXPECT_NEAR(sum, 255, 255 * 0.35) << radius;  // the tails round away
        }
        // Distances 1 to 5 are compared left against right, up against down, and right against
        // down. The last check holds because both radii are equal; one level is allowed for
        // rounding.
        for (int d = 1; d < 6; ++d) {
            EXPECT_NEAR(image.scanLine(30)[30 - d], image.scanLine(30)[30 + d], 1) << radius;
            EXPECT_NEAR(image.scanLine(30 - d)[30], image.scanLine(30 + d)[30], 1) << radius;
            EXPECT_NEAR(image.scanLine(30)[30 + d], image.scanLine(30 + d)[30], 1) << radius;
        }
    }
}

TEST(GaussianBlur, FixedAndFloatingPathsAgree)
{
    // The inner loop walks 80 × 3 bytes per scan line, one byte per channel of a three-byte pixel.
    const QImage source = BitmapFixtures::Pattern(80, 60);
    QImage fixed50 = source, float51 = source;
    GaussianBlur(fixed50, fixed50.rect(), 50, 50);
    GaussianBlur(float51, float51.rect(), 51, 51);
    int worst = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80 * 3; ++x)
            worst = std::max(worst, std::abs(fixed50.scanLine(y)[x] - float51.scanLine(y)[x]));
    EXPECT_LE(worst, 4);
    // Guards against both copies agreeing only because neither changed.
    EXPECT_NE(fixed50, source);
}

TEST(GaussianBlur, OnlyTheRectangleChanges)
{
    const QImage source = BitmapFixtures::Pattern(30, 20, QImage::Format_RGB32);
    QImage image = source;
    const QRect rect(5, 4, 10, 8);
    GaussianBlur(image, rect, 3, 3);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            if (!rect.contains(x, y)) {
                // ASSERT stops at the first outside pixel that differs, rather than reporting
                // every one.
                ASSERT_EQ(image.pixel(x, y), source.pixel(x, y)) << x << "," << y;
            }
    // Inside the rectangle the pattern must differ, so the blur did act.
    EXPECT_NE(image.copy(rect), source.copy(rect));
}

TEST(GaussianBlur, DirectionsAreSeparate)
{
    // A horizontal stripe: blurring along rows only leaves it sharp.
    QImage image(20, 20, QImage::Format_Grayscale8);
    image.fill(0);
    memset(image.scanLine(10), 255, 20);
    QImage rowsOnly = image;
    // Radii (0, 5) leave a horizontal stripe untouched, so the second radius works along rows.
    // With (5, 0) the stripe spreads into row 12, two rows below it, so the first radius works
    // along columns.
    GaussianBlur(rowsOnly, rowsOnly.rect(), 0, 5);
    EXPECT_EQ(rowsOnly, image);
    QImage columns = image;
    GaussianBlur(columns, columns.rect(), 5, 0);
    EXPECT_GT(columns.scanLine(12)[3], 0);
}

TEST(GaussianBlur, LeavesUnusableInputAlone)
{
    QImage mono(8, 8, QImage::Format_Mono);
    mono.fill(1);
    const QImage grey = BitmapFixtures::Pattern(8, 8, QImage::Format_Grayscale8);
    struct Case {
        const char* name;
        QImage image;
        QRect rect;
        int r1, r2;
    };
    // Radii 0 and −3 are both below one. The rectangle starts at 20,20, beyond the 8 × 8 picture.
    // The third case is a 1-bit format.
    const Case cases[] = {
        {"radii below one", grey, grey.rect(), 0, -3},
        {"rectangle outside", grey, QRect(20, 20, 5, 5), 4, 4},
        {"1-bit", mono, mono.rect(), 4, 4},
    };
    for (const Case& c : cases) {
        QImage image = c.image;
        GaussianBlur(image, c.rect, c.r1, c.r2);
        EXPECT_EQ(image, c.image) << c.name;
    }
}

}  // namespace
