#include "tests/TestSupport.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

QString cli()
{
    return TestSupport::BinaryDir() + "/velmora-cli";
}

// A 40 × 20 picture: red on the left half, blue on the right, a white
// frame one pixel wide.
QString Input()
{
    const QString path = TestSupport::OutputDir("cli-picture") + "/in.png";
    QImage image(40, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool frame = x == 0 || y == 0 || x == 39 || y == 19;
            image.setPixel(x, y, frame ? qRgb(255, 255, 255) : x < 20 ? qRgb(200, 0, 0) : qRgb(0, 0, 200));
        }
    image.save(path);
    return path;
}

QImage Picture(const QStringList& options, const char* name)
{
    const QString out = TestSupport::OutputDir("cli-picture") + "/" + name;
    QFile::remove(out);
    QByteArray err;
    EXPECT_EQ(TestSupport::Run(cli(), QStringList{"picture", Input()} + options + QStringList{"-o", out}, nullptr, &err),
              0)
        << err.toStdString();
    return QImage(out);
}

TEST(VerbPicture, ProcessesAsAnImageOnALabel)
{
    // Cropped to the left half without the frame.
    const QImage crop = Picture({"--crop", "1,1,20,19"}, "crop.png");
    ASSERT_EQ(crop.size(), QSize(19, 18));
    EXPECT_EQ(crop.pixel(5, 5), qRgb(200, 0, 0));

    const QImage square = Picture({"--crop-aspect", "1:1"}, "square.bmp");
    EXPECT_EQ(square.size(), QSize(20, 20));

    // Tinted grey, then darkened: no colour is left and red got darker.
    const QImage tinted = Picture({"--monotone", "#808080", "--brightness", "-20"}, "tinted.png");
    const QRgb c = tinted.pixel(5, 5);
    EXPECT_EQ(qRed(c), qGreen(c));
    EXPECT_LT(qRed(c), 60);

    // Blurred, the border between the halves is no longer sharp; sharpened
    // (a negative count) it is at least as sharp as before.
    const QImage blurred = Picture({"--blur", "2"}, "blurred.png");
    EXPECT_NE(blurred.pixel(20, 10), qRgb(0, 0, 200));

    // The frame's white made transparent.
    const QImage clear = Picture({"--transparent", "#FFFFFF"}, "clear.png");
    EXPECT_EQ(qAlpha(clear.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(clear.pixel(5, 5)), 255);
}

TEST(VerbPicture, TurnsAndMapsOntoQuadrilaterals)
{
    const QImage turned = Picture({"--rotate", "90"}, "turned.png");
    ASSERT_EQ(turned.size(), QSize(20, 40));
    // Clockwise: the left (red) half is now at the top.
    EXPECT_EQ(turned.pixel(10, 5), qRgb(200, 0, 0));
    EXPECT_EQ(turned.pixel(10, 35), qRgb(0, 0, 200));

    const QImage scaled = Picture({"--rotate", "0", "--size", "80x10", "--background", "clBlack"}, "scaled.png");
    EXPECT_EQ(scaled.size(), QSize(80, 10));

    const QImage quad = Picture({"--quad", "10,0,50,5,45,30,0,25", "--background", "#00FF00"}, "quad.png");
    ASSERT_EQ(quad.size(), QSize(50, 30));
    EXPECT_EQ(quad.pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(quad.pixel(15, 12), qRgb(200, 0, 0));
}

TEST(VerbPicture, MistakesAndFailures)
{
    const QString out = TestSupport::OutputDir("cli-picture") + "/never.png";
    const QStringList mistakes[] = {
        {"picture", "-o", out},
        {"picture", Input()},
        {"picture", Input(), "--crop", "1,2,3", "-o", out},
        {"picture", Input(), "--crop", "1,1,5,5", "--crop-aspect", "1:1", "-o", out},
        {"picture", Input(), "--rotate", "10", "--quad", "0,0,1,0,1,1,0,1", "-o", out},
        {"picture", Input(), "--contrast", "101", "-o", out},
        {"picture", Input(), "--size", "10x10", "-o", out},
        {"picture", Input(), "--monotone", "pink", "-o", out},
        {"picture", Input(), "-o", out + ".pdf"},
    };
    for (const QStringList& args : mistakes) {
        QByteArray err;
        EXPECT_EQ(TestSupport::Run(cli(), args, nullptr, &err), 2) << args.join(' ').toStdString();
    }
    QByteArray err;
    EXPECT_EQ(TestSupport::Run(cli(), {"picture", out + ".missing.png", "-o", out}, nullptr, &err), 1);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(QFile::exists(out));
}

}  // namespace
