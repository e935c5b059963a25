// Changing a file that was opened (not created) in this session.
#include "core/UDocFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace FileMode;

QStringList tree(const QString& file)
{
    TFileStorage root(file, fmOpenRead);
    QStringList out;
    root.GetStorageNames(out);
    for (const QString& storage : QStringList(out)) {
        TDocStorage s(&root, false, storage);
        QStringList streams;
        s.GetStreamNames(streams);
        for (const QString& name : streams)
            out << storage + "\\" + name;
    }
    return out;
}

TEST(CompoundFileReopen, ChangesInsideAStorageKeepTheRestOfTheTree)
{
    // The root and the storage share a directory sector with the changed
    // entries; rewriting that sector must not cut the tree.
    using Change = void (*)(TFileStorage&);
    struct Case { Change change; QStringList expected; };
    const Case cases[] = {
        {[](TFileStorage& r) { r.DeleteElement("A\\s2"); }, {"A", "A\\s1", "A\\s3"}},
        {[](TFileStorage& r) { TDocStorage a(&r, false, "A"); a.DeleteElement("s2"); }, {"A", "A\\s1", "A\\s3"}},
        {[](TFileStorage& r) { r.MoveElement("A\\s2", "A\\s4"); }, {"A", "A\\s1", "A\\s3", "A\\s4"}},
        {[](TFileStorage& r) { TDocStream s(&r, fmCreate, "A\\s0"); }, {"A", "A\\s0", "A\\s1", "A\\s2", "A\\s3"}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString file = dir.filePath("x.dat");
        {
            TFileStorage root(file, fmCreate);
            for (const char* n : {"A\\s1", "A\\s2", "A\\s3"}) {
                TDocStream s(&root, fmCreate, n);
                s.Write("abc", 3);
            }
            root.Commit();
        }
        {
            TFileStorage root(file, fmOpenReadWrite);
            c.change(root);
            root.Commit();
        }
        EXPECT_EQ(tree(file), c.expected);
    }
}

}  // namespace
