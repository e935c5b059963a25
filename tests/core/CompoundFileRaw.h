#pragma once

// Reading and patching the bytes of a compound file directly, so tests can
// look at what the engine wrote and build damaged or unusual files; and the
// test data and error checks the compound file tests share.

#include "core/OleSysError.h"
#include "core/cfb/CompoundFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace RawCfb {

// Reproducible stream contents: the same length and seed give the same bytes.
inline QByteArray pattern(qsizetype n, int seed)
{
    QByteArray b(n, Qt::Uninitialized);
    uint32_t x = 2463534242u + uint32_t(seed) * 7919u;
    for (qsizetype i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x);
    }
    return b;
}

// The error code a call fails with; 0 when it succeeds.
inline uint32_t codeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EOleSysError& e) {
        return e.ErrorCode();
    }
    return 0;
}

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

// A file of 4096-byte sectors, built by hand: a table sector, a directory
// sector, a 5000-byte stream "Big" in two sectors, and a 100-byte stream
// "Small" in the mini stream with its table.
inline QByteArray version4File(const QByteArray& big, const QByteArray& small)
{
    const int ss = 4096;
    QByteArray b(7 * ss, '\0');
    const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(b.data(), sig, 8);
    put16(b, 24, 0x3E);
    put16(b, 26, 4);
    put16(b, 28, 0xFFFE);
    put16(b, 30, 12);
    put16(b, 32, 6);
    put32(b, 40, 1);  // directory sectors
    put32(b, 44, 1);  // table sectors
    put32(b, 48, 1);  // first directory sector
    put32(b, 56, 4096);
    put32(b, 60, 5);  // mini table
    put32(b, 64, 1);
    put32(b, 68, EndOfChain);
    for (int i = 0; i < 109; ++i)
        put32(b, 76 + 4 * i, i == 0 ? 0 : FreeSector);
    auto sector = [&](int s) { return qsizetype(s + 1) * ss; };
    for (int i = 0; i < ss / 4; ++i) {
        put32(b, sector(0) + 4 * i, FreeSector);
        put32(b, sector(5) + 4 * i, FreeSector);
    }
    const uint32_t fat[] = {0xFFFFFFFD, EndOfChain, 3, EndOfChain, EndOfChain,
                            EndOfChain};
    for (int i = 0; i < 6; ++i)
        put32(b, sector(0) + 4 * i, fat[i]);
    put32(b, sector(5), 1);
    put32(b, sector(5) + 4, EndOfChain);
    auto entry = [&](int id, const QString& name, uint8_t type, uint8_t color, uint32_t left, uint32_t right,
                     uint32_t child, uint32_t start, uint32_t size) {
        const qsizetype at = sector(1) + 128 * id;
        for (int i = 0; i < name.size(); ++i)
            put16(b, at + 2 * i, name[i].unicode());
        put16(b, at + 64, uint16_t((name.size() + 1) * 2));
        b[at + 66] = char(type);
        b[at + 67] = char(color);
        put32(b, at + 68, left);
        put32(b, at + 72, right);
        put32(b, at + 76, child);
        put32(b, at + 116, start);
        put32(b, at + 120, size);
    };
    for (int id = 0; id < 32; ++id)
        entry(id, QString(), 0, 0, NoEntry, NoEntry, NoEntry, 0, 0);
    for (int id = 0; id < 32; ++id)
        put16(b, sector(1) + 128 * id + 64, 0);
    entry(0, QStringLiteral("Root Entry"), 5, 1, NoEntry, NoEntry, 1, 4, 128);
    entry(1, QStringLiteral("Big"), 2, 1, NoEntry, 2, NoEntry, 2, 5000);
    entry(2, QStringLiteral("Small"), 2, 0, NoEntry, NoEntry, NoEntry, 0, 100);
    b.replace(sector(2), 5000, big.left(5000));
    b.replace(sector(4), 100, small.left(100));
    return b;
}

}  // namespace RawCfb
