#include "graphics/UColorSpec.h"

#include "core/ComponentStream.h"
#include "core/ComponentText.h"
#include "tests/TestSupport.h"

#include <QPainter>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

constexpr TColor clBlue = 0xFF0000;
constexpr TColor clLime = 0x00FF00;

QString StoredText(const TColorSpec& spec)
{
    TColorSpecWrapper wrapper;
    wrapper.ColorSpec() = spec;
    return ObjectBinaryToText(WriteComponentData(wrapper));
}

void ReadStored(TColorSpec& spec, const QByteArray& data)
{
    TColorSpecWrapper wrapper;
    ReadComponentData(data, &wrapper);
    spec = wrapper.ColorSpec();
}

QImage Picture(int w, int h)
{
    QImage image(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(10 + 40 * x, 10 + 40 * y, 0));
    return image;
}

QImage Filled(const TColorSpec& spec, QSize size, TRect rect, TRenderTarget target = TRenderTarget::Screen,
              double scale = 1.0)
{
    TMemoryCanvas canvas(size, 96, target);
    canvas.Painter()->scale(scale, scale);
    spec.Fill(canvas.Context(), rect);
    return canvas.Finish();
}

TEST(ColorSpec, ANewSpecificationIsSolidBlackAndStoresNothing)
{
    TColorSpec spec;
    EXPECT_EQ(spec.Kind(), cskSolid);
    EXPECT_EQ(spec.Color(), clBlack);
    EXPECT_EQ(spec.Style(), bsSolid);
    EXPECT_EQ(spec.GradAngle(), 270);
    EXPECT_EQ(spec.GradColors().Colors(), (QList<TColor>{clWhite, clBlack}));
    EXPECT_EQ(StoredText(spec), QStringLiteral("object TColorSpecWrapper\nend\n"));
}

TEST(ColorSpec, StoredFormInPropertyOrder)
{
    TColorSpec spec;
    spec.SetColor(clRed);
    spec.SetStyle(bsCross);
    spec.SetTile(true);
    spec.SetKind(cskGradation);
    spec.SetTileShift(true);
    spec.ImageData().SetTransparentColor(clWhite);
    spec.SetGradAngle(30);
    spec.SetGradKind(rgkConeClockwise);
    spec.GradColors().SetColors({clRed, clBlue, clLime});
    spec.GradColors().SetRepeatCount(2);
    EXPECT_EQ(StoredText(spec).toStdString(), std::string("object TColorSpecWrapper\n"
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
    ReadStored(back, [&] {
        TColorSpecWrapper w;
        w.ColorSpec() = spec;
        return WriteComponentData(w);
    }());
    EXPECT_EQ(StoredText(back), StoredText(spec));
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
        TColorSpec spec;
        spec.SetGradKind(c.kind);
        spec.SetGradAngle(c.angle);
        EXPECT_EQ(spec.GradDir(), c.dir) << c.kind << " " << c.angle;
    }
    const Case writes[] = {
        {rgkSimple, 0, rgdTopToBottom}, {rgkSimple, 225, rgdLeftBottomToRightTop},
        {rgkBoxToRim, 0, rgdCenterToRim}, {rgkBoxToCenter, 0, rgdRimToCenter},
    };
    for (const Case& c : writes) {
        TColorSpec spec;
        spec.SetGradKind(rgkConeClockwise);
        spec.SetGradAngle(77);
        int changes = 0;
        spec.OnChange = [&] { ++changes; };
        spec.SetGradDir(c.dir);
        EXPECT_EQ(spec.GradKind(), c.kind) << c.dir;
        EXPECT_EQ(spec.GradAngle(), c.angle) << c.dir;
        EXPECT_EQ(changes, 1) << "one change for both";
    }
}

TEST(ColorSpec, KindReadsSolidWhileThePictureIsMissing)
{
    TColorSpec spec;
    spec.SetKind(cskBitmap);
    EXPECT_EQ(spec.Kind(), cskSolid);
    // A bitmap fill without a picture paints nothing at all, not black.
    const QImage empty = Filled(spec, QSize(10, 10), TRect(0, 0, 10, 10));
    EXPECT_EQ(empty.pixel(5, 5), qRgb(255, 255, 255));
    spec.SetBitmap(Picture(2, 2));
    EXPECT_EQ(spec.Kind(), cskBitmap);
    spec.SetBitmap(QImage());  // an empty bitmap keeps the picture
    EXPECT_EQ(spec.Kind(), cskBitmap);
}

TEST(ColorSpec, GradientColoursByIndex)
{
    TColorSpec spec;
    spec.SetGradColNum(3);
    EXPECT_EQ(spec.GradColor(2), clBlack);  // new entries are black
    spec.SetGradColor(2, clRed);
    spec.SetGradColor(3, clBlue);  // beyond the count: ignored
    EXPECT_EQ(spec.GradColors().Colors(), (QList<TColor>{clWhite, clBlack, clRed}));
    EXPECT_THROW(spec.GradColor(3), ERangeError);
    EXPECT_THROW(spec.GradColor(-1), ERangeError);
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
    TColorSpec spec;
    spec.SetStyle(bsHorizontal);
    spec.SetColor(clRed);
    // The same hatch at screen and at print resolution: lines every 8 pixels
    // at 96 dpi, every 8 × 600 / 96 = 50 pixels at 600 dpi.
    for (double dpi : {96.0, 600.0}) {
        const double scale = dpi / kLabelUnitsPerInch;
        const int size = int(std::ceil(254 * scale));
        const QImage image = Filled(spec, QSize(20, size), TRect(0, 0, 254, 254), TRenderTarget::Print, scale);
        std::vector<int> lines;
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
    TColorSpec spec;
    spec.SetColor(clBlue);
    EXPECT_EQ(Filled(spec, QSize(10, 10), TRect(2, 2, 8, 8)).pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(Filled(spec, QSize(10, 10), TRect(2, 2, 8, 8)).pixel(1, 1), qRgb(255, 255, 255));
    TMemoryCanvas canvas(QSize(10, 10), 96, TRenderTarget::Screen);
    spec.Fill(canvas.Context(), TRect(0, 0, 10, 10), true);  // white XOR blue
    EXPECT_EQ(canvas.Finish().pixel(5, 5), qRgb(255, 255, 0));
    spec.SetStyle(bsClear);
    EXPECT_EQ(Filled(spec, QSize(10, 10), TRect(0, 0, 10, 10)).pixel(5, 5), qRgb(255, 255, 255));

    TMemoryCanvas exact(QSize(4, 4), 96, TRenderTarget::Screen);
    spec.SetStyle(bsSolid);
    EXPECT_TRUE(spec.IsExactSolid(exact.Context()));
    spec.SetStyle(bsCross);
    EXPECT_FALSE(spec.IsExactSolid(exact.Context()));
}

TEST(ColorSpec, PicturesStretchOrTileFromTheCorner)
{
    TColorSpec spec;
    spec.SetKind(cskBitmap);
    spec.SetBitmap(Picture(2, 2));
    // Stretched: each picture pixel becomes a 5 × 5 block.
    const QImage stretched = Filled(spec, QSize(10, 10), TRect(0, 0, 10, 10));
    EXPECT_EQ(stretched.pixel(7, 2), qRgb(50, 10, 0));

    spec.SetTile(true);
    // Tiles start at the rectangle's corner and run past its far edges.
    const QImage tiled = Filled(spec, QSize(12, 12), TRect(1, 1, 6, 4));
    EXPECT_EQ(tiled.pixel(1, 1), qRgb(10, 10, 0));
    EXPECT_EQ(tiled.pixel(2, 1), qRgb(50, 10, 0));
    EXPECT_EQ(tiled.pixel(3, 1), qRgb(10, 10, 0));
    EXPECT_EQ(tiled.pixel(6, 4), qRgb(50, 50, 0));  // the last tile is whole
    EXPECT_EQ(tiled.pixel(0, 1), qRgb(255, 255, 255));
    EXPECT_EQ(tiled.pixel(8, 1), qRgb(255, 255, 255));

    // With TileShift the second row starts half a tile further left.
    spec.SetTileShift(true);
    const QImage shifted = Filled(spec, QSize(12, 12), TRect(1, 1, 6, 6));
    EXPECT_EQ(shifted.pixel(1, 1), qRgb(10, 10, 0));
    EXPECT_EQ(shifted.pixel(0, 3), qRgb(10, 10, 0));  // row 2 starts at x = 0
    EXPECT_EQ(shifted.pixel(1, 3), qRgb(50, 10, 0));
    EXPECT_EQ(shifted.pixel(0, 1), qRgb(255, 255, 255));
    EXPECT_EQ(shifted.pixel(0, 5), qRgb(255, 255, 255));  // the third row is not shifted
    EXPECT_EQ(shifted.pixel(1, 5), qRgb(10, 10, 0));
}

TEST(ColorSpec, ATinyTileOverAHugeRectangleOnlyPaintsWhatShows)
{
    TColorSpec spec;
    spec.SetKind(cskBitmap);
    spec.SetTile(true);
    spec.SetTileShift(true);
    spec.SetBitmap(Picture(1, 1));
    const QImage image = Filled(spec, QSize(16, 16), TRect(-2000000000, -2000000000, 2000000000, 2000000000));
    EXPECT_EQ(image.pixel(8, 8), qRgb(10, 10, 0));
}

TEST(ColorSpec, PreviewsForTheEye)
{
    const QString dir = TestSupport::OutputDir(QStringLiteral("colour-spec"));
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
    for (const TColorSpec* spec : {&gradient, &tiled, &hatch}) {
        TMemoryCanvas canvas(QSize(48, 48), 96, TRenderTarget::Bitmap);
        spec->FillPreview(canvas.Context(), TRect(0, 0, 48, 48));
        const QImage image = canvas.Finish();
        EXPECT_TRUE(image.save(dir + QStringLiteral("/preview%1.png").arg(n++)));
        // The checkerboard shows under the hatch.
        if (spec == &hatch) {
            EXPECT_EQ(image.pixel(4, 1), qRgb(192, 192, 192));
        }
    }
}

}  // namespace
