// Changing a file opened for reading and writing must keep every element the
// change does not touch, however the directory sectors are shared.
#include "core/UDocFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Each case builds the same fresh file, applies one edit through a read-write open, then reopens
// the file read-only and checks the five sheet headers.
TEST(CompoundFileReopen, EditsKeepUntouchedElements)
{
    struct Case {
        const char* what;
        std::function<void(TFileStorage&)> edit;
    };
    // The edits add, replace (fmCreate on the existing Other), delete and rename a root stream,
    // and add a stream to Sheet2, a storage that already exists.
    const Case cases[] = {
        {"new stream at the root", [](TFileStorage& r) { TDocStream(&r, FileMode::fmCreate, "DataInfo").write("new"); }},
        {"replaced stream at the root", [](TFileStorage& r) { TDocStream(&r, FileMode::fmCreate, "Other").write("x"); }},
        {"deleted stream at the root", [](TFileStorage& r) { r.DeleteElement("Other"); }},
        {"renamed stream at the root", [](TFileStorage& r) { r.MoveElement("Other", "Renamed"); }},
        {"new stream in a sheet",
         [](TFileStorage& r) { TDocStream(&r, FileMode::fmCreate, "Sheets\\Sheet2\\Face0").write("f"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString file = dir.path() + "/doc.vmd";
        {
            TFileStorage root(file, FileMode::fmCreate);
            // Sheet0 to Sheet4 each get a 100-byte Header of one repeated letter, 'a' up to 'e',
            // so a header read from another element's sectors shows up as a mismatch.
            for (int i = 0; i < 5; ++i)
                TDocStream(&root, FileMode::fmCreate, QStringLiteral("Sheets\\Sheet%1\\Header").arg(i))
                    .write(QByteArray(100, char('a' + i)));
            TDocStream(&root, FileMode::fmCreate, "Other").write("abc");
            root.Commit();
        }
        {
            TFileStorage root(file, FileMode::fmOpenReadWrite);
            c.edit(root);
            // The scope ends right after Commit, so this storage is closed before the read-only
            // open below.
            root.Commit();
        }
        TFileStorage root(file, FileMode::fmOpenRead);
        for (int i = 0; i < 5; ++i) {
            TDocStream header(&root, FileMode::fmOpenRead, QStringLiteral("Sheets\\Sheet%1\\Header").arg(i));
            EXPECT_EQ(header.readAll(), QByteArray(100, char('a' + i)));
        }
    }
}

}  // namespace
