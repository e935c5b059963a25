/*
 * These tests cover TArrayData, a growable array of raw elements whose size is fixed per array,
 * and TIntArray, a view of 32-bit elements. SaveToBytes writes an 8-byte header and then the
 * elements. The stream helper builds that header from the element size and the count as
 * little-endian 32-bit values. Arrays of both classes exchange data through these bytes, which
 * lets the insert test see raw changes as integers. LoadFromBytes must reject headers that do not
 * fit the bytes that follow and leave the array as it was.
 */
#include "album/UArrayData.h"
#include "core/ComponentStream.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <cstring>

TEST(TArrayData, ItemPastTheEndGrowsTheArrayWithZeros)
{
    TArrayData data(4);
    // Item(9) on an empty array grows it to ten zeroed elements of 4 bytes, so the saved form is 8
    // header bytes plus 40 zero bytes.
    uint8_t* p = data.Item(9);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(data.Count(), 10);
    const QByteArray saved = data.SaveToBytes();
    EXPECT_EQ(saved.size(), 8 + 40);
    EXPECT_EQ(saved.mid(8), QByteArray(40, '\0'));
    EXPECT_EQ(data.Item(-1), nullptr);
}

TEST(TArrayData, InsertAtMovesTheRestUp)
{
    TIntArray ints;
    for (int i = 0; i < 4; ++i)
        ints.Set(i, 10 * (i + 1));
    TArrayData raw(4);
    raw.LoadFromBytes(ints.SaveToBytes());
    // Inserting at 1 opens a zeroed element and moves 20, 30 and 40 up one place.
    raw.InsertAt(1);
    TIntArray back;
    back.LoadFromBytes(raw.SaveToBytes());
    ASSERT_EQ(back.Count(), 5);
    const int32_t expected[] = {10, 0, 20, 30, 40};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(back.Get(i), expected[i]) << i;
    // Reading one past the end of a TIntArray gives 0.
    EXPECT_EQ(back.Get(5), 0);
}

TEST(TArrayData, SettingTheElementSizeClearsTheContent)
{
    TArrayData data(2);
    // Item(2) grows the array to three elements of 2 bytes, and the memset fills the last one.
    std::memset(data.Item(2), 0xAB, 2);
    data.SetElementSize(2);  // unchanged: kept
    EXPECT_EQ(data.Item(2)[0], 0xAB);
    // A new element size keeps the count of 3 but zeroes every element, so the body is 3 × 3 = 9
    // zero bytes.
    data.SetElementSize(3);
    EXPECT_EQ(data.Count(), 3);
    EXPECT_EQ(data.SaveToBytes().mid(8), QByteArray(9, '\0'));
}

TEST(TArrayData, LoadingChecksTheCountsAgainstTheBytes)
{
    auto stream = [](int32_t size, int32_t count, int body) {
        QByteArray b(8, '\0');
        qToLittleEndian<int32_t>(size, b.data());
        qToLittleEndian<int32_t>(count, b.data() + 4);
        return b + QByteArray(body, 'x');
    };
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"header cut short", QByteArray(6, '\0')},
        {"element size 0", stream(0, 1, 8)},
        {"negative element size", stream(-4, 1, 8)},
        {"element of a gigabyte, even without elements", stream(0x40000200, 0, 0)},
        {"negative count", stream(4, -1, 8)},
        {"count beyond the bytes", stream(4, 3, 11)},
        {"count that overflows 32 bits", stream(0x10000, 0x10000, 16)},
        {"largest count", stream(0x7FFFFFFF, 0x7FFFFFFF, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TArrayData data(4);
        // Item(1) makes the count 2 before each bad load, which lets the test show that a failed
        // load leaves the array untouched.
        data.Item(1);
        EXPECT_THROW(data.LoadFromBytes(c.bytes), EReadError);
        EXPECT_EQ(data.Count(), 2);  // unchanged
    }
    TArrayData exact(1);
    // A body of exactly 3 × 4 = 12 bytes is accepted, and the loaded element size 4 replaces the
    // array's own size of 1.
    exact.LoadFromBytes(stream(4, 3, 12));
    EXPECT_EQ(exact.ElementSize(), 4);
    EXPECT_EQ(exact.Count(), 3);

    TIntArray ints;
    // A TIntArray refuses data whose element size is 2.
    EXPECT_THROW(ints.LoadFromBytes(stream(2, 1, 2)), EReadError);  // not 32-bit elements
}
