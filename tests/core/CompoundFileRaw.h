#pragma once

// Reading and patching the bytes of a compound file directly, so tests can
// look at what the engine wrote and build damaged or unusual files.

#include "core/cfb/CompoundFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace RawCfb {

constexpr uint32_t EndOfChain = 0xFFFFFFFE;
constexpr uint32_t FreeSector = 0xFFFFFFFF;
constexpr uint32_t NoEntry = 0xFFFFFFFF;

inline uint32_t get32(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint16_t get16(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return uint16_t(p[0] | (p[1] << 8));
}
inline void put32(QByteArray& b, qsizetype at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (8 * i));
}
inline void put16(QByteArray& b, qsizetype at, uint16_t v)
{
    b[at] = char(v);
    b[at + 1] = char(v >> 8);
}

// A view of a well-formed file (only as far as the tests need it).
struct File {
    QByteArray bytes;

    uint32_t sectorSize() const { return 1u << get16(bytes, 30); }
    qsizetype sectorOffset(uint32_t s) const { return qsizetype(s + 1) * sectorSize(); }
    uint32_t fatSector(uint32_t i) const { return get32(bytes, 76 + 4 * i); }  // first 109 only
    qsizetype fatEntryOffset(uint32_t s) const
    {
        const uint32_t eps = sectorSize() / 4;
        return sectorOffset(fatSector(s / eps)) + 4 * (s % eps);
    }
    uint32_t fat(uint32_t s) const { return get32(bytes, fatEntryOffset(s)); }
    std::vector<uint32_t> chain(uint32_t start) const
    {
        std::vector<uint32_t> out;
        for (uint32_t s = start; s != EndOfChain && out.size() < 1000000; s = fat(s))
            out.push_back(s);
        return out;
    }
    uint32_t entryCount() const { return uint32_t(chain(get32(bytes, 48)).size() * (sectorSize() / 128)); }
    qsizetype entryOffset(uint32_t id) const
    {
        const std::vector<uint32_t> dir = chain(get32(bytes, 48));
        const uint32_t per = sectorSize() / 128;
        return sectorOffset(dir[id / per]) + 128 * (id % per);
    }
    QString name(uint32_t id) const
    {
        const qsizetype at = entryOffset(id);
        QString n;
        for (int i = 0; i < get16(bytes, at + 64) / 2 - 1; ++i)
            n.append(QChar(get16(bytes, at + 2 * i)));
        return n;
    }
    uint8_t type(uint32_t id) const { return uint8_t(bytes[entryOffset(id) + 66]); }
    uint8_t color(uint32_t id) const { return uint8_t(bytes[entryOffset(id) + 67]); }
    uint32_t left(uint32_t id) const { return get32(bytes, entryOffset(id) + 68); }
    uint32_t right(uint32_t id) const { return get32(bytes, entryOffset(id) + 72); }
    uint32_t child(uint32_t id) const { return get32(bytes, entryOffset(id) + 76); }
    uint32_t start(uint32_t id) const { return get32(bytes, entryOffset(id) + 116); }
    uint32_t size(uint32_t id) const { return get32(bytes, entryOffset(id) + 120); }
    // The entry of a direct child of storage `parent` by name, or NoEntry.
    uint32_t find(uint32_t parent, const QString& n) const
    {
        uint32_t at = child(parent);
        for (int guard = 0; at != NoEntry && guard < 100000; ++guard) {
            const int c = cfb::CompoundFile::CompareNames(n, name(at));
            if (c == 0)
                return at;
            at = c < 0 ? left(at) : right(at);
        }
        return NoEntry;
    }
};

// Checks the sibling tree of a storage: names in order, no red node with a
// red child, the same number of black nodes on every path. Returns an empty
// string when valid, otherwise what is wrong; `names` receives the in-order
// names.
inline QString checkTree(const File& f, uint32_t storage, QStringList& names)
{
    QString problem;
    std::function<int(uint32_t, bool)> visit = [&](uint32_t id, bool parentRed) -> int {
        if (id == NoEntry)
            return 1;
        const bool red = f.color(id) == 0;
        if (red && parentRed)
            problem = QStringLiteral("red node %1 under a red node").arg(f.name(id));
        const int l = visit(f.left(id), red);
        names.append(f.name(id));
        const int r = visit(f.right(id), red);
        if (l != r)
            problem = QStringLiteral("black heights differ below %1").arg(f.name(id));
        return l + (red ? 0 : 1);
    };
    const uint32_t top = f.child(storage);
    if (top != NoEntry && f.color(top) == 0)
        problem = QStringLiteral("red tree root");
    visit(top, false);
    for (qsizetype i = 1; i < names.size(); ++i) {
        if (cfb::CompoundFile::CompareNames(names[i - 1], names[i]) >= 0)
            problem = QStringLiteral("%1 before %2").arg(names[i - 1], names[i]);
    }
    return problem;
}

}  // namespace RawCfb
