/*
 * Checks that a face is stored as a stream of objects written last to first and read back in
 * stream order, plain or inside a compressed container, with no owner set on the objects read.
 * Empty input gives empty output both ways, and a wrong root, garbage or a truncated stream
 * throws.
 */
#include "core/ComponentStream.h"
#include "graphics/UZLIB.h"
#include "objects/ULDObjects.h"
#include "tests/objects/TestObjects.h"

#include <gtest/gtest.h>

namespace {

class FaceStreamTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterClass(TTestBox::StaticClass()); }
};

TEST_F(FaceStreamTest, ObjectsAreWrittenLastFirstAndReadInStreamOrder)
{
    TTestBox a, b, c;
    a.SetName("A");
    b.SetName("B");
    c.SetName("C");
    b.SetObjectRect(TRect(1, 2, 3, 4));
    const QByteArray bytes = FaceStream::Write({&a, &b, &c});
    ASSERT_FALSE(bytes.isEmpty());
    // Read accepts the bytes as written and wrapped by CompressBytes, so it has to detect the
    // container itself.
    for (const QByteArray& stored : {bytes, UZLIB::CompressBytes(bytes)}) {
        const auto objects = FaceStream::Read(stored);
        ASSERT_EQ(objects.size(), 3u);
        EXPECT_EQ(objects[0]->Name(), QStringLiteral("C"));
        EXPECT_EQ(objects[2]->Name(), QStringLiteral("A"));
        EXPECT_EQ(static_cast<TTestBox&>(*objects[1]).ObjectRect(), TRect(1, 2, 3, 4));
        EXPECT_EQ(objects[0]->Owner(), nullptr);
    }
    EXPECT_TRUE(FaceStream::Write({}).isEmpty());
    EXPECT_TRUE(FaceStream::Read(QByteArray()).empty());
}

TEST_F(FaceStreamTest, OnlyAnObjectRootIsAFace)
{
    TTestBox box;
    // A component written with the LABELDATA resource header is not an object root and fails with
    // EInvalidCast.
    EXPECT_THROW(FaceStream::Read(WriteComponentRes("LABELDATA", box)), EInvalidCast);
    EXPECT_THROW(FaceStream::Read(QByteArray("garbage")), Exception);
    QByteArray cut = FaceStream::Write({&box});
    // Dropping the last 3 bytes cuts the final object short, which gives EReadError.
    cut.chop(3);
    EXPECT_THROW(FaceStream::Read(cut), EReadError);
}

}  // namespace
