// Stored arrays carry their own element size and count: loading must check
// both against the bytes before it takes memory.
#include "album/UArrayData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        TArrayData array;
        array.LoadFromBytes(bytes);
        if (array.SaveToBytes() != bytes.left(8 + qsizetype(array.Count()) * array.ElementSize()))
            __builtin_trap();
        array.InsertAt(array.Count() / 2);
    } catch (const Exception&) {
    }
    try {
        TIntArray ints;
        ints.LoadFromBytes(bytes);
        (void)ints.Get(ints.Count() - 1);
    } catch (const Exception&) {
    }
    return 0;
}
