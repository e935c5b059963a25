/*
 * Tests TColorSpec, a fill specification that is solid, hatched, gradient or picture. Its stored
 * form is checked by writing it inside a TColorSpecWrapper and turning the binary component data
 * into text, including refusal of damaged gradient colour data. Fills are painted with Fill onto a
 * TMemoryCanvas, whose unpainted pixels read white, and then checked at chosen pixels. Further
 * tests cover gradient directions, indexed gradient colours, Assign and the change notifications,
 * and previews that are saved for inspection.
 */
#include "graphics/UColorSpec.h"

#include "core/ComponentStream.h"
#include "core/ComponentText.h"
#include "tests/TestSupport.h"

#include <QPainter>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// TColor keeps red in the low byte, so a solid fill with 0xFF0000 paints qRgb(0, 0, 255).
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clLime = 0x00FF00;

// The text holds only the properties that differ from the defaults, so a new specification gives
// an object with no lines.
QString StoredText(const TColorSpec& colourSpec)
{
    TColorSpecWrapper wrapper;
    wrapper.ColorSpec() = colourSpec;
    return ObjectBinaryToText(WriteComponentData(wrapper));
}

void ReadStored(TColorSpec& colourSpec, const QByteArray& data)
{
    TColorSpecWrapper wrapper;
    ReadComponentData(data, &wrapper);
    colourSpec = wrapper.ColorSpec();
}

// The colour at (x, y) is red 10 + 40x, green 10 + 40y, so pixel (1, 0) reads (50, 10, 0) and any
// painted pixel shows which source pixel it came from.
QImage Picture(int w, int h)
{
    QImage image(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(10 + 40 * x, 10 + 40 * y, 0));
    return image;
}

// The painter is scaled before the fill, so rect is in unscaled units; a scale of 2 would paint
// TRect(0, 0, 5, 5) over 10 × 10 pixels.
QImage Filled(const TColorSpec& colourSpec, QSize size, TRect rect, TRenderTarget target = TRenderTarget::Screen,
              double scale = 1.0)
{
    TMemoryCanvas canvas(size, 96, target);
    canvas.Painter()->scale(scale, scale);
    colourSpec.Fill(canvas.Context(), rect);
    return canvas.Finish();
}

TEST(ColorSpec, ANewSpecificationIsSolidBlackAndStoresNothing)
{
    TColorSpec colourSpec;
    EXPECT_EQ(colourSpec.Kind(), cskSolid);
    EXPECT_EQ(colourSpec.Color(), clBlack);
    EXPECT_EQ(colourSpec.Style(), bsSolid);
    EXPECT_EQ(colourSpec.GradAngle(), 270);
    EXPECT_EQ(colourSpec.GradColors().Colors(), (QList<TColor>{clWhite, clBlack}));
    EXPECT_EQ(StoredText(colourSpec), QStringLiteral("object TColorSpecWrapper\nend\n"));
}

TEST(ColorSpec, StoredFormInPropertyOrder)
{
    TColorSpec colourSpec;
    colourSpec.SetColor(clRed);
    colourSpec.SetStyle(bsCross);
    colourSpec.SetTile(true);
    colourSpec.SetKind(cskGradation);
    colourSpec.SetTileShift(true);
    colourSpec.ImageData().SetTransparentColor(clWhite);
    colourSpec.SetGradAngle(30);
    colourSpec.SetGradKind(rgkConeClockwise);
    colourSpec.GradColors().SetColors({clRed, clBlue, clLime});
    colourSpec.GradColors().SetRepeatCount(2);
    // RepeatCount is written before Colors although it was set after them, so the text follows a
    // fixed property order, not the order of the setters.
    EXPECT_EQ(StoredText(colourSpec).toStdString(), std::string("object TColorSpecWrapper\n"
                                               "  ColorSpec.Color = clRed\n"
                                               "  ColorSpec.Style = bsCross\n"
                                               "  ColorSpec.Tile = True\n"
                                               "  ColorSpec.Kind = cskGradation\n"
                                               "  ColorSpec.TileShift = True\n"
                                               "  ColorSpec.ImageData.TransparentColor = clWhite\n"
                                               "  ColorSpec.GradAngle = 30\n"
                                               "  ColorSpec.GradKind = rgkConeClockwise\n"
                                               "  ColorSpec.GradColors.RepeatCount = 2\n"
                                               "  ColorSpec.GradColors.Colors = {\n"
                                               "    03000000FF0000000000FF0000FF0000\n"
                                               "  }\n"
                                               "end\n"));
    TColorSpec back;
    // A full binary round trip must give back the same text.
    ReadStored(back, [&] {
        TColorSpecWrapper w;
        w.ColorSpec() = colourSpec;
        return WriteComponentData(w);
    }());
    EXPECT_EQ(StoredText(back), StoredText(colourSpec));
}

TEST(ColorSpec, DamagedColourCountsAreRefused)
{
    // "Colors" as read: a count and that many colours, bounded by the bytes present.
    auto colors = [](QByteArray payload) {
        TColorSpecWrapper w;
        w.ColorSpec().GradColors().SetColors({clRed, clBlue, clLime});
        QByteArray data = WriteComponentData(w);
        const QByteArray good = QByteArray::fromHex("03000000ff0000000000ff0000ff0000");
        const qsizetype at = data.indexOf(good);
        // The binary value's own length field sits just before its bytes.
        QByteArray length(4, '\0');
        qToLittleEndian<quint32>(quint32(payload.size()), length.data());
        return data.left(at - 4) + length + payload + data.mid(at + good.size());
    };
    struct Case {
        const char* name;
        QByteArray payload;
        bool valid;
    };
    // ffffff7f is a count of 0x7FFFFFFF, ffffffff reads as -1, and 0100 is two bytes, too short to
    // hold a count.
    const Case cases[] = {
        {"a count the bytes hold", QByteArray::fromHex("01000000ff000000"), true},
        {"a count beyond the bytes", QByteArray::fromHex("02000000ff000000"), false},
        {"a huge count", QByteArray::fromHex("ffffff7fff000000"), false},
        {"a negative count", QByteArray::fromHex("ffffffff"), false},
        {"no count at all", QByteArray::fromHex("0100"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TColorSpecWrapper w;
        if (c.valid) {
            ReadComponentData(colors(c.payload), &w);
            EXPECT_EQ(w.ColorSpec().GradColors().Colors(), QList<TColor>{clRed});
        } else {
            EXPECT_THROW(ReadComponentData(colors(c.payload), &w), EReadError);
        }
    }
}

TEST(ColorSpec, GradientDirections)
{
    struct Case {
        rgGradationKind kind;
        int angle;
        rgGradationDir dir;
    };
    // Simple gradients map the eight multiples of 45 degrees to directions, and angle 30 reads as
    // left to right. The box kinds read centre to rim or rim to centre whatever the angle, and the
    // circle and cone kinds read as left to right.
    const Case reads[] = {
        {rgkSimple, 270, rgdLeftToRight},          {rgkSimple, 90, rgdRightToLeft},
        {rgkSimple, 0, rgdTopToBottom},            {rgkSimple, 180, rgdBottomToTop},
        {rgkSimple, 315, rgdLeftTopToRightBottom}, {rgkSimple, 45, rgdRightTopToLeftBottom},
        {rgkSimple, 135, rgdRightBottomToLeftTop}, {rgkSimple, 225, rgdLeftBottomToRightTop},
        {rgkSimple, 30, rgdLeftToRight},           {rgkBoxToRim, 45, rgdCenterToRim},
        {rgkBoxToCenter, 0, rgdRimToCenter},       {rgkCircleToRim, 0, rgdLeftToRight},
        {rgkConeClockwise, 90, rgdLeftToRight},
    };
    for (const Case& c : reads) {
        TColorSpec colourSpec;
        colourSpec.SetGradKind(c.kind);
        colourSpec.SetGradAngle(c.angle);
        EXPECT_EQ(colourSpec.GradDir(), c.dir) << c.kind << " " << c.angle;
    }
    const Case writes[] = {
        {rgkSimple, 0, rgdTopToBottom}, {rgkSimple, 225, rgdLeftBottomToRightTop},
        {rgkBoxToRim, 0, rgdCenterToRim}, {rgkBoxToCenter, 0, rgdRimToCenter},
    };
    for (const Case& c : writes) {
        TColorSpec colourSpec;
        // Starting from a cone at 77 degrees makes each written direction change both kind and
        // angle, yet OnChange must fire only once.
        colourSpec.SetGradKind(rgkConeClockwise);
        colourSpec.SetGradAngle(77);
        int changes = 0;
        colourSpec.OnChange = [&] { ++changes; };
        colourSpec.SetGradDir(c.dir);
        EXPECT_EQ(colourSpec.GradKind(), c.kind) << c.dir;
        EXPECT_EQ(colourSpec.GradAngle(), c.angle) << c.dir;
        EXPECT_EQ(changes, 1) << "one change for both";
    }
}

TEST(ColorSpec, KindReadsSolidWhileThePictureIsMissing)
{
    TColorSpec colourSpec;
    colourSpec.SetKind(cskBitmap);
    // Kind reads solid until a picture exists, although the stored kind is already bitmap.
    EXPECT_EQ(colourSpec.Kind(), cskSolid);
    // A bitmap fill without a picture paints nothing at all, not black.
    const QImage empty = Filled(colourSpec, QSize(10, 10), TRect(0, 0, 10, 10));
    EXPECT_EQ(empty.pixel(5, 5), qRgb(255, 255, 255));
    colourSpec.SetBitmap(Picture(2, 2));
    EXPECT_EQ(colourSpec.Kind(), cskBitmap);
    // A null image does not clear the picture that is already held.
    colourSpec.SetBitmap(QImage());  // an empty bitmap keeps the picture
    EXPECT_EQ(colourSpec.Kind(), cskBitmap);
}

TEST(ColorSpec, GradientColoursByIndex)
{
    TColorSpec colourSpec;
    // Growing from the default two colours (white, black) appends black.
    colourSpec.SetGradColNum(3);
    EXPECT_EQ(colourSpec.GradColor(2), clBlack);  // new entries are black
    colourSpec.SetGradColor(2, clRed);
    colourSpec.SetGradColor(3, clBlue);  // beyond the count: ignored
    EXPECT_EQ(colourSpec.GradColors().Colors(), (QList<TColor>{clWhite, clBlack, clRed}));
    EXPECT_THROW(colourSpec.GradColor(3), ERangeError);
    EXPECT_THROW(colourSpec.GradColor(-1), ERangeError);
}

TEST(ColorSpec, AssignCopiesTheGradientOnlyFromAGradient)
{
    TColorSpec gradient;
    gradient.SetKind(cskGradation);
    gradient.SetGradAngle(45);
    gradient.GradColors().SetColors({clRed, clBlue});
    TColorSpec solid;
    solid.SetColor(clLime);

    TColorSpec target;
    target.SetGradAngle(90);
    int changes = 0;
    target.OnChange = [&] { ++changes; };
    // Assigning a solid specification copies its colour but leaves the target's gradient angle at
    // 90; each Assign gives one change.
    target.Assign(solid);
    EXPECT_EQ(target.Color(), clLime);
    EXPECT_EQ(target.GradAngle(), 90);
    EXPECT_EQ(changes, 1);
    target.Assign(gradient);
    EXPECT_EQ(target.Kind(), cskGradation);
    EXPECT_EQ(target.GradAngle(), 45);
    EXPECT_EQ(target.GradColors().Colors(), (QList<TColor>{clRed, clBlue}));
    EXPECT_EQ(changes, 2);
    // A change of the owned colours or image data is a change of the specification.
    target.GradColors().SetRepeatCount(3);
    target.ImageData().SetTransparentColor(clRed);
    EXPECT_EQ(changes, 4);
}

TEST(ColorSpec, HatchesAreSizedInLabelUnits)
{
    TColorSpec colourSpec;
    colourSpec.SetStyle(bsHorizontal);
    colourSpec.SetColor(clRed);
    // The same hatch at screen and at print resolution: lines every 8 pixels
    // at 96 dpi, every 8 × 600 / 96 = 50 pixels at 600 dpi.
    for (double dpi : {96.0, 600.0}) {
        // Painting 254 label units square at the target's resolution takes ceil(254 × scale)
        // pixels.
        const double scale = dpi / kLabelUnitsPerInch;
        const int size = int(std::ceil(254 * scale));
        const QImage image = Filled(colourSpec, QSize(20, size), TRect(0, 0, 254, 254), TRenderTarget::Print, scale);
        std::vector<int> lines;
        // A line is counted where red begins in column 5, meaning y is 0 or the pixel above is not
        // red.
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(5, y) == qRgb(255, 0, 0) && (y == 0 || image.pixel(5, y - 1) != qRgb(255, 0, 0)))
                lines.push_back(y);
        ASSERT_GE(lines.size(), 3u) << dpi;
        EXPECT_NEAR(lines[2] - lines[1], 8 * dpi / 96, 1) << dpi;
        // Between the lines the paper shows.
        EXPECT_EQ(image.pixel(5, lines[1] - int(2 * dpi / 96)), qRgb(255, 255, 255)) << dpi;
    }
}

TEST(ColorSpec, SolidFillsAndXor)
{
    TColorSpec colourSpec;
    colourSpec.SetColor(clBlue);
    EXPECT_EQ(Filled(colourSpec, QSize(10, 10), TRect(2, 2, 8, 8)).pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(Filled(colourSpec, QSize(10, 10), TRect(2, 2, 8, 8)).pixel(1, 1), qRgb(255, 255, 255));
    TMemoryCanvas canvas(QSize(10, 10), 96, TRenderTarget::Screen);
    // XOR against the white background removes blue's channel and leaves qRgb(255, 255, 0).
    colourSpec.Fill(canvas.Context(), TRect(0, 0, 10, 10), true);  // white XOR blue
    EXPECT_EQ(canvas.Finish().pixel(5, 5), qRgb(255, 255, 0));
    colourSpec.SetStyle(bsClear);
    EXPECT_EQ(Filled(colourSpec, QSize(10, 10), TRect(0, 0, 10, 10)).pixel(5, 5), qRgb(255, 255, 255));

    TMemoryCanvas exact(QSize(4, 4), 96, TRenderTarget::Screen);
    colourSpec.SetStyle(bsSolid);
    EXPECT_TRUE(colourSpec.IsExactSolid(exact.Context()));
    // A hatch style does not count as an exact solid, even in a solid colour.
    colourSpec.SetStyle(bsCross);
    EXPECT_FALSE(colourSpec.IsExactSolid(exact.Context()));
}

TEST(ColorSpec, PicturesStretchOrTileFromTheCorner)
{
    TColorSpec colourSpec;
    colourSpec.SetKind(cskBitmap);
    colourSpec.SetBitmap(Picture(2, 2));
    // Stretched: each picture pixel becomes a 5 × 5 block.
    const QImage stretched = Filled(colourSpec, QSize(10, 10), TRect(0, 0, 10, 10));
    // Pixel (7, 2) falls in the block of source pixel (1, 0), so it reads (50, 10, 0).
    EXPECT_EQ(stretched.pixel(7, 2), qRgb(50, 10, 0));

    colourSpec.SetTile(true);
    // Tiles start at the rectangle's corner and run past its far edges.
    const QImage tiled = Filled(colourSpec, QSize(12, 12), TRect(1, 1, 6, 4));
    EXPECT_EQ(tiled.pixel(1, 1), qRgb(10, 10, 0));
    EXPECT_EQ(tiled.pixel(2, 1), qRgb(50, 10, 0));
    EXPECT_EQ(tiled.pixel(3, 1), qRgb(10, 10, 0));
    EXPECT_EQ(tiled.pixel(6, 4), qRgb(50, 50, 0));  // the last tile is whole
    EXPECT_EQ(tiled.pixel(0, 1), qRgb(255, 255, 255));
    EXPECT_EQ(tiled.pixel(8, 1), qRgb(255, 255, 255));

    // With TileShift the second row starts half a tile further left.
    colourSpec.SetTileShift(true);
    // With the shift, row 2 (y = 3) starts at x = 0, so (0, 3) gets source column 0 and (1, 3)
    // column 1.
    const QImage shifted = Filled(colourSpec, QSize(12, 12), TRect(1, 1, 6, 6));
    EXPECT_EQ(shifted.pixel(1, 1), qRgb(10, 10, 0));
    EXPECT_EQ(shifted.pixel(0, 3), qRgb(10, 10, 0));  // row 2 starts at x = 0
    EXPECT_EQ(shifted.pixel(1, 3), qRgb(50, 10, 0));
    EXPECT_EQ(shifted.pixel(0, 1), qRgb(255, 255, 255));
    EXPECT_EQ(shifted.pixel(0, 5), qRgb(255, 255, 255));  // the third row is not shifted
    EXPECT_EQ(shifted.pixel(1, 5), qRgb(10, 10, 0));
}

TEST(ColorSpec, ATinyTileOverAHugeRectangleOnlyPaintsWhatShows)
{
    TColorSpec colourSpec;
    colourSpec.SetKind(cskBitmap);
    colourSpec.SetTile(true);
    colourSpec.SetTileShift(true);
    colourSpec.SetBitmap(Picture(1, 1));
    // A 1 × 1 tile over a rectangle four billion pixels wide must paint only where the canvas
    // shows; (8, 8) gets the picture's single pixel, (10, 10, 0).
    const QImage image = Filled(colourSpec, QSize(16, 16), TRect(-2000000000, -2000000000, 2000000000, 2000000000));
    EXPECT_EQ(image.pixel(8, 8), qRgb(10, 10, 0));
}

TEST(ColorSpec, PreviewsForTheEye)
{
    // The previews are saved under the test output directory for inspection by eye.
    const QString dir = TestSupport::OutputDir(QStringLiteral("colour-colourSpec"));
    TColorSpec gradient;
    gradient.SetKind(cskGradation);
    gradient.SetGradKind(rgkCircleToRim);
    gradient.GradColors().SetColors({clRed, clWhite, clBlue});
    TColorSpec tiled;
    tiled.SetKind(cskBitmap);
    tiled.SetTile(true);
    tiled.SetBitmap(Picture(6, 3));
    TColorSpec hatch;
    hatch.SetStyle(bsDiagCross);
    hatch.SetColor(clBlue);
    int n = 0;
    for (const TColorSpec* colourSpec : {&gradient, &tiled, &hatch}) {
        TMemoryCanvas canvas(QSize(48, 48), 96, TRenderTarget::Bitmap);
        colourSpec->FillPreview(canvas.Context(), TRect(0, 0, 48, 48));
        const QImage image = canvas.Finish();
        EXPECT_TRUE(image.save(dir + QStringLiteral("/preview%1.png").arg(n++)));
        // The checkerboard shows under the hatch.
        if (colourSpec == &hatch) {
            // Pixel (4, 1) falls between the diagonal hatch lines on a light square of the
            // checkerboard.
            EXPECT_EQ(image.pixel(4, 1), qRgb(192, 192, 192));
        }
    }
}

}  // namespace
