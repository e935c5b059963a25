/*
 * Checks the reader that turns stored component bytes back into drawing objects. Test classes are
 * registered under stored names of older kinds, so the tests can check that the reader maps those
 * names onto the registered classes and gives them the newer kind's starting state. Other tests
 * cover rejection of unknown classes, misspelt properties and bad signatures, and object lists
 * that begin with a 32-bit count, skip components that are not drawing objects and keep nothing
 * when the count cannot be met.
 */
#include "core/ComponentStream.h"
#include "objects/UDOReader.h"
#include "tests/objects/TestObjects.h"

#include <QtEndian>
#include <gtest/gtest.h>

// Stand-ins carrying the stored names of real kinds, to check the mapping.
class TTestImage : public TTestBox {
    VELMORA_PERSISTENT(TTestImage)
};
class TTestWizardImage : public TTestImage {
    VELMORA_PERSISTENT(TTestWizardImage)
};
class TTestBackImage : public TTestBox {
    VELMORA_PERSISTENT(TTestBackImage)
};
class TTestBackImage2004 : public TTestBackImage {
    VELMORA_PERSISTENT(TTestBackImage2004)
public:
    // Movable false is the state that a background image stored under the older name is expected
    // to receive when read.
    TTestBackImage2004() { SetMovable(false); }
};
// The third argument is the class name written into the stream, which is the name the reader sees.
VELMORA_PROPERTIES_NAMED(TTestImage, TTestBox, "TLOImage") {}
VELMORA_PROPERTIES_NAMED(TTestWizardImage, TTestImage, "TLOWizardImage") {}
VELMORA_PROPERTIES_NAMED(TTestBackImage, TTestBox, "TLOBackImage") {}
VELMORA_PROPERTIES_NAMED(TTestBackImage2004, TTestBackImage, "TLOBackImage2004") {}

namespace {

class DOReaderTest : public ::testing::Test {
protected:
    // Only the newest kind of each family is registered, so older names such as TLOImage must
    // resolve through the reader's mapping.
    void SetUp() override
    {
        for (const TClassInfo* c : {&TTestBox::StaticClass(), &TTestNote::StaticClass(), &TTestWizardImage::StaticClass(),
                                    &TTestBackImage2004::StaticClass()})
            RegisterClass(*c);
    }
};

TEST_F(DOReaderTest, StoredNamesOfOlderKindsBecomeTodaysClasses)
{
    TTestImage image;
    image.SetName("Image1");
    image.SetObjectRect(TRect(1, 2, 3, 4));
    // TTestImage is written as TLOImage but not registered; the reader creates TLOWizardImage and
    // still reads the rectangle and name into it.
    auto read = DOReader::ReadObject(WriteComponentData(image));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ClassName(), QStringLiteral("TLOWizardImage"));
    EXPECT_EQ(static_cast<TTestBox*>(read.get())->ObjectRect(), TRect(1, 2, 3, 4));
    EXPECT_EQ(read->Name(), QStringLiteral("Image1"));

    // A plain background image starts from the newer kind's state.
    TTestBackImage back;
    read = DOReader::ReadObject(WriteComponentData(back));
    EXPECT_EQ(read->ClassName(), QStringLiteral("TLOBackImage"));
    // The result reports the older name, yet carries Movable false, which only the
    // TTestBackImage2004 constructor sets.
    EXPECT_FALSE(static_cast<TDrawObject*>(read.get())->Movable());
    TTestBackImage2004 newer;
    EXPECT_EQ(DOReader::ReadObject(WriteComponentData(newer))->ClassName(), QStringLiteral("TLOBackImage2004"));

    // With the resource header in front.
    EXPECT_EQ(DOReader::ReadObjectRes(WriteComponentRes("BOX", image))->ClassName(), QStringLiteral("TLOWizardImage"));
}

TEST_F(DOReaderTest, UnknownClassesAndPropertiesFailTheRead)
{
    TTestBox box;
    box.SetAngle(30);
    QByteArray bytes = WriteComponentData(box);

    QByteArray misspelt = bytes;
    // A misspelt property name makes the reader throw EReadError instead of skipping it.
    misspelt.replace("Angle", "Angel");
    EXPECT_THROW(DOReader::ReadObject(misspelt), EReadError);

    // Unregistered, the class gives EClassNotFound, whose message names it; it is registered again
    // afterwards so the rest of the test sees the usual set.
    UnregisterClass(TTestBox::StaticClass());
    try {
        DOReader::ReadObject(bytes);
        ADD_FAILURE() << "read an unregistered class";
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.message(), QStringLiteral("クラス TTestBox が見つかりません"));
    }
    RegisterClass(TTestBox::StaticClass());

    // A signature with no object after it, and an unknown four-byte signature, both fail.
    EXPECT_THROW(DOReader::ReadObject(QByteArray("TPF0")), EReadError);
    EXPECT_THROW(DOReader::ReadObject(QByteArray("XXXX\x08TTestBox")), EReadError);
}

TEST_F(DOReaderTest, ObjectListsSkipComponentsThatAreNotObjects)
{
    TTestBox a, b;
    a.SetName("A");
    b.SetName("B");
    b.SetObjectRect(TRect(5, 5, 10, 10));
    TTestNote note;
    note.Text = "not an object";

    // The list starts with a little-endian 32-bit count of components; the count of 3 includes the
    // note, which Load reads and then drops.
    QByteArray bytes(4, 0);
    qToLittleEndian<qint32>(3, bytes.data());
    bytes += WriteComponentData(a) + WriteComponentData(note) + WriteComponentData(b);
    TDOList list;
    list.Load(bytes);
    ASSERT_EQ(list.Items.size(), 2u);
    EXPECT_EQ(list.Items[1]->Name(), QStringLiteral("B"));

    // Saved and loaded again, stream for stream.
    TDOList again;
    again.Load(list.Save());
    ASSERT_EQ(again.Items.size(), 2u);
    // Saving writes each remaining object in the same stored form it was read from.
    EXPECT_EQ(WriteComponentData(*again.Items[1]), WriteComponentData(b));
}

TEST_F(DOReaderTest, ObjectListCountsAreBoundedByTheBytes)
{
    QByteArray bytes(4, 0);
    // A count of 100 000 000 followed by one component's bytes must be rejected, and the list left
    // empty; -1 is rejected as well.
    qToLittleEndian<qint32>(100000000, bytes.data());
    TTestBox a;
    bytes += WriteComponentData(a);
    TDOList list;
    EXPECT_THROW(list.Load(bytes), EReadError);
    EXPECT_TRUE(list.Items.empty());
    qToLittleEndian<qint32>(-1, bytes.data());
    EXPECT_THROW(list.Load(bytes), EReadError);
    // Two promised, one present: nothing is kept.
    qToLittleEndian<qint32>(2, bytes.data());
    // The 8 trailing bytes are not a component, so the second read fails and the first object is
    // discarded too.
    EXPECT_THROW(list.Load(bytes + QByteArray(8, 'x')), EReadError);
    EXPECT_TRUE(list.Items.empty());
}

}  // namespace
