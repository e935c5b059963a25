// An independent reader sees the shipped catalogue laid out as the program's
// catalogues are.
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Only the python3 olefile module reads the file here. Passing means the shipped catalogue is a
// compound file whose stream names and contents an outside parser agrees on.
TEST(ShippedCatalogueLayout, ReadByAnIndependentReader)
{
    // The script opens the file with olefile, told to raise on incorrect defects. It prints every
    // stream path (storages left out) joined by '/', sorted. It then decodes
    // GlobalInfo/DirectPrinter as cp932 and counts its '<PrinterData ' elements.
    const QString script = QStringLiteral(
        "import olefile, sys\n"
        "ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)\n"
        "for entry in sorted('/'.join(e) for e in ole.listdir(streams=True, storages=False)):\n"
        "    print(entry)\n"
        "print('DirectPrinter:', ole.openstream('GlobalInfo/DirectPrinter').read().decode('cp932').count('<PrinterData '))\n");
    QByteArray out, err;
    // Any non-zero exit, such as a defect raised by olefile or a missing module, fails here with
    // python's stderr.
    const int rc = TestSupport::Run("/usr/bin/python3", {"-c", script, TestSupport::BinaryDir() + "/data/velmora.ppr"},
                                    &out, &err);
    ASSERT_EQ(rc, 0) << err.toStdString();
    const QStringList lines = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    for (const char* expected : {"CompanyList/CompanyList", "ExtraInfos/$00000001", "GlobalInfo/DirectPrinter",
                                 "GlobalInfo/GenreInfo", "GroupList/GroupList", "Papers/$00000001", "Papers/$00000029",
                                 "PurposeList/PurposeList", "UpdateInfo/UpdateInfo", "DirectPrinter: 3"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected << "\n" << out.toStdString();
    // The shipped catalogue holds 41 paper streams and 41 ExtraInfos streams, so each paper has
    // exactly one extra record.
    EXPECT_EQ(lines.filter(QStringLiteral("Papers/")).size(), 41);
    EXPECT_EQ(lines.filter(QStringLiteral("ExtraInfos/")).size(), 41);
}

}  // namespace
