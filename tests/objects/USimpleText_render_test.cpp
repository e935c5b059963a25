/*
 * Draws text scenes at 300 dpi (horizontal, vertical, rotated, on an arc, and with styles and
 * other fonts) and saves each as a PNG under a test output folder. It then measures dark pixels to
 * check that ink appears inside the bounding box of the text's outline and almost nowhere else. A
 * second test checks that vertical lines fill columns from the right edge leftward and leave the
 * rest of the rectangle blank.
 */
#include "objects/USimpleText.h"
#include "tests/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

// Renders the four ways of setting text into the build folder
// (test-output/text/*.png) so that they can be looked at, and checks that
// ink lands where the layout says it goes.
namespace {

// Label units map to pixels by kDpi / 254, so 254 units span an inch; a 1000-unit canvas becomes
// int(1000 × 300 / 254) = 1181 pixels.
constexpr int kDpi = 300;

struct Scene {
    const char* file;
    bool vertical;
    int angle;
    int bulge;
    QStringList lines;
    TRect rect;  // label units
    const char16_t* font = u"ＭＳ Ｐゴシック";
    int style = 0;
};

// The painter is scaled and shifted so that label coordinates can be drawn directly into the pixel
// image, with the canvas origin at the image's top-left.
QImage render(TSimpleText& text, const TRect& rect, const QRect& canvas)
{
    const double scale = kDpi / 254.0;
    QImage image(int(canvas.width() * scale), int(canvas.height() * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.translate(-canvas.x(), -canvas.y());
    // The frame's grey value, qGray(200, 200, 255), is 208, above the cutoff of 128 in inkIn, so
    // the frame never counts as ink.
    painter.setPen(QPen(QColor(200, 200, 255), 0));
    painter.drawRect(rect.ToQRectF());
    text.Draw(painter, rect);
    painter.end();
    return image;
}

// Fraction of dark pixels inside a label-unit box of the image.
double inkIn(const QImage& image, const QRect& canvas, const QRect& box)
{
    const double scale = kDpi / 254.0;
    // The box is converted to pixels with the same scale and truncation as render; the loops then
    // clamp it to the image, so only the visible part of a box counts.
    const QRect px(QPoint(int((box.x() - canvas.x()) * scale), int((box.y() - canvas.y()) * scale)),
                   QSize(int(box.width() * scale), int(box.height() * scale)));
    int dark = 0, all = 0;
    for (int y = std::max(0, px.top()); y <= std::min(image.height() - 1, px.bottom()); ++y)
        for (int x = std::max(0, px.left()); x <= std::min(image.width() - 1, px.right()); ++x) {
            ++all;
            dark += qGray(image.pixel(x, y)) < 128;
        }
    // A box that is empty or lies wholly off the image gives 0 instead of dividing by zero.
    return all ? double(dark) / all : 0.0;
}

TEST(SimpleTextRender, WritesTheFourKindsAndInkFollowsTheLayout)
{
    const QString dir = TestSupport::OutputDir(QStringLiteral("text"));
    const QStringList japanese = {QString::fromUtf16(u"「縦書き」テスト、ー。"), QString::fromUtf16(u"ABCかなカナ123")};
    const Scene scenes[] = {
        {"horizontal.png", false, 0, 0, japanese, TRect::FromSize(50, 50, 900, 300)},
        {"vertical.png", true, 0, 0, japanese, TRect::FromSize(50, 50, 300, 900)},
        {"rotated30.png", false, 30, 0, japanese, TRect::FromSize(50, 300, 900, 300)},
        {"arc.png", false, 0, 250, japanese, TRect::FromSize(50, 300, 900, 300)},
        {"vertical_arc.png", true, 0, 200, japanese, TRect::FromSize(300, 50, 300, 900)},
        {"vertical_bold_sans.png", true, 0, 0, japanese, TRect::FromSize(50, 50, 300, 900), u"メイリオ",
         TPointBasedFont::fsBold | TPointBasedFont::fsUnderline},
        {"horizontal_italic_lines.png", false, 0, 0, japanese, TRect::FromSize(50, 50, 900, 300), u"ＭＳ 明朝",
         TPointBasedFont::fsItalic | TPointBasedFont::fsUnderline | TPointBasedFont::fsStrikeOut},
        {"horizontal_latin_font.png", false, 0, 0, japanese, TRect::FromSize(50, 50, 900, 300), u"Arial"},
    };
    const QRect canvas(0, 0, 1000, 1000);
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.file);
        TSimpleText text;
        text.Font().SetName(QString::fromUtf16(s.font));
        text.Font().SetStyle(s.style);
        text.Font().SetSize(24);
        text.SetText(s.lines);
        text.SetVertical(s.vertical);
        text.SetAngle(s.angle);
        text.SetBulge(s.bulge);
        const QImage image = render(text, s.rect, canvas);
        ASSERT_TRUE(image.save(dir + QLatin1Char('/') + QLatin1String(s.file)));
        // Something was drawn, and only near the text's own box.
        const QRect bounds = text.OutlinePath(s.rect, true).boundingRect().toAlignedRect();
        EXPECT_GT(inkIn(image, canvas, bounds), 0.02);
        const double everywhere = inkIn(image, canvas, canvas);
        const double areaShare = double(bounds.width()) * bounds.height() / (canvas.width() * canvas.height());
        // The ink fraction over the whole canvas can be at most the fraction inside the box times
        // the box's share of the canvas, plus 0.1 percent slack. For example, a 900 × 300 box has
        // a share of 0.27, so any dark pixel outside it pushes the total over.
        EXPECT_LE(everywhere, inkIn(image, canvas, bounds) * areaShare + 0.001);
    }
}

TEST(SimpleTextRender, VerticalColumnsRunRightToLeftAndStayInTheirColumns)
{
    TSimpleText text;
    text.Font().SetName(QString::fromUtf16(u"ＭＳ ゴシック"));
    text.Font().SetSize(24);
    text.SetVertical(true);
    text.SetText({QString::fromUtf16(u"一二三"), QString::fromUtf16(u"四五六")});
    const TRect rect = TRect::FromSize(100, 100, 400, 600);
    const QRect canvas(0, 0, 600, 800);
    const QImage image = render(text, rect, canvas);
    // Each column is one line height wide; with no line spacing set, the first column ends at the
    // right edge and the second column lies directly left of it.
    const int h = text.LineHeight();
    const int right = rect.Right;
    const QRect first(right - h, rect.Top, h, rect.Height());
    const QRect second(right - 2 * h, rect.Top, h, rect.Height());
    // The rest of the rectangle, left of the two columns less a 5-unit margin, must stay
    // completely blank.
    const QRect beyond(rect.Left, rect.Top, rect.Width() - 2 * h - 5, rect.Height());
    EXPECT_GT(inkIn(image, canvas, first), 0.03);
    EXPECT_GT(inkIn(image, canvas, second), 0.03);
    EXPECT_EQ(inkIn(image, canvas, beyond), 0.0);
}

}  // namespace
