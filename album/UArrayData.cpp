/*
 * Stores elements of one fixed size in a single zero-filled QByteArray, grown on demand and
 * written as a little-endian size and count header followed by the elements. TArrayData handles
 * growth, insertion and stream I/O. TIntArray wraps one with 4-byte elements and reads and writes
 * each element as a little-endian int32. Loading checks the header against the bytes available and
 * changes the object only after the whole block has been read.
 */
#include "album/UArrayData.h"

#include "core/ComponentStream.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

namespace {

[[noreturn]] void readError()
{
    throw EReadError(StreamMessages::ReadError());
}

}  // namespace

// An element size of 0 or less becomes 1.
TArrayData::TArrayData(int elementSize) : elementSize_(elementSize > 0 ? elementSize : 1) {}

void TArrayData::Clear()
{
    block_.clear();
    count_ = 0;
}

void TArrayData::SetElementSize(int size)
{
    if (size <= 0 || size == elementSize_)
        return;
    elementSize_ = size;
    // The old bytes are dropped and the block becomes count times the new size in zeros.
    block_ = QByteArray(qsizetype(count_) * size, '\0');
}

void TArrayData::SetCount(int count)
{
    if (count <= 0) {
        // A one-element zero block is kept even though the count is 0.
        block_ = QByteArray(elementSize_, '\0');
        count_ = 0;
        return;
    }
    const qsizetype old = block_.size();
    const qsizetype size = qsizetype(count) * elementSize_;
    block_.resize(size);
    if (size > old)
        std::memset(block_.data() + old, 0, size_t(size - old));
    count_ = count;
}

uint8_t* TArrayData::Item(int index)
{
    // INT_MAX is refused because growing to index + 1 would overflow.
    if (index < 0 || index == INT_MAX)
        return nullptr;
    if (index >= count_)
        SetCount(index + 1);
    return reinterpret_cast<uint8_t*>(block_.data()) + qsizetype(index) * elementSize_;
}

void TArrayData::InsertAt(int index)
{
    // Also refused when the new count would pass INT_MAX.
    if (index < 0 || std::max(count_, index) == INT_MAX)
        return;
    const int old = count_;
    SetCount(std::max(old, index) + 1);
    uint8_t* at = Item(index);
    // Example: count 3, insert at 1. The count becomes 4, elements 1 and 2 move to 2 and 3, and
    // element 1 is zeroed.
    if (index < old)
        std::memmove(at + elementSize_, at, size_t(old - index) * size_t(elementSize_));
    std::memset(at, 0, size_t(elementSize_));
}

void TArrayData::Assign(const TArrayData& other)
{
    if (&other == this)
        return;
    elementSize_ = other.elementSize_;
    count_ = other.count_;
    block_ = other.block_;
}

void TArrayData::SaveToStream(QIODevice& device) const
{
    const QByteArray bytes = SaveToBytes();
    if (device.write(bytes) != bytes.size())
        throw EWriteError(StreamMessages::WriteError());
}

QByteArray TArrayData::SaveToBytes() const
{
    QByteArray out(8, '\0');
    qToLittleEndian<int32_t>(elementSize_, out.data());
    qToLittleEndian<int32_t>(count_, out.data() + 4);
    // Only count times size bytes are written, even if the block is larger. Three ints give 8 + 12
    // = 20 bytes.
    out.append(block_.constData(), qsizetype(count_) * elementSize_);
    return out;
}

void TArrayData::LoadFromStream(QIODevice& device)
{
    const QByteArray head = device.read(8);
    if (head.size() != 8)
        readError();
    const int32_t size = qFromLittleEndian<int32_t>(head.constData());
    const int32_t count = qFromLittleEndian<int32_t>(head.constData() + 4);
    if (size <= 0 || size > MaxStoredElementSize || count < 0)
        readError();
    const qint64 bytes = qint64(size) * count;
    // What the device still holds bounds the block before anything is
    // taken: a damaged count must not reserve gigabytes.
    if (!device.isSequential() && bytes > device.size() - device.pos())
        readError();
    // This keeps very large sizes out of QByteArray on sequential devices, which skip the check
    // above.
    if (bytes > std::numeric_limits<qsizetype>::max() / 2)
        readError();
    QByteArray block;
    if (device.isSequential()) {
        // Grows with what actually arrives.
        while (block.size() < bytes) {
            // Reading at most 1 MiB per chunk ties the memory taken to the bytes that actually
            // arrive.
            const QByteArray chunk = device.read(std::min<qint64>(bytes - block.size(), 1 << 20));
            if (chunk.isEmpty())
                readError();
            block.append(chunk);
        }
    } else {
        block = device.read(bytes);
        if (block.size() != bytes)
            readError();
    }
    // Members change only here, so any read error leaves the array as it was.
    elementSize_ = size;
    count_ = count;
    block_ = std::move(block);
}

void TArrayData::LoadFromBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(buffer);
}

int32_t TIntArray::Get(int index) const
{
    if (index < 0 || index >= Count())
        return 0;
    // index is below Count, so Item does not grow the array through the cast-away const.
    return qFromLittleEndian<int32_t>(const_cast<TArrayData&>(data_).Item(index));
}

void TIntArray::Set(int index, int32_t value)
{
    // A negative index gives null from Item, and nothing is written.
    if (uint8_t* at = data_.Item(index))
        qToLittleEndian<int32_t>(value, at);
}

void TIntArray::LoadFromStream(QIODevice& device)
{
    // Loading into a temporary first leaves this array unchanged when the stream holds a different
    // element size.
    TArrayData loaded(4);
    loaded.LoadFromStream(device);
    if (loaded.ElementSize() != 4)
        readError();
    data_.Assign(loaded);
}

void TIntArray::LoadFromBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(buffer);
}
