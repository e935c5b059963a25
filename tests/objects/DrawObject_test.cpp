/*
 * Tests the behaviour shared by drawing objects through TTestBox: the stored text form of the base
 * properties, change notification, selection rules, and bounds and hit testing when turned.
 * Drawing into a memory canvas checks how the render target, the blend ratio and a failed paint
 * change what appears. The placement helpers are checked for z-order bands, keeping objects
 * inside, scaling and fitting, and the face preview renderer for its sizes and for a reduced
 * preview that must match cubic resampling. Each test registers TTestBox first so component
 * streams can be read back.
 */
#include "core/ComponentStream.h"
#include "core/ComponentText.h"
#include "core/UAppFrame.h"
#include "objects/UDOPlacement.h"
#include "graphics/UGRBlend.h"
#include "graphics/UResample.h"
#include "objects/UFacePreview.h"
#include "tests/objects/TestObjects.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

class ObjectBase : public ::testing::Test {
protected:
    void SetUp() override { RegisterClass(TTestBox::StaticClass()); }
};

TEST_F(ObjectBase, StoredFormOfTheBaseProperties)
{
    TTestBox box;
    box.SetName("Box1");
    box.SetObjectRect(TRect(10, 20, 110, 70));
    // ObjectBinaryToText renders the binary stream in the textual object form, so the test can
    // compare properties by name.
    const QString text = ObjectBinaryToText(WriteComponentData(box));
    // Only the always-written properties and those that differ from their defaults.
    EXPECT_EQ(text, QStringLiteral("object Box1: TTestBox\n"
                                   "  Left = 10\n"
                                   "  Top = 20\n"
                                   "  Width = 100\n"
                                   "  Height = 50\n"
                                   "  Border = False\n"
                                   "  LayerGroup = 0\n"
                                   "  DontPrint = False\n"
                                   "end\n"));

    box.SetTag(7);
    box.SetCursor(-21);
    box.SetHint("ヒント");
    box.SetMovable(false);
    box.SetSelectable(false);
    box.SetLayerGroup(-100);
    TStringList appendix;
    appendix.Add("extra");
    box.SetAppendix(appendix);
    box.SetDontPrint(true);
    box.SetBlendRatio(40);
    box.SetBlendShade(true);
    box.SetAngle(30);
    const QByteArray bytes = WriteComponentData(box);
    // Each changed property appears in the writer's fixed order, Tag before Left and Angle last,
    // so the expected text also pins the stream order.
    EXPECT_EQ(ObjectBinaryToText(bytes).toStdString(), QStringLiteral("object Box1: TTestBox\n"
                                                        "  Tag = 7\n"
                                                        "  Left = 10\n"
                                                        "  Top = 20\n"
                                                        "  Width = 100\n"
                                                        "  Height = 50\n"
                                                        "  Cursor = -21\n"
                                                        "  Hint = 'ヒント'\n"
                                                        "  Border = False\n"
                                                        "  Movable = False\n"
                                                        "  Selectable = False\n"
                                                        "  LayerGroup = -100\n"
                                                        "  Appendix.Strings = (\n"
                                                        "    'extra'\n"
                                                        "  )\n"
                                                        "  DontPrint = True\n"
                                                        "  BlendRatio = 40\n"
                                                        "  BlendShade = True\n"
                                                        "  Angle = 30\n"
                                                        "end\n").toStdString());
    TTestBox copy;
    ReadComponentData(bytes, &copy);
    // Reading the bytes into a fresh box and writing it again must give identical bytes, so every
    // written property is also read back.
    EXPECT_EQ(WriteComponentData(copy), bytes);
}

TEST_F(ObjectBase, RectangleNormalisationAndChangeNotification)
{
    TTestBox box;
    int modified = 0;
    // OnModify counts change notifications; setters that leave the state unchanged must not fire
    // it.
    box.OnModify = [&](TDrawObject&) { ++modified; };
    box.SetObjectRect(TRect(100, 100, 200, 150));
    EXPECT_EQ(modified, 1);
    box.SetObjectRect(TRect(100, 100, 200, 150));  // the same rectangle: nothing
    // TRect(200, 150, 100, 100) normalises to (100, 100, 200, 150), equal to the current
    // rectangle, so no notification follows.
    box.SetObjectRect(TRect(200, 150, 100, 100));  // the same once normalised
    EXPECT_EQ(modified, 1);
    box.SetWidth(-30);  // the left edge moves to Left + Width
    // The result is normalised: left 100 - 30 = 70 and right 100, width 30, with one notification.
    EXPECT_EQ(box.ObjectRect(), TRect(70, 100, 100, 150));
    EXPECT_EQ(modified, 2);

    // Assignment is one change however many properties it copies.
    TTestBox other;
    other.SetObjectRect(TRect(0, 0, 10, 10));
    other.SetDontPrint(true);
    other.SetBlendRatio(50);
    // Assign copies the rectangle, DontPrint and BlendRatio but fires OnModify once, taking the
    // count from 2 to 3.
    box.Assign(other);
    EXPECT_EQ(modified, 3);
    EXPECT_EQ(box.ObjectRect(), TRect(0, 0, 10, 10));
    EXPECT_TRUE(box.DontPrint());
}

TEST_F(ObjectBase, SelectionRules)
{
    TTestBox box;
    int selectionNotes = 0;
    // The listener counts only GUID_SelectionChanged notes from the box's notifier.
    TListener listener([&](const void*, const QUuid& id) {
        if (id == Notification::GUID_SelectionChanged)
            ++selectionNotes;
    });
    box.Notifier().AddListener(&listener);
    box.SetSelectable(false);
    // While the box is not selectable, selecting is ignored and sends no note.
    box.SetSelected(true);
    EXPECT_FALSE(box.Selected());
    EXPECT_EQ(selectionNotes, 0);
    box.SetSelected(false);  // always works
    EXPECT_EQ(selectionNotes, 1);
    box.SetSelectable(true);
    box.SetSelected(true);
    box.SetSelectable(false);  // deselects
    EXPECT_FALSE(box.Selected());
}

TEST_F(ObjectBase, BoundsAndHitTestOfATurnedBox)
{
    TTestBox box;
    box.SetObjectRect(TRect(0, 0, 200, 100));
    EXPECT_EQ(box.GetBounds(), TRect(0, 0, 200, 100));
    // Turned 90 degrees about its centre (100, 50), the 200 × 100 box becomes 100 × 200 around the
    // same centre: (50, -50) to (150, 150).
    box.SetAngle(90);
    EXPECT_EQ(box.GetBounds(), TRect(50, -50, 150, 150));
    // (100, -40) lies in the turned box but outside the unturned one, and (10, 50) the reverse, so
    // hit testing uses the turned shape.
    EXPECT_TRUE(box.HitTest(QPoint(100, -40)));
    EXPECT_FALSE(box.HitTest(QPoint(10, 50)));
}

// Draws the box onto a white 100 × 100 canvas for the given target and returns the finished image.
QImage drawn(TTestBox& box, TRenderTarget target)
{
    TMemoryCanvas canvas(QSize(100, 100), 254, target);
    canvas.Image().fill(Qt::white);
    box.DrawTo(canvas.Context());
    return canvas.Finish();
}

TEST_F(ObjectBase, DontPrintIsDecidedByWhatTheDrawingIsFor)
{
    TTestBox box;
    box.SetObjectRect(TRect(10, 10, 50, 50));
    box.SetDontPrint(true);
    // DontPrint only suppresses drawing for the Print target; bitmap and screen drawings still
    // show the black box.
    EXPECT_EQ(drawn(box, TRenderTarget::Bitmap).pixelColor(20, 20), QColor(Qt::black));
    EXPECT_EQ(drawn(box, TRenderTarget::Screen).pixelColor(20, 20), QColor(Qt::black));
    EXPECT_EQ(drawn(box, TRenderTarget::Print).pixelColor(20, 20), QColor(Qt::white));
    box.SetDontPrint(false);
    EXPECT_EQ(drawn(box, TRenderTarget::Print).pixelColor(20, 20), QColor(Qt::black));
}

TEST_F(ObjectBase, BlendRatioComposesOverWhatIsBelow)
{
    TTestBox box;
    box.SetObjectRect(TRect(10, 10, 50, 50));
    // At ratio 50 the black box over red gives about half red, 128 within 2, with green near 0, on
    // both bitmap and print targets.
    box.SetBlendRatio(50);
    for (TRenderTarget target : {TRenderTarget::Bitmap, TRenderTarget::Print}) {
        TMemoryCanvas canvas(QSize(100, 100), 254, target);
        canvas.Image().fill(Qt::red);
        box.DrawTo(canvas.Context());
        const QColor c = canvas.Finish().pixelColor(20, 20);
        EXPECT_NEAR(c.red(), 128, 2);
        EXPECT_NEAR(c.green(), 0, 2);
        EXPECT_EQ(canvas.Image().pixelColor(70, 70), QColor(Qt::red));  // outside the bounds
    }
    // At ratio 0 nothing of the box shows and the red background is left unchanged.
    box.SetBlendRatio(0);
    TMemoryCanvas canvas(QSize(100, 100), 254, TRenderTarget::Bitmap);
    canvas.Image().fill(Qt::red);
    box.DrawTo(canvas.Context());
    EXPECT_EQ(canvas.Finish().pixelColor(20, 20), QColor(Qt::red));
}

// Objects blend by composing an ARGB picture over the target; the graphics
// layer's alpha-map blender computes the same blend from the pixels. Over a
// background of every level the two agree within one level.
TEST_F(ObjectBase, TheBlendPathAgreesWithTheAlphaMapBlender)
{
    const QColor colour(30, 200, 90);
    for (int ratio : {0, 13, 50, 77, 99}) {
        SCOPED_TRACE(ratio);
        TTestBox box;
        box.SetObjectRect(TRect(0, 0, 100, 100));
        box.Color = colour;
        box.SetBlendRatio(ratio);
        TMemoryCanvas canvas(QSize(100, 100), 254, TRenderTarget::Bitmap);
        // The background ramps red across x, green down y and blue along the diagonal, so each
        // channel passes through many levels.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                canvas.Image().setPixel(x, y, qRgb(x * 255 / 99, y * 255 / 99, (x + y) * 255 / 198));
        // A copy of the background taken before drawing goes to the blender, so both paths start
        // from the same pixels.
        QImage blended = canvas.Image().copy();
        box.DrawTo(canvas.Context());
        const QImage drawn = canvas.Finish();

        QImage source(100, 100, QImage::Format_RGB32);
        source.fill(colour);
        QImage coverage(100, 100, QImage::Format_Grayscale8);
        // Full coverage everywhere leaves Ratio as the only weight, as it is for the box.
        coverage.fill(255);
        TGRBlendAlphaMapRatio blender;
        blender.Dest = &blended;
        blender.DestRect = blended.rect();
        blender.Source = source;
        blender.SourceRect = source.rect();
        blender.AlphaMap = coverage;
        blender.AlphaRect = coverage.rect();
        blender.Ratio = ratio;
        blender.Execute();
        int worst = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const QRgb a = drawn.pixel(x, y), b = blended.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        // The largest difference over all pixels and channels must be at most one level.
        EXPECT_LE(worst, 1);
    }
}

TEST_F(ObjectBase, FailedPaintShowsTheMarkerUntilAPaintSucceeds)
{
    TAppFrame frame;
    QString reported;
    // Paint errors are reported through the frame's OnException, which records the message
    // "broken" here.
    frame.OnException = [&](const QString& m) { reported = m; };
    TTestBox box;
    box.SetObjectRect(TRect(0, 0, 80, 80));
    box.FailPaint = true;
    TMemoryCanvas canvas(QSize(100, 100), 254, TRenderTarget::Screen);
    box.PaintOnScreen(canvas.Context());
    EXPECT_TRUE(box.PaintFailed());
    EXPECT_EQ(reported, QStringLiteral("broken"));
    // Paints counts real paint attempts; after a failure the repaint draws only the red marker,
    // seen at (0, 0), and leaves the count unchanged.
    const int paints = box.Paints;
    box.PaintOnScreen(canvas.Context());  // the marker, without trying again
    EXPECT_EQ(box.Paints, paints);
    EXPECT_EQ(canvas.Image().pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(ObjectBase, ZOrderStaysWithinLayerBands)
{
    TTestBox back, a, b, c, top;
    back.SetLayerGroup(LayerGroupBand::Background);
    top.SetLayerGroup(10);
    // The vector runs from bottom to top; BringToFront moves a just below top, whose higher group
    // keeps it above the ordinary objects.
    std::vector<TDrawObject*> order{&back, &a, &b, &c, &top};
    EXPECT_TRUE(DOPlacement::BringToFront(order, &a));
    EXPECT_EQ(order, (std::vector<TDrawObject*>{&back, &b, &c, &a, &top}));
    EXPECT_FALSE(DOPlacement::BringToFront(order, &a));  // already at the top of its band
    // SendToBack stops just above back, which belongs to the Background band.
    EXPECT_TRUE(DOPlacement::SendToBack(order, &a));
    EXPECT_EQ(order, (std::vector<TDrawObject*>{&back, &a, &b, &c, &top}));
    EXPECT_FALSE(DOPlacement::SendToBack(order, &a));  // never below the background
    // A higher group stays above every ordinary object.
    EXPECT_FALSE(DOPlacement::SendToBack(order, &top));
    EXPECT_EQ(order, (std::vector<TDrawObject*>{&back, &a, &b, &c, &top}));
}

TEST_F(ObjectBase, PlacementHelpers)
{
    TTestBox box;
    box.SetObjectRect(TRect(-40, 90, -20, 110));  // centre (-30, 100): outside on the left
    DOPlacement::KeepInside({&box}, TRect(0, 0, 1000, 1000));
    EXPECT_EQ(box.ObjectRect(), TRect(0, 90, 20, 110));  // centre 10 units inside

    box.SetObjectRect(TRect(100, 100, 200, 200));
    // Mapping (0, 0, 1000, 1000) onto (500, 0, 1000, 2000) halves x and doubles y: x 100 and 200
    // become 550 and 600, y 100 and 200 become 200 and 400.
    DOPlacement::ScaleObjects({&box}, TRect(0, 0, 1000, 1000), TRect(500, 0, 1000, 2000));
    EXPECT_EQ(box.ObjectRect(), TRect(550, 200, 600, 400));
    // A source without width leaves x alone instead of dividing by zero.
    DOPlacement::ScaleObjects({&box}, TRect(0, 0, 0, 1000), TRect(0, 0, 500, 500));
    // Only y is mapped, 1000 onto 500, halving 200 to 400 into 100 to 200, while x stays 550 to
    // 600.
    EXPECT_EQ(box.ObjectRect(), TRect(550, 100, 600, 200));

    EXPECT_EQ(DOPlacement::NaturalPictureSize(QSize(180, 10)), QSize(254, 30));

    box.SetObjectRect(TRect(0, 0, 3000, 200));
    // The expected result narrows the 3000-wide box to the 1200 width, keeps its 200 height and
    // centres it on (600, 600), giving 500 to 700 vertically.
    DOPlacement::FitAndCentre(box, QSize(1200, 1200), QPoint(600, 600));
    EXPECT_EQ(box.ObjectRect(), TRect(0, 500, 1200, 700));
}

TEST_F(ObjectBase, FacePreviewPaintsOutsideTheOutline)
{
    TTestBox box;
    box.SetObjectRect(TRect(0, 0, 1200, 1200));
    QPainterPath disc;
    disc.addEllipse(QRectF(0, 0, 1200, 1200));
    // The face is 454 × 454 pixels for a 1200-unit page; the black box shows at the centre, while
    // the corner (2, 2), outside the disc, stays white.
    const QImage face = FacePreview::Render({&box}, QSize(1200, 1200), disc);
    EXPECT_EQ(face.size(), QSize(454, 454));
    EXPECT_EQ(face.pixelColor(227, 227), QColor(Qt::black));
    EXPECT_EQ(face.pixelColor(2, 2), QColor(Qt::white));
    const QImage preview = FacePreview::FitPreview(face);
    EXPECT_EQ(preview.size(), QSize(200, 200));
    EXPECT_TRUE(FacePreview::PreviewPng(face).startsWith("\x89PNG"));
    // Previews are reduced with the cubic filter, which keeps edges sharper
    // than the linear one.
    QImage cubic(preview.size(), face.format());
    UResample::ResampleBitmap(cubic, face, UResample::rmCubic);
    EXPECT_EQ(preview, cubic);
}

}  // namespace
