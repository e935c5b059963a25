#include "core/ComponentStream.h"
#include "core/UDocFile.h"
#include "tests/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The command-line program knows only the object kinds the program has; a
// face of a kind it lacks is reported, a file without faces says so.
TEST(VerbInfo, FacesAndTheirProblems)
{
    const QString dir = TestSupport::OutputDir("info");
    const QString cli = TestSupport::BinaryDir() + "/velmora-cli";
    {
        TFileStorage root(dir + "/nofaces.vmd", FileMode::fmCreate);
        TDocStream(&root, FileMode::fmCreate, "Sheets\\Data").write("x");
        root.Commit();
    }
    QByteArray out, err;
    EXPECT_EQ(TestSupport::Run(cli, {"info", dir + "/nofaces.vmd"}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(out, QByteArray("no faces\n"));

    // A face whose root is a label-object list of an unknown kind.
    QByteArray face = QByteArray("\xFF\x0A\x00LABELDATA\x00\x30\x10", 15);
    const QByteArray body = QByteArray("TPF0\x0ATLDObjects\x00\x00\x08TUnknown\x03Obj\x00\x00\x00", 31);
    face += QByteArray(4, 0);
    face[face.size() - 4] = char(body.size());
    face += body;
    QFile f(dir + "/face.bin");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(face);
    f.close();
    EXPECT_EQ(TestSupport::Run(cli, {"info", dir + "/face.bin"}, &out, &err), 1);
    EXPECT_TRUE(QString::fromUtf8(err).contains(QStringLiteral("クラス TUnknown が見つかりません"))) << err.toStdString();

    // In a compound file that is no document, faces are found at any depth
    // by their resource name, which must be exactly LABELDATA.
    auto emptyFace = [](const QByteArray& resource) {
        const QByteArray list("TPF0\x0ATLDObjects\x00\x00\x00", 18);
        return QByteArray("\xFF\x0A\x00", 3) + resource + QByteArray("\x00\x30\x10", 3) + QByteArray("\x12\0\0\0", 4) + list;
    };
    {
        TFileStorage root(dir + "/faces.cfb", FileMode::fmCreate);
        TDocStream(&root, FileMode::fmCreate, "A\\B\\Face").write(emptyFace("LABELDATA"));
        TDocStream(&root, FileMode::fmCreate, "A\\Other").write(emptyFace("LABELDATAX"));
        root.Commit();
    }
    EXPECT_EQ(TestSupport::Run(cli, {"info", dir + "/faces.cfb"}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(out, QByteArray("A\\B\\Face: 0 objects\n"));

    EXPECT_EQ(TestSupport::Run(cli, {"info"}, &out, &err), 2);
}

}  // namespace
