#pragma once

// A growable array of elements of one size in one block of memory, and the
// array of 32-bit integers built on it. Several stored objects keep their
// lists in this form.

#include "core/Persistent.h"

#include <QByteArray>

#include <cstdint>

class QIODevice;

class TArrayData : public TPersistent {
public:
    // The largest element a stored array may declare: the program's arrays
    // hold small records, and an element is allocated as soon as the array
    // grows.
    static constexpr int MaxStoredElementSize = 1 << 20;

    explicit TArrayData(int elementSize = 1);

    int ElementSize() const { return elementSize_; }
    int Count() const { return count_; }

    // Count 0 and an empty block.
    void Clear();
    // Ignored for 0 or less and for the current size; otherwise the block
    // is cleared to zeros (the elements are lost, the count stays).
    void SetElementSize(int size);
    // 0 or less empties the array; otherwise resizes it, zero-filling new
    // elements.
    void SetCount(int count);
    // The element's bytes; null for a negative index. An index at or beyond
    // the end first grows the array to index + 1 elements.
    uint8_t* Item(int index);
    // A new zeroed element at the index, the later ones moved up by one.
    void InsertAt(int index);
    void Assign(const TArrayData& other);

    // Little-endian: the element size (4 bytes), the count (4 bytes), then
    // the elements. Loading checks both numbers against the bytes that are
    // there (and the element size against MaxStoredElementSize) before it
    // takes any memory, and raises EReadError otherwise.
    void SaveToStream(QIODevice& device) const;
    void LoadFromStream(QIODevice& device);
    QByteArray SaveToBytes() const;
    void LoadFromBytes(const QByteArray& bytes);

private:
    QByteArray block_;
    int elementSize_;
    int count_ = 0;
};

// 32-bit integers in a TArrayData; reading outside the array gives 0.
class TIntArray : public TPersistent {
public:
    TIntArray() : data_(4) {}

    int Count() const { return data_.Count(); }
    void SetCount(int count) { data_.SetCount(count); }
    void Clear() { data_.Clear(); }
    int32_t Get(int index) const;
    // Grows the array when the index is at or beyond the end.
    void Set(int index, int32_t value);
    void Assign(const TIntArray& other) { data_.Assign(other.data_); }

    void SaveToStream(QIODevice& device) const { data_.SaveToStream(device); }
    void LoadFromStream(QIODevice& device);
    QByteArray SaveToBytes() const { return data_.SaveToBytes(); }
    void LoadFromBytes(const QByteArray& bytes);

private:
    TArrayData data_;
};
