#pragma once

#include "core/Persistent.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <vector>

class TDrawObject;

// Reading label objects back from component streams. Every class name in
// the stream must be registered; objects are constructed through the
// designers, so names of older kinds become today's classes.
namespace DOReader {

// Reads one component stream (signature first). With a root, the stream's
// root record is read into it and nullptr is returned; without one the root
// is created by its stored class name. `consumed` receives the bytes used.
// Any failure discards everything partly read.
std::unique_ptr<TComponent> ReadObject(QByteArrayView data, TComponent* root = nullptr, qsizetype* consumed = nullptr);

// The same after the resource header the resource writer puts first.
std::unique_ptr<TComponent> ReadObjectRes(QByteArrayView data, TComponent* root = nullptr, qsizetype* consumed = nullptr);

}  // namespace DOReader

// A list of objects as copied to the clipboard or between documents: a 32-bit
// little-endian count, then that many component streams.
class TDOList {
public:
    std::vector<std::unique_ptr<TDrawObject>> Items;

    QByteArray Save() const;
    // Replaces the items; components that are not draw objects are skipped.
    // A count larger than the bytes could hold fails before anything is read.
    void Load(QByteArrayView data);
};
