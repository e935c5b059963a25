/*
 * Drives the gradient verb and checks each image's size and the brightness at the pixels nearest
 * the first and last colour; bad options exit 2, while an unsupported output format exits 1.
 */
#include "tests/TestSupport.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

QString cli()
{
    return TestSupport::BinaryDir() + "/velmora-cli";
}

TEST(VerbGradient, DrawsEachKindAtItsSize)
{
    const QString dir = TestSupport::OutputDir("cli-gradient");
    struct Case {
        QStringList options;
        const char* file;
        QSize size;
        QPoint first, last;  // the pixels nearest the first and the last colour
    };
    // With no options the image is 256 by 256 and runs from bright at the left edge to dark at the
    // right. --angle 0 runs top to bottom, and the circle kind is brightest at the centre and
    // darkest in a corner. Kind names are accepted in both spellings shown.
    const std::vector<Case> cases{
        {{}, "default.png", {256, 256}, {0, 128}, {255, 128}},
        {{"--angle", "0", "--size", "40x300"}, "down.bmp", {40, 300}, {20, 0}, {20, 299}},
        {{"--kind", "circle-to-center", "--print", "--size", "301x201"}, "circle.png", {301, 201}, {150, 100}, {0, 0}},
        {{"--kind", "rgkBoxToRim", "--size", "100x100"}, "box.png", {100, 100}, {0, 50}, {50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString out = dir + "/" + c.file;
        QFile::remove(out);
        QByteArray err;
        ASSERT_EQ(TestSupport::Run(cli(), QStringList{"gradient"} + c.options + QStringList{"-o", out}, nullptr, &err), 0)
            << err.toStdString();
        const QImage image(out);
        ASSERT_EQ(image.size(), c.size);
        EXPECT_GE(qGray(image.pixel(c.first)), 250);
        EXPECT_LE(qGray(image.pixel(c.last)), 8);
    }
    // Colours, repeats and the cone.
    const QString cone = dir + "/cone.png";
    // Colours may be given as #RRGGBB, a cl name or a $ form, all in one comma list; only a
    // loadable image is checked here.
    ASSERT_EQ(TestSupport::Run(cli(), {"gradient", "--kind", "cone-clockwise", "--colors", "#FF0000,clBlue,$00FF00",
                                       "--repeat", "2", "-o", cone}),
              0);
    EXPECT_FALSE(QImage(cone).isNull());
}

TEST(VerbGradient, UsageMistakes)
{
    const QString out = TestSupport::OutputDir("cli-gradient") + "/never.png";
    const QStringList mistakes[] = {
        {"gradient"},
        {"gradient", "--kind", "spiral", "-o", out},
        {"gradient", "--colors", "#12345", "-o", out},
        {"gradient", "--size", "0x10", "-o", out},
        {"gradient", "--repeat", "0", "-o", out},
        {"gradient", "--angle", "left", "-o", out},
    };
    for (const QStringList& args : mistakes) {
        QByteArray err;
        EXPECT_EQ(TestSupport::Run(cli(), args, nullptr, &err), 2) << args.join(' ').toStdString();
        EXPECT_FALSE(err.isEmpty());
    }
    // Options that parse but name an unsupported output format fail at run time with exit 1, not
    // 2.
    EXPECT_EQ(TestSupport::Run(cli(), {"gradient", "-o", out + ".tiff"}), 1);
}

}  // namespace
