// An independent reader of compound files lists what the colour history
// wrote.
#include "graphics/UColorSpecHistory.h"

#include "graphics/UColorSpec.h"
#include "tests/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ColorSpecHistoryPeer, OlefileListsTheNameListEntriesAndPreviews)
{
    VELMORA_REQUIRE_PEER(TestSupport::HavePythonModule(QStringLiteral("olefile")), "python3-olefile");
    QTemporaryDir dir;
    TColorSpecHistory history;
    history.Filename = dir.filePath(QStringLiteral("ColorSpec.hst"));
    TColorSpec red, gradient;
    red.SetColor(clRed);
    gradient.SetKind(cskGradation);
    history.Add(red);
    history.Add(gradient);
    // Keys lists the stream names of the two entries in the order the name list is later expected
    // to hold them.
    const QStringList keys = history.Keys();
    ASSERT_EQ(keys.size(), 2);

    QByteArray out, err;
    // The script prints each stream path with its size, sorted, one per line, and then a repr of
    // the name list's bytes after its first four.
    const QString script = QStringLiteral(
        "import olefile, sys\n"
        "f = olefile.OleFileIO(sys.argv[1])\n"
        "for e in sorted('/'.join(p) for p in f.listdir()):\n"
        "    print(e, f.get_size(e))\n"
        "data = f.openstream('ColorSpec/NameList').read()\n"
        "print(repr(data[4:].decode('ascii')))\n");
    ASSERT_EQ(TestSupport::Run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, history.Filename},
                               &out, &err),
              0)
        << err.toStdString();
    const QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    // The name list, plus a ColorSpec and a Preview stream for each of the two keys, gives five
    // lines; the repr gives the sixth.
    ASSERT_EQ(lines.size(), 6) << out.toStdString();
    QStringList names;
    for (int i = 0; i < 5; ++i)
        names.append(lines[i].section(u' ', 0, 0));
    QStringList expected{QStringLiteral("ColorSpec/NameList")};
    for (const QString& k : keys)
        expected << QStringLiteral("ColorSpec/") + k << QStringLiteral("Preview/") + k;
    expected.sort();
    EXPECT_EQ(names, expected);
    // The name list holds each key followed by CR LF, in the order Keys returned them.
    EXPECT_EQ(lines[5], QStringLiteral("'%1\\r\\n%2\\r\\n'").arg(keys[0], keys[1]));
}
