/*
 * Reads and writes compound files: a 512-byte header, a sector allocation table whose list of
 * table sectors starts in the header and continues in list sectors, a directory of 128-byte
 * entries holding one red-black tree per storage, and a mini stream inside the root's data for
 * streams under 4096 bytes. FileImpl holds one open file: load turns the header, tables and
 * directory into Node objects; edits change tables and nodes in memory and mark their sectors,
 * while stream bytes go straight to disk; flush then writes the marked sectors and the header.
 * Storage and Stream handles share a FileImpl and lock its mutex on each call.
 */
#include "core/cfb/CompoundFile.h"

#include "core/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace cfb {

namespace {

// Special sector numbers of the allocation tables.
constexpr uint32_t MaxRegularSector = 0xFFFFFFFA;
// Table values above MaxRegularSector are markers rather than sector numbers: a list sector, a
// table sector, the end of a chain, or a free sector. NoEntry has the same value as FreeSector but
// is used only for directory links.
constexpr uint32_t DifatSector = 0xFFFFFFFC;
constexpr uint32_t FatSector = 0xFFFFFFFD;
constexpr uint32_t EndOfChain = 0xFFFFFFFE;
constexpr uint32_t FreeSector = 0xFFFFFFFF;
constexpr uint32_t NoEntry = 0xFFFFFFFF;

// Streams shorter than this live in the mini stream, in 64-byte units.
constexpr uint64_t MiniCutoff = 4096;
constexpr uint16_t MiniUnitShift = 6;
// 1 << 6 = 64 bytes per mini unit.
constexpr uint32_t MiniUnit = 1u << MiniUnitShift;
constexpr int HeaderDifatCount = 109;
constexpr uint32_t HeaderSize = 512;
constexpr uint32_t EntrySize = 128;
constexpr uint32_t ClsidSize = 16;
constexpr uint16_t ByteOrderMark = 0xFFFE;  // the byte-order field of a little-endian file
constexpr uint8_t Red = 0;
constexpr uint8_t Black = 1;

constexpr unsigned char Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Where the fields of the header lie. The header takes the first 512 bytes
// of the file, whatever the sector size.
namespace HeaderField {
constexpr size_t Signature = 0;              // 8 bytes
constexpr size_t Clsid = 8;                  // 16 bytes
constexpr size_t MinorVersion = 24;          // 16 bits
constexpr size_t MajorVersion = 26;          // 16 bits
constexpr size_t ByteOrder = 28;             // 16 bits
constexpr size_t SectorShift = 30;           // 16 bits
constexpr size_t MiniSectorShift = 32;       // 16 bits
constexpr size_t DirSectorCount = 40;        // 32 bits, zero for 512-byte sectors
constexpr size_t FatSectorCount = 44;        // 32 bits
constexpr size_t FirstDirSector = 48;        // 32 bits
constexpr size_t TransactionSignature = 52;  // 32 bits
constexpr size_t MiniStreamCutoff = 56;      // 32 bits
constexpr size_t FirstMiniFatSector = 60;    // 32 bits
constexpr size_t MiniFatSectorCount = 64;    // 32 bits
constexpr size_t FirstDifatSector = 68;      // 32 bits
constexpr size_t DifatSectorCount = 72;      // 32 bits
constexpr size_t Difat = 76;                 // HeaderDifatCount entries of 32 bits
}  // namespace HeaderField
// 76 + 4 * 109 = 512: the header's list of table sectors ends exactly where the header ends.
static_assert(HeaderField::Difat + 4 * HeaderDifatCount == HeaderSize);

// Where the fields of a directory entry lie within its EntrySize bytes.
namespace DirEntryField {
constexpr size_t Name = 0;                // up to 32 UTF-16 units with the terminating zero
constexpr size_t NameLength = 64;         // 16 bits: bytes of the name with its terminating zero
constexpr size_t Type = 66;               // 8 bits: ElementType, or 0 for an unused entry
constexpr size_t Color = 67;              // 8 bits: Red or Black
constexpr size_t Left = 68;               // 32 bits
constexpr size_t Right = 72;              // 32 bits
constexpr size_t Child = 76;              // 32 bits
constexpr size_t Clsid = 80;              // 16 bytes
constexpr size_t StateBits = 96;          // 32 bits
constexpr size_t CreationTime = 100;      // 64 bits
constexpr size_t ModificationTime = 108;  // 64 bits
constexpr size_t StartSector = 116;       // 32 bits
constexpr size_t Size = 120;              // 32 bits for 512-byte sectors, else 64 bits
}  // namespace DirEntryField
// 120 + 8 = 128: the 64-bit size field fills the entry to its last byte.
static_assert(DirEntryField::Size + 8 == EntrySize);

// Every failure in this file leaves as EOleSysError, carrying a result code and, when one is
// known, the name of the file or element.
[[noreturn]] void fail(uint32_t code, const QString& subject = {})
{
    throw EOleSysError(code, subject);
}

[[noreturn]] void corrupt()
{
    fail(StgResult::DocFileCorrupt);
}

// Indexes of table or directory sectors to write at the next flush. Marking
// happens for every sector a stream touches, so it must be cheap.
class DirtySet {
public:
    // The flag vector grows to at least double its size, so marking index 5000 on an empty set
    // makes 5001 flags. A repeated index is listed only once, so indexes() holds no duplicates and
    // keeps the order of first marking.
    void insert(uint32_t index)
    {
        if (index >= marked_.size())
            marked_.resize(std::max<size_t>(index + 1, marked_.size() * 2), 0);
        if (!marked_[index]) {
            marked_[index] = 1;
            list_.push_back(index);
        }
    }
    const std::vector<uint32_t>& indexes() const { return list_; }
    // Only the listed flags are reset, so clearing costs the number of marked sectors rather than
    // the size of the flag vector.
    void clear()
    {
        for (uint32_t i : list_)
            marked_[i] = 0;
        list_.clear();
    }

private:
    std::vector<uint8_t> marked_;
    std::vector<uint32_t> list_;
};

// A byte range in the file; mapRange merges neighbouring ranges so that one read or write covers
// them.
struct Segment {
    uint64_t offset;
    uint64_t length;
};

// What a checked header says about the file: its size and where the tables
// start, for the later steps of loading.
struct FileLayout {
    uint64_t fileSize = 0;
    uint32_t fileSectors = 0;  // sectors after the header, the last one possibly short
    uint32_t fatSectorCount = 0;
    uint32_t firstDirSector = 0;
    uint32_t firstMiniFatSector = 0;
    uint32_t firstDifatSector = 0;
    uint32_t difatSectorCount = 0;
    std::array<uint32_t, HeaderDifatCount> headerDifat{};
};

// No bounds check here: callers keep id below the entry count of dir. Entry 3, for example, starts
// at byte 384.
const unsigned char* entryAt(const std::vector<unsigned char>& dir, uint32_t id)
{
    return dir.data() + size_t(id) * EntrySize;
}

}  // namespace

FileTime FileTimeNow()
{
    // 1601-01-01 to 1970-01-01 in milliseconds.
    constexpr qint64 epochDelta = 11644473600000LL;
    // The result counts 100-nanosecond steps since 1601: milliseconds since 1970, plus the offset,
    // times 10000.
    return FileTime(QDateTime::currentMSecsSinceEpoch() + epochDelta) * 10000u;
}

// The in-memory form of one directory entry. It is held by shared_ptr so that a handle keeps its
// node after destroy drops it from the table, and then sees `deleted` set.
struct Node {
    uint32_t id = NoEntry;
    QString name;
    ElementType type = ElementType::Stream;
    QByteArray clsid = QByteArray(16, '\0');
    uint32_t stateBits = 0;
    FileTime creationTime = 0;
    FileTime modificationTime = 0;
    uint64_t size = 0;
    // Regular sectors, or mini units for a stream shorter than the cutoff.
    // Streams of a file opened for reading get theirs when first read.
    std::vector<uint32_t> chain;
    // True by default because new elements and empty streams have no stored chain to walk;
    // loadTree sets it false only for streams with data.
    bool chainLoaded = true;
    // The stored first sector or mini unit, used only by ensureChain to walk the chain.
    uint32_t startSector = 0xFFFFFFFE;
    Node* parent = nullptr;
    std::vector<Node*> children;  // in directory order
    // Set by destroy; checkAlive then makes every call through a handle fail with Reverted.
    bool deleted = false;
    // Set when a storage's children change; flush rebuilds that storage's tree before it writes
    // the directory.
    bool treeDirty = false;
    // Red-black tree fields, valid after a flush.
    uint32_t left = NoEntry;
    uint32_t right = NoEntry;
    uint32_t child = NoEntry;
    uint8_t color = Black;
};

bool CompoundFile::HasSignature(QByteArrayView head)
{
    // Input shorter than the eight signature bytes never matches.
    return head.size() >= qsizetype(sizeof Signature) && std::memcmp(head.data(), Signature, sizeof Signature) == 0;
}

bool CompoundFile::IsValidName(const QString& name)
{
    // Rejects empty names, names over MaxNameLength units, and names holding '/', '\\', ':', '!'
    // or a NUL unit.
    if (name.isEmpty() || name.size() > MaxNameLength)
        return false;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c == u'!' || c.unicode() == 0)
            return false;
    }
    return true;
}

int CompoundFile::CompareNames(const QString& a, const QString& b)
{
    // Order is by length first, then by upper-cased UTF-16 unit: "Z" sorts before "AB", and "ab"
    // equals "AB". Children are kept sorted by this order, and find depends on it.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t ca = a[i].toUpper().unicode();
        const char16_t cb = b[i].toUpper().unicode();
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return 0;
}

namespace {

bool nodeLess(const Node* a, const Node* b)
{
    // The sort and insert order for children; find's binary search depends on it.
    return CompoundFile::CompareNames(a->name, b->name) < 0;
}

}  // namespace

// The shared state of one open file. Every member function expects the
// caller to hold `mutex`.
class FileImpl {
public:
    ~FileImpl();

    // Taken by every Storage and Stream call before it touches any member below; the members keep
    // no lock of their own.
    std::mutex mutex;

    // Where the bytes are.
    int fd = -1;
    // The whole file when it was opened from bytes; such a file is read-only and never written
    // back.
    QByteArray memory;  // for files opened from memory
    bool inMemory = false;
    bool writable = false;
    bool temporary = false;
    QString fileName;
    // The file a Create writes into; while it is set the content is a replacement that has not yet
    // taken its target's place.
    std::unique_ptr<AtomicFile> aside;
    int targetLock = -1;  // keeps other writers off the file being replaced
    // Set when the replacement could not take the target's place: the bytes
    // now live in a file nobody will see, so every later commit or flush
    // must fail instead of writing there and reporting success.
    bool replaceFailed = false;

    // Geometry.
    uint32_t sectorShift = 9;
    uint32_t sectorSize = 512;
    uint16_t majorVersion = 3;
    uint16_t minorVersion = 0x3E;
    QByteArray headerClsid = QByteArray(16, '\0');

    // Allocation.
    std::vector<uint32_t> fat;
    std::vector<uint8_t> fatLoaded;  // per table sector
    std::vector<uint32_t> fatSectors;
    std::vector<uint32_t> difatSectors;
    // Sectors after the header that are allocated, in use or not; sector s starts at byte (s + 1)
    // * sectorSize.
    uint32_t sectorCount = 0;  // sectors in use after the header
    // An ordered set, so allocation reuses the lowest free sector first.
    std::set<uint32_t> freeSectors;
    std::vector<uint32_t> miniFat;
    std::vector<uint32_t> miniFatChain;
    // Mini units that the root's data covers; the mini table can have more entries than this.
    uint32_t miniCount = 0;
    std::set<uint32_t> freeMini;
    // Sectors and mini units that belong to a chain already walked.
    std::vector<uint8_t> used, usedMini;

    // Directory.
    std::vector<uint32_t> dirChain;
    // Indexed by directory entry id; null for an entry no element uses.
    std::vector<std::shared_ptr<Node>> nodes;
    std::set<uint32_t> freeIds;
    std::shared_ptr<Node> root;

    // What the next flush writes.
    DirtySet dirtyFat, dirtyMiniFat, dirtyDir;
    bool dirty = false;
    // Starts at 1 and goes up with each change; changeCount hands it out, so a caller can compare
    // two readings to tell whether anything changed.
    uint64_t changes = 1;

    uint32_t entriesPerSector() const { return sectorSize / 4; }
    uint32_t dirEntriesPerSector() const { return sectorSize / EntrySize; }
    // With 4096-byte sectors sector 0 starts at 4096 and sector 2 at 12288: the header takes the
    // whole first sector whatever the sector size.
    uint64_t sectorOffset(uint32_t s) const { return (uint64_t(s) + 1) << sectorShift; }

    // Raw I/O.
    void readRaw(uint64_t offset, void* buffer, uint64_t length) const;
    void writeRaw(uint64_t offset, const void* buffer, uint64_t length);

    // Loading: load() takes the steps that follow it in turn.
    void load();
    FileLayout readHeader();
    void loadFat(const FileLayout& layout);
    std::vector<unsigned char> readDirectorySectors(uint32_t firstDirSector);
    void loadMiniFat(uint32_t firstMiniFatSector);
    void loadRoot(const std::vector<unsigned char>& dir);
    void loadTree(const std::vector<unsigned char>& dir, uint64_t fileSize);
    void collectFreeSpace(const std::vector<unsigned char>& dir);  // for writing only
    std::shared_ptr<Node> nodeFromEntry(const unsigned char* e, uint32_t id) const;
    void initEmpty();
    uint32_t fatAt(uint32_t s);
    void loadFatSectors(size_t first, size_t last);
    std::vector<uint32_t> walk(uint32_t start);
    std::vector<uint32_t> walkMini(uint32_t start);
    void ensureChain(Node* n);

    // Stream data.
    bool isMini(const Node* n) const { return n->type == ElementType::Stream && n->size < MiniCutoff; }
    void mapRange(Node* n, uint64_t pos, uint64_t length, std::vector<Segment>& out);
    qint64 readData(Node* n, uint64_t pos, void* buffer, qint64 count);
    void writeData(Node* n, uint64_t pos, const void* buffer, uint64_t count);
    void writeZeros(Node* n, uint64_t from, uint64_t to);
    void resize(Node* n, uint64_t newSize, uint64_t zeroEnd);
    void growChain(Node* n, bool mini, size_t units);
    void shrinkChain(Node* n, bool mini, size_t units);
    void freeChain(Node* n);

    // Allocation.
    std::vector<uint32_t> allocSectors(size_t count);
    uint32_t newSectorAtEnd();
    void setFat(uint32_t s, uint32_t v);
    void setMiniFat(uint32_t m, uint32_t v);
    std::vector<uint32_t> allocMini(size_t count);
    uint32_t allocEntry();

    // Directory changes.
    void touch(const Node* n);
    void touchStorage(Node* storage);
    void changed() { dirty = true; ++changes; }
    Node* find(const Node* storage, const QString& name) const;
    void insertChild(Node* storage, Node* child);
    void removeChild(Node* child);
    std::shared_ptr<Node> createElement(Node* storage, const QString& name, ElementType type);
    void destroy(Node* n);
    int depthOf(const Node* n) const;

    // Writing the tables.
    void flush();
    void rebuildTree(Node* storage);
    void serializeEntry(const Node* n, unsigned char* out) const;
    void writeHeader();

    // Both the handle and the file must allow writing; a writable handle on a file opened for
    // reading is still refused.
    void requireWritable(bool handleWritable) const
    {
        if (!handleWritable || !writable)
            fail(StgResult::AccessDenied);
    }
};

namespace {

// A null handle fails with InvalidParameter; an element destroyed since the handle was made fails
// with Reverted.
void checkAlive(const Node* n)
{
    if (!n)
        fail(StgResult::InvalidParameter);
    if (n->deleted)
        fail(StgResult::Reverted);
}

}  // namespace

FileImpl::~FileImpl()
{
    // Only a file written in place is flushed on close: a temporary file is not written here, and
    // neither is a replacement that was never committed or whose replacement failed.
    if (writable && !temporary && !aside && !replaceFailed) {
        try {
            flush();
        } catch (const EOleSysError&) {
            // Nothing sensible can be done about a failure while closing.
        }
    }
    aside.reset();  // an uncommitted replacement is thrown away
    if (fd >= 0)
        ::close(fd);
    if (targetLock >= 0)
        ::close(targetLock);
}

// ---------------------------------------------------------------- raw I/O

void FileImpl::readRaw(uint64_t offset, void* buffer, uint64_t length) const
{
    auto* out = static_cast<char*>(buffer);
    // Bytes past the end of the memory image read as zeros, as they do past the end of a file on
    // disk.
    if (inMemory) {
        const uint64_t have = uint64_t(memory.size());
        const uint64_t n = offset < have ? std::min(length, have - offset) : 0;
        if (n)
            std::memcpy(out, memory.constData() + offset, n);
        std::memset(out + n, 0, length - n);
        return;
    }
    while (length > 0) {
        // pread may return less than asked; the loop carries on from where it stopped, and retries
        // after a signal interrupts it.
        const ssize_t n = ::pread(fd, out, length, off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(StgResult::ReadFault, fileName);
        }
        if (n == 0) {
            // Past the end of the file: sectors allocated but not yet
            // written, or a last sector that was stored short.
            std::memset(out, 0, length);
            return;
        }
        out += n;
        offset += uint64_t(n);
        length -= uint64_t(n);
    }
}

void FileImpl::writeRaw(uint64_t offset, const void* buffer, uint64_t length)
{
    const auto* in = static_cast<const char*>(buffer);
    while (length > 0) {
        const ssize_t n = ::pwrite(fd, in, length, off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // A full disk, a full quota or a file-size limit gives MediumFull; any other error
            // gives WriteFault.
            fail(errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? StgResult::MediumFull : StgResult::WriteFault,
                 fileName);
        }
        in += n;
        offset += uint64_t(n);
        length -= uint64_t(n);
    }
}

// ---------------------------------------------------------------- loading

uint32_t FileImpl::fatAt(uint32_t s)
{
    // Loads only the table sector holding entry s when it is first needed. With 512-byte sectors
    // (128 entries each), sector 300 is described by table sector 2.
    const size_t index = s / entriesPerSector();
    if (!fatLoaded[index])
        loadFatSectors(index, index + 1);
    return fat[s];
}

void FileImpl::loadFatSectors(size_t first, size_t last)
{
    // Adjacent table sectors are read in one go.
    const uint32_t eps = entriesPerSector();
    for (size_t i = first; i < last;) {
        if (fatLoaded[i]) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        // A run goes on while the next table sector is unloaded and lies right after the previous
        // one in the file. Table sectors at 10, 11, 12 and 40 are read in two reads: three
        // sectors, then one.
        while (j < last && !fatLoaded[j] && fatSectors[j] == fatSectors[j - 1] + 1)
            ++j;
        std::vector<unsigned char> run((j - i) * sectorSize);
        readRaw(sectorOffset(fatSectors[i]), run.data(), run.size());
        for (size_t k = 0; k < (j - i) * eps; ++k)
            fat[i * eps + k] = qFromLittleEndian<quint32>(run.data() + 4 * k);
        std::fill(fatLoaded.begin() + ptrdiff_t(i), fatLoaded.begin() + ptrdiff_t(j), 1);
        i = j;
    }
}

void FileImpl::ensureChain(Node* n)
{
    if (n->chainLoaded)
        return;
    if (n->size > 0) {
        if (isMini(n)) {
            n->chain = walkMini(n->startSector);
            // A chain too short for the size is corrupt; a longer one is accepted. A 100-byte
            // stream needs 2 mini units, a 5000-byte one 10 sectors of 512 bytes.
            if (uint64_t(n->chain.size()) * MiniUnit < n->size)
                corrupt();
        } else {
            n->chain = walk(n->startSector);
            if (uint64_t(n->chain.size()) * sectorSize < n->size)
                corrupt();
        }
    }
    n->chainLoaded = true;
}

std::vector<uint32_t> FileImpl::walk(uint32_t start)
{
    // Every sector belongs to at most one chain: a sector met twice is a
    // cycle or an overlap, and either way the file cannot be trusted.
    std::vector<uint32_t> chain;
    for (uint32_t s = start; s != EndOfChain;) {
        // Each sector must lie inside the file and belong to no chain already walked, so a loop or
        // a shared sector stops at once instead of running forever.
        if (s >= sectorCount || used[s])
            corrupt();
        used[s] = 1;
        chain.push_back(s);
        s = fatAt(s);
    }
    return chain;
}

std::vector<uint32_t> FileImpl::walkMini(uint32_t start)
{
    std::vector<uint32_t> chain;
    for (uint32_t m = start; m != EndOfChain;) {
        // The mini table can be shorter than the mini stream, so both bounds are checked before
        // miniFat is read.
        if (m >= miniCount || m >= miniFat.size() || usedMini[m])
            corrupt();
        usedMini[m] = 1;
        chain.push_back(m);
        m = miniFat[m];
    }
    return chain;
}

void FileImpl::load()
{
    const FileLayout layout = readHeader();
    loadFat(layout);
    // The directory is walked before the mini table, which marks its sectors used first; a mini
    // table chain that overlaps it is then found corrupt.
    const std::vector<unsigned char> dir = readDirectorySectors(layout.firstDirSector);
    // The mini tables come before the rest of the tree: a file opened for
    // writing walks the chain of every stream as its entry is met, and the
    // chains of short streams run through the mini allocation table and the
    // mini stream.
    loadMiniFat(layout.firstMiniFatSector);
    loadRoot(dir);
    loadTree(dir, layout.fileSize);
    // Only a writable file needs the free lists, because reading never allocates.
    if (writable)
        collectFreeSpace(dir);
}

// Reads the header and checks that this is a file we can read; sets the
// geometry.
FileLayout FileImpl::readHeader()
{
    FileLayout layout;
    if (inMemory) {
        layout.fileSize = uint64_t(memory.size());
    } else {
        struct stat st {};
        // A directory or device passed as the file fails with InvalidHeader before any byte is
        // read.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
            fail(StgResult::InvalidHeader, fileName);
        layout.fileSize = uint64_t(st.st_size);
    }
    unsigned char h[HeaderSize];
    if (layout.fileSize < sizeof h)
        fail(StgResult::InvalidHeader, fileName);
    readRaw(0, h, sizeof h);
    if (!CompoundFile::HasSignature(QByteArrayView(h + HeaderField::Signature, sizeof Signature)) ||
        qFromLittleEndian<quint16>(h + HeaderField::ByteOrder) != ByteOrderMark)
        fail(StgResult::InvalidHeader, fileName);
    headerClsid = QByteArray(reinterpret_cast<const char*>(h + HeaderField::Clsid), ClsidSize);
    minorVersion = qFromLittleEndian<quint16>(h + HeaderField::MinorVersion);
    majorVersion = qFromLittleEndian<quint16>(h + HeaderField::MajorVersion);
    sectorShift = qFromLittleEndian<quint16>(h + HeaderField::SectorShift);
    // Only two geometries are accepted: major version 3 with 512-byte sectors and major version 4
    // with 4096-byte sectors.
    if (!((majorVersion == 3 && sectorShift == 9) || (majorVersion == 4 && sectorShift == 12)))
        fail(StgResult::InvalidHeader, fileName);
    if (qFromLittleEndian<quint16>(h + HeaderField::MiniSectorShift) != MiniUnitShift ||
        qFromLittleEndian<quint32>(h + HeaderField::MiniStreamCutoff) != MiniCutoff)
        fail(StgResult::InvalidHeader, fileName);
    sectorSize = 1u << sectorShift;
    // A version-4 file must be at least one 4096-byte sector long, since the header takes that
    // whole sector.
    if (layout.fileSize < sectorSize)
        fail(StgResult::InvalidHeader, fileName);

    layout.fatSectorCount = qFromLittleEndian<quint32>(h + HeaderField::FatSectorCount);
    layout.firstDirSector = qFromLittleEndian<quint32>(h + HeaderField::FirstDirSector);
    layout.firstMiniFatSector = qFromLittleEndian<quint32>(h + HeaderField::FirstMiniFatSector);
    layout.firstDifatSector = qFromLittleEndian<quint32>(h + HeaderField::FirstDifatSector);
    layout.difatSectorCount = qFromLittleEndian<quint32>(h + HeaderField::DifatSectorCount);
    for (size_t i = 0; i < layout.headerDifat.size(); ++i)
        layout.headerDifat[i] = qFromLittleEndian<quint32>(h + HeaderField::Difat + 4 * i);

    // Sectors after the header, with a short last one rounded up: with 512-byte sectors a
    // 1500-byte file has (988 + 511) / 512 = 2 sectors.
    const uint64_t fileSectors = (layout.fileSize - sectorSize + sectorSize - 1) / sectorSize;
    if (fileSectors > MaxRegularSector)
        fail(StgResult::DocFileTooLarge, fileName);
    layout.fileSectors = uint32_t(fileSectors);
    // Every count is checked against the sectors the file really has before
    // anything is allocated by it.
    if (layout.fatSectorCount == 0 || layout.fatSectorCount > layout.fileSectors ||
        layout.difatSectorCount > layout.fileSectors)
        corrupt();
    return layout;
}

// The list of allocation-table sectors, and the table itself.
void FileImpl::loadFat(const FileLayout& layout)
{
    const uint32_t numFat = layout.fatSectorCount;
    const uint32_t eps = entriesPerSector();
    used.assign(layout.fileSectors, 0);

    // The list of allocation-table sectors: 109 in the header, the rest in a
    // chain of list sectors.
    fatSectors.reserve(numFat);
    // The header lists at most 109 table sectors; the count from the header limits how many of
    // them are taken.
    for (int i = 0; i < HeaderDifatCount && fatSectors.size() < numFat; ++i)
        fatSectors.push_back(layout.headerDifat[size_t(i)]);
    std::vector<unsigned char> buf(sectorSize);
    uint32_t next = layout.firstDifatSector;
    // Each list sector holds eps - 1 table sector numbers and, in its last slot, the number of the
    // next list sector; the chain is bounded and checked for sectors met twice.
    for (uint32_t d = 0; d < layout.difatSectorCount && fatSectors.size() < numFat; ++d) {
        if (next >= layout.fileSectors || used[next])
            corrupt();
        used[next] = 1;
        difatSectors.push_back(next);
        readRaw(sectorOffset(next), buf.data(), sectorSize);
        for (uint32_t i = 0; i + 1 < eps && fatSectors.size() < numFat; ++i)
            fatSectors.push_back(qFromLittleEndian<quint32>(buf.data() + 4 * i));
        next = qFromLittleEndian<quint32>(buf.data() + 4 * (eps - 1));
    }
    if (fatSectors.size() != numFat)
        corrupt();
    // Each table sector must lie inside the file and be claimed only once, by neither a list
    // sector nor another table entry.
    for (uint32_t s : fatSectors) {
        if (s >= layout.fileSectors || used[s])
            corrupt();
        used[s] = 1;
    }

    // The allocation table: all of it for writing, otherwise each sector
    // when a chain first needs it, so that opening a large file to read a
    // few streams stays cheap.
    fat.assign(size_t(numFat) * eps, FreeSector);
    // One flag per table sector: for a file opened for reading, fatAt fills the table in as chains
    // need it.
    fatLoaded.assign(numFat, 0);
    if (writable)
        loadFatSectors(0, numFat);
    // Sectors the table cannot describe are left out, and a table larger than the file is cut down
    // to the file's sectors: one 512-byte table sector (128 entries) over a 200-sector file gives
    // 128.
    sectorCount = uint32_t(std::min<uint64_t>(layout.fileSectors, fat.size()));
}

// The directory's chain and the bytes of all its entries.
std::vector<unsigned char> FileImpl::readDirectorySectors(uint32_t firstDirSector)
{
    // Walking the directory chain marks its sectors used, so no stream chain may reuse them.
    dirChain = walk(firstDirSector);
    // A directory start of EndOfChain gives an empty chain and so no root entry; the file is
    // corrupt.
    if (dirChain.empty())
        corrupt();
    std::vector<unsigned char> dir(dirChain.size() * sectorSize);
    for (size_t i = 0; i < dirChain.size(); ++i)
        readRaw(sectorOffset(dirChain[i]), dir.data() + i * sectorSize, sectorSize);
    return dir;
}

// The mini allocation table, read whole: it is small.
void FileImpl::loadMiniFat(uint32_t firstMiniFatSector)
{
    const uint32_t eps = entriesPerSector();
    // EndOfChain as the first mini table sector means a file with no short streams: the mini table
    // stays empty.
    if (firstMiniFatSector != EndOfChain)
        miniFatChain = walk(firstMiniFatSector);
    miniFat.resize(miniFatChain.size() * eps);
    std::vector<unsigned char> buf(sectorSize);
    for (size_t i = 0; i < miniFatChain.size(); ++i) {
        readRaw(sectorOffset(miniFatChain[i]), buf.data(), sectorSize);
        for (uint32_t k = 0; k < eps; ++k)
            miniFat[i * eps + k] = qFromLittleEndian<quint32>(buf.data() + 4 * k);
    }
}

// The root entry and the mini stream it carries as its data.
void FileImpl::loadRoot(const std::vector<unsigned char>& dir)
{
    const unsigned char* e = entryAt(dir, 0);
    // Entry 0 must be the root; any other type there makes the file corrupt.
    if (e[DirEntryField::Type] != uint8_t(ElementType::Root))
        corrupt();
    // One slot for every entry the directory sectors can hold, used or not.
    nodes.assign(dirChain.size() * dirEntriesPerSector(), nullptr);
    root = nodeFromEntry(e, 0);
    root->type = ElementType::Root;
    nodes[0] = root;
    // The root's chain holds the mini stream, whose size must fit in the sectors of that chain.
    root->chain = walk(qFromLittleEndian<quint32>(e + DirEntryField::StartSector));
    if (root->size > uint64_t(root->chain.size()) * sectorSize)
        corrupt();
    // A 1000-byte mini stream gives (1000 + 63) / 64 = 16 mini units.
    miniCount = uint32_t((root->size + MiniUnit - 1) / MiniUnit);
    usedMini.assign(miniCount, 0);
}

// Every element below the root: the tree of every storage, walked without
// recursion; an entry reached twice means a cycle.
void FileImpl::loadTree(const std::vector<unsigned char>& dir, uint64_t fileSize)
{
    const size_t entryCount = dirChain.size() * dirEntriesPerSector();
    std::vector<uint8_t> seen(entryCount, 0);
    seen[0] = 1;
    struct Pending {
        uint32_t id;
        Node* parent;
        int depth;
    };
    // Traversal starts at the root's tree. Depth counts storage nesting: left and right siblings
    // keep their parent's depth, and only a storage's child goes one level deeper.
    std::vector<Pending> stack{{qFromLittleEndian<quint32>(entryAt(dir, 0) + DirEntryField::Child), root.get(), 1}};
    std::vector<Node*> storages{root.get()};
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        if (p.id == NoEntry)
            continue;
        // An id outside the directory, an entry reached twice, or nesting deeper than MaxDepth
        // makes the file corrupt, which also ends any cycle in the links.
        if (p.id >= entryCount || seen[p.id] || p.depth > CompoundFile::MaxDepth)
            corrupt();
        seen[p.id] = 1;
        const unsigned char* e = entryAt(dir, p.id);
        const uint8_t type = e[DirEntryField::Type];
        if (type != uint8_t(ElementType::Storage) && type != uint8_t(ElementType::Stream))
            corrupt();
        auto n = nodeFromEntry(e, p.id);
        n->type = ElementType(type);
        n->parent = p.parent;
        p.parent->children.push_back(n.get());
        nodes[p.id] = n;
        stack.push_back({qFromLittleEndian<quint32>(e + DirEntryField::Left), p.parent, p.depth});
        stack.push_back({qFromLittleEndian<quint32>(e + DirEntryField::Right), p.parent, p.depth});
        if (n->type == ElementType::Storage) {
            // A storage's stored size is ignored; storages own no sectors.
            n->size = 0;
            stack.push_back({qFromLittleEndian<quint32>(e + DirEntryField::Child), n.get(), p.depth + 1});
            storages.push_back(n.get());
        } else if (n->size > 0) {
            // A stream claiming more bytes than the whole file is rejected before its chain is
            // walked.
            if (n->size > fileSize)
                corrupt();
            n->startSector = qFromLittleEndian<quint32>(e + DirEntryField::StartSector);
            // A file opened for reading walks this chain on first access. A writable file walks it
            // now so that every sector in use is marked before collectFreeSpace.
            n->chainLoaded = false;
            if (writable)
                ensureChain(n.get());
        }
    }
    // Children are sorted for find's binary search; two names that are equal regardless of case
    // make the file corrupt.
    for (Node* s : storages) {
        std::sort(s->children.begin(), s->children.end(), nodeLess);
        for (size_t i = 1; i < s->children.size(); ++i) {
            if (CompoundFile::CompareNames(s->children[i - 1]->name, s->children[i]->name) == 0)
                corrupt();
        }
    }
}

// What a file opened for writing may reuse: sectors, mini units and entries
// that no chain or element holds.
void FileImpl::collectFreeSpace(const std::vector<unsigned char>& dir)
{
    const uint32_t epd = dirEntriesPerSector();
    const size_t entryCount = dirChain.size() * epd;
    // A sector counts as free only when the table marks it free and no walked chain holds it; a
    // sector marked in use but reached by no chain stays allocated.
    for (uint32_t s = 0; s < sectorCount; ++s) {
        if (fat[s] == FreeSector && !used[s])
            freeSectors.insert(s);
    }
    for (uint32_t m = 0; m < miniCount && m < miniFat.size(); ++m) {
        if (miniFat[m] == FreeSector && !usedMini[m])
            freeMini.insert(m);
    }
    // Slots holding no node, whether empty in the file or not reachable from the tree, become free
    // ids for new elements.
    for (uint32_t id = 0; id < entryCount; ++id) {
        if (!nodes[id])
            freeIds.insert(id);
    }
    // Entries that were in the file but not in the tree are written as
    // empty ones at the next flush.
    for (uint32_t id = 0; id < entryCount; ++id) {
        if (!nodes[id] && entryAt(dir, id)[DirEntryField::Type] != 0)
            dirtyDir.insert(id / epd);
    }
}

// A node with the fields of a directory entry; its type and parent are the
// caller's to set.
std::shared_ptr<Node> FileImpl::nodeFromEntry(const unsigned char* e, uint32_t id) const
{
    auto n = std::make_shared<Node>();
    n->id = id;
    const uint16_t nameBytes = qFromLittleEndian<quint16>(e + DirEntryField::NameLength);
    // The name length counts bytes including the terminating zero: it must be even and between 2
    // and 64. A value of 12 allows up to 5 name units.
    if (nameBytes < 2 || nameBytes > 64 || nameBytes % 2)
        corrupt();
    QString name;
    for (int i = 0; i < nameBytes / 2 - 1; ++i) {
        const char16_t c = qFromLittleEndian<quint16>(e + DirEntryField::Name + 2 * size_t(i));
        // A zero unit ends the name early, even when the stored length is longer.
        if (!c)
            break;
        name.append(QChar(c));
    }
    n->name = name;
    n->clsid = QByteArray(reinterpret_cast<const char*>(e + DirEntryField::Clsid), ClsidSize);
    n->stateBits = qFromLittleEndian<quint32>(e + DirEntryField::StateBits);
    n->creationTime = qFromLittleEndian<quint64>(e + DirEntryField::CreationTime);
    n->modificationTime = qFromLittleEndian<quint64>(e + DirEntryField::ModificationTime);
    // Version-3 files keep a 32-bit size and ignore the upper half of the field.
    n->size = majorVersion == 3 ? qFromLittleEndian<quint32>(e + DirEntryField::Size)
                                : qFromLittleEndian<quint64>(e + DirEntryField::Size);
    // The tree links as stored: an entry rewritten because a neighbour in
    // its directory sector changed must keep them, or the elements below
    // and beside it would be cut off.
    n->left = qFromLittleEndian<quint32>(e + DirEntryField::Left);
    n->right = qFromLittleEndian<quint32>(e + DirEntryField::Right);
    n->child = qFromLittleEndian<quint32>(e + DirEntryField::Child);
    // Any colour byte other than Red is read as Black.
    n->color = e[DirEntryField::Color] == Red ? Red : Black;
    return n;
}

void FileImpl::initEmpty()
{
    sectorShift = 9;
    sectorSize = 512;
    majorVersion = 3;
    minorVersion = 0x3E;
    root = std::make_shared<Node>();
    root->id = 0;
    root->name = QStringLiteral("Root Entry");
    root->type = ElementType::Root;
    nodes.clear();
    // The first directory sector; the id 0 goes to the root.
    const uint32_t s = newSectorAtEnd();
    // On an empty file the directory takes sector 0, and newSectorAtEnd adds sector 1 as the first
    // table sector to cover it, marked with FatSector.
    dirChain.push_back(s);
    setFat(s, EndOfChain);
    nodes.assign(dirEntriesPerSector(), nullptr);
    nodes[0] = root;
    for (uint32_t id = 1; id < dirEntriesPerSector(); ++id)
        freeIds.insert(id);
    // Marking the first directory sector and setting dirty makes the first flush write the root
    // entry and the header.
    dirtyDir.insert(0);
    root->treeDirty = true;
    dirty = true;
}

// ---------------------------------------------------------------- allocation

void FileImpl::setFat(uint32_t s, uint32_t v)
{
    fat[s] = v;
    // Entry s lies in table sector s / entriesPerSector; that sector is written at the next flush.
    dirtyFat.insert(s / entriesPerSector());
}

void FileImpl::setMiniFat(uint32_t m, uint32_t v)
{
    miniFat[m] = v;
    dirtyMiniFat.insert(m / entriesPerSector());
}

uint32_t FileImpl::newSectorAtEnd()
{
    // The margin leaves room for the table and list sectors the loop below may add while the new
    // sector is covered.
    if (sectorCount >= MaxRegularSector - 2 * entriesPerSector())
        fail(StgResult::DocFileTooLarge, fileName);
    const uint32_t s = sectorCount++;
    // The tables must cover every sector, including their own.
    const uint32_t eps = entriesPerSector();
    std::vector<std::pair<uint32_t, uint32_t>> marks;
    for (;;) {
        // The table grows a sector at a time until it covers sectorCount, including the table
        // sectors just added. Once there are more than 109 + (eps - 1) per list sector table
        // sectors, a list sector is added as well: with 512-byte sectors the 110th table sector
        // brings the first one.
        if (fat.size() < sectorCount) {
            const uint32_t f = sectorCount++;
            fatSectors.push_back(f);
            fat.resize(fat.size() + eps, FreeSector);
            dirtyFat.insert(uint32_t(fatSectors.size() - 1));
            marks.emplace_back(f, FatSector);
            continue;
        }
        if (fatSectors.size() > HeaderDifatCount + difatSectors.size() * (eps - 1)) {
            const uint32_t d = sectorCount++;
            difatSectors.push_back(d);
            marks.emplace_back(d, DifatSector);
            continue;
        }
        break;
    }
    // The markers are set only after the loop, when the table is large enough to hold entries for
    // the new sectors.
    for (const auto& [sector, value] : marks)
        setFat(sector, value);
    return s;
}

std::vector<uint32_t> FileImpl::allocSectors(size_t count)
{
    std::vector<uint32_t> out;
    out.reserve(count);
    // Free sectors are reused lowest first; only when none is left does the file grow at its end.
    while (out.size() < count && !freeSectors.empty()) {
        out.push_back(*freeSectors.begin());
        freeSectors.erase(freeSectors.begin());
    }
    while (out.size() < count)
        out.push_back(newSectorAtEnd());
    return out;
}

std::vector<uint32_t> FileImpl::allocMini(size_t count)
{
    std::vector<uint32_t> out;
    out.reserve(count);
    while (out.size() < count && !freeMini.empty()) {
        out.push_back(*freeMini.begin());
        freeMini.erase(freeMini.begin());
    }
    const uint32_t eps = entriesPerSector();
    while (out.size() < count) {
        // Each new unit grows the root's data: the 9th unit makes it 576 bytes, which needs 2
        // sectors of 512 bytes.
        const uint32_t m = miniCount++;
        // The mini stream is the root's data in regular sectors.
        const uint64_t rootBytes = uint64_t(miniCount) * MiniUnit;
        const size_t rootUnits = size_t((rootBytes + sectorSize - 1) / sectorSize);
        if (root->chain.size() < rootUnits)
            growChain(root.get(), false, rootUnits - root->chain.size());
        root->size = rootBytes;
        touch(root.get());
        // The mini table grows by whole sectors, each linked behind the previous one, until it has
        // an entry for unit m.
        while (miniFat.size() <= m) {
            const uint32_t s = allocSectors(1).front();
            if (!miniFatChain.empty())
                setFat(miniFatChain.back(), s);
            setFat(s, EndOfChain);
            miniFatChain.push_back(s);
            miniFat.resize(miniFat.size() + eps, FreeSector);
            dirtyMiniFat.insert(uint32_t(miniFatChain.size() - 1));
        }
        out.push_back(m);
    }
    return out;
}

uint32_t FileImpl::allocEntry()
{
    // With no free id, a new directory sector is linked onto the directory chain, its ids become
    // free, and the sector is marked so its empty entries are written.
    if (freeIds.empty()) {
        const uint32_t s = allocSectors(1).front();
        setFat(dirChain.back(), s);
        setFat(s, EndOfChain);
        dirChain.push_back(s);
        const uint32_t first = uint32_t(nodes.size());
        nodes.resize(nodes.size() + dirEntriesPerSector());
        for (uint32_t id = first; id < nodes.size(); ++id)
            freeIds.insert(id);
        dirtyDir.insert(uint32_t(dirChain.size() - 1));
    }
    const uint32_t id = *freeIds.begin();
    freeIds.erase(freeIds.begin());
    return id;
}

void FileImpl::growChain(Node* n, bool mini, size_t units)
{
    // New units are allocated first and then linked behind the current tail: a chain [4, 5] grown
    // by 2 with sectors 9 and 10 becomes 4 → 5 → 9 → 10 → end.
    const std::vector<uint32_t> added = mini ? allocMini(units) : allocSectors(units);
    auto link = [&](uint32_t from, uint32_t to) { mini ? setMiniFat(from, to) : setFat(from, to); };
    if (!n->chain.empty())
        link(n->chain.back(), added.front());
    for (size_t i = 0; i + 1 < added.size(); ++i)
        link(added[i], added[i + 1]);
    link(added.back(), EndOfChain);
    n->chain.insert(n->chain.end(), added.begin(), added.end());
}

void FileImpl::shrinkChain(Node* n, bool mini, size_t units)
{
    // Units past the kept count are freed and put back on the free lists; the new last unit gets
    // EndOfChain. A count of 0 frees the whole chain.
    for (size_t i = units; i < n->chain.size(); ++i) {
        const uint32_t u = n->chain[i];
        if (mini) {
            setMiniFat(u, FreeSector);
            freeMini.insert(u);
        } else {
            setFat(u, FreeSector);
            freeSectors.insert(u);
        }
    }
    n->chain.resize(units);
    if (units > 0)
        mini ? setMiniFat(n->chain.back(), EndOfChain) : setFat(n->chain.back(), EndOfChain);
}

void FileImpl::freeChain(Node* n)
{
    // isMini reads the current size, so callers must free a chain before they change the size, as
    // resize does.
    shrinkChain(n, isMini(n), 0);
}

// ---------------------------------------------------------------- stream data

void FileImpl::mapRange(Node* n, uint64_t pos, uint64_t length, std::vector<Segment>& out)
{
    ensureChain(n);
    const bool mini = isMini(n);
    const uint64_t unit = mini ? MiniUnit : sectorSize;
    while (length > 0) {
        // Example with 512-byte sectors: pos 700 and length 400 give a 324-byte piece at offset
        // 188 in chain entry 1, then 76 bytes from the start of entry 2.
        const uint64_t index = pos / unit;
        const uint64_t within = pos % unit;
        const uint64_t len = std::min(unit - within, length);
        uint64_t offset;
        if (!mini) {
            offset = sectorOffset(n->chain[index]) + within;
        } else {
            // A mini unit m is byte m * 64 of the root's data, found in the sector of the root
            // chain that holds that byte.
            const uint64_t rootPos = uint64_t(n->chain[index]) * MiniUnit + within;
            offset = sectorOffset(root->chain[rootPos / sectorSize]) + rootPos % sectorSize;
        }
        // Pieces that meet in the file are merged, so a run of neighbouring sectors costs one
        // system call.
        if (!out.empty() && out.back().offset + out.back().length == offset)
            out.back().length += len;
        else
            out.push_back({offset, len});
        pos += len;
        length -= len;
    }
}

qint64 FileImpl::readData(Node* n, uint64_t pos, void* buffer, qint64 count)
{
    // A read at or past the end returns 0; otherwise the count is cut to the bytes left.
    if (count <= 0 || pos >= n->size)
        return 0;
    const uint64_t length = std::min<uint64_t>(uint64_t(count), n->size - pos);
    std::vector<Segment> segments;
    mapRange(n, pos, length, segments);
    auto* out = static_cast<char*>(buffer);
    for (const Segment& s : segments) {
        readRaw(s.offset, out, s.length);
        out += s.length;
    }
    return qint64(length);
}

void FileImpl::writeData(Node* n, uint64_t pos, const void* buffer, uint64_t count)
{
    if (count == 0)
        return;
    // A position and count whose sum wraps around 64 bits are refused before anything is
    // allocated.
    if (pos + count < pos)
        fail(StgResult::InvalidParameter, n->name);
    // Growing for a write zero-fills only from the old end up to pos; the bytes from pos on are
    // written right after.
    if (pos + count > n->size)
        resize(n, pos + count, pos);
    std::vector<Segment> segments;
    mapRange(n, pos, count, segments);
    const auto* in = static_cast<const char*>(buffer);
    for (const Segment& s : segments) {
        writeRaw(s.offset, in, s.length);
        in += s.length;
    }
}

void FileImpl::writeZeros(Node* n, uint64_t from, uint64_t to)
{
    // Zeros are written from one shared 64 KiB block, at most one block per pass.
    static const std::vector<char> zeros(64 * 1024, 0);
    while (from < to) {
        const uint64_t len = std::min<uint64_t>(to - from, zeros.size());
        std::vector<Segment> segments;
        mapRange(n, from, len, segments);
        for (const Segment& s : segments)
            writeRaw(s.offset, zeros.data(), s.length);
        from += len;
    }
}

void FileImpl::resize(Node* n, uint64_t newSize, uint64_t zeroEnd)
{
    const uint64_t oldSize = n->size;
    if (newSize == oldSize)
        return;
    // Version-3 files hold sizes up to 32 bits; any size whose sector count reaches
    // MaxRegularSector is refused in both versions.
    if ((majorVersion == 3 && newSize > 0xFFFFFFFFu) || (newSize >> sectorShift) >= MaxRegularSector)
        fail(StgResult::DocFileTooLarge, n->name);
    const bool oldMini = isMini(n);
    const bool newMini = newSize < MiniCutoff;
    zeroEnd = std::min(zeroEnd, newSize);
    // Example of crossing the cutoff: a 4000-byte stream grown to 5000 bytes frees its 63 mini
    // units, takes 10 regular sectors of 512 bytes, copies the 4000 bytes and then zero-fills up
    // to zeroEnd.
    if (oldMini != newMini) {
        // Crossing the cutoff moves the data between the mini stream and
        // regular sectors; it is never more than the cutoff.
        const uint64_t keep = std::min(oldSize, newSize);
        // At most the cutoff, 4096 bytes, is buffered, since one of the two sizes is always below
        // it.
        std::vector<char> data(keep);
        // The data is read before freeChain and before the size changes, because both isMini and
        // the chain still describe the old layout.
        readData(n, 0, data.data(), qint64(keep));
        freeChain(n);
        // The size is set before growChain and mapRange so that isMini chooses the new kind of
        // unit.
        n->size = newSize;
        const uint64_t unit = newMini ? MiniUnit : sectorSize;
        const size_t units = size_t((newSize + unit - 1) / unit);
        if (units)
            growChain(n, newMini, units);
        std::vector<Segment> segments;
        mapRange(n, 0, keep, segments);
        const char* in = data.data();
        for (const Segment& s : segments) {
            writeRaw(s.offset, in, s.length);
            in += s.length;
        }
        if (zeroEnd > keep)
            writeZeros(n, keep, zeroEnd);
    } else {
        const uint64_t unit = newMini ? MiniUnit : sectorSize;
        const size_t units = size_t((newSize + unit - 1) / unit);
        // Within one kind only whole units are added or freed: a 1000-byte stream grown to 1100
        // bytes keeps its 2 sectors of 512 bytes.
        if (units > n->chain.size())
            growChain(n, newMini, units - n->chain.size());
        else if (units < n->chain.size())
            shrinkChain(n, newMini, units);
        n->size = newSize;
        // Bytes past the old end may hold data of an earlier, longer life of
        // the stream or of another stream: a grown stream reads as zeros.
        if (zeroEnd > oldSize)
            writeZeros(n, oldSize, zeroEnd);
    }
    touch(n);
}

// ---------------------------------------------------------------- directory

void FileImpl::touch(const Node* n)
{
    // Marks the directory sector holding the entry and counts a change; the entry itself is
    // written at the next flush.
    dirtyDir.insert(n->id / dirEntriesPerSector());
    changed();
}

void FileImpl::touchStorage(Node* storage)
{
    // A storage gets a new modification time; the root's entry is left as it is and only a change
    // is counted.
    if (storage->type == ElementType::Storage) {
        storage->modificationTime = FileTimeNow();
        touch(storage);
    } else {
        changed();
    }
}

Node* FileImpl::find(const Node* storage, const QString& name) const
{
    const auto& c = storage->children;
    // A binary search by CompareNames, so a lookup ignores case: "data" finds an element named
    // "DATA".
    auto it = std::lower_bound(c.begin(), c.end(), name,
                               [](const Node* a, const QString& b) { return CompoundFile::CompareNames(a->name, b) < 0; });
    if (it != c.end() && CompoundFile::CompareNames((*it)->name, name) == 0)
        return *it;
    return nullptr;
}

void FileImpl::insertChild(Node* storage, Node* child)
{
    auto& c = storage->children;
    // upper_bound keeps the children sorted; the duplicate checks before every insert keep names
    // unique.
    c.insert(std::upper_bound(c.begin(), c.end(), child, nodeLess), child);
    child->parent = storage;
    storage->treeDirty = true;
    touchStorage(storage);
}

void FileImpl::removeChild(Node* child)
{
    Node* storage = child->parent;
    auto& c = storage->children;
    c.erase(std::find(c.begin(), c.end(), child));
    child->parent = nullptr;
    storage->treeDirty = true;
    touchStorage(storage);
}

int FileImpl::depthOf(const Node* n) const
{
    int depth = 0;
    for (; n->parent; n = n->parent)
        ++depth;
    return depth;
}

std::shared_ptr<Node> FileImpl::createElement(Node* storage, const QString& name, ElementType type)
{
    if (!CompoundFile::IsValidName(name))
        fail(StgResult::InvalidName, name);
    // A new storage one level past MaxDepth is refused with InvalidFunction.
    if (type == ElementType::Storage && depthOf(storage) + 1 > CompoundFile::MaxDepth)
        fail(StgResult::InvalidFunction, name);
    // An element of the same name, of either kind and compared regardless of case, is destroyed
    // and replaced.
    if (Node* existing = find(storage, name))
        destroy(existing);
    auto n = std::make_shared<Node>();
    // The id comes before the node goes into nodes, since allocEntry may first grow nodes by a
    // directory sector.
    n->id = allocEntry();
    n->name = name;
    n->type = type;
    if (type == ElementType::Storage)
        n->creationTime = n->modificationTime = FileTimeNow();
    nodes[n->id] = n;
    insertChild(storage, n.get());
    touch(n.get());
    return n;
}

void FileImpl::destroy(Node* top)
{
    // Detached from its parent first, then the whole subtree is freed without recursion, however
    // deep it is.
    removeChild(top);
    std::vector<Node*> pending{top};
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        // Only streams own chains; storages under the element are walked for their own children.
        if (n->type == ElementType::Stream)
            freeChain(n);
        for (Node* c : n->children)
            pending.push_back(c);
        n->children.clear();
        n->deleted = true;
        dirtyDir.insert(n->id / dirEntriesPerSector());
        freeIds.insert(n->id);
        nodes[n->id].reset();  // handles may keep the node object alive
    }
    changed();
}

// ---------------------------------------------------------------- flushing

void FileImpl::rebuildTree(Node* storage)
{
    // A balanced tree built from the sorted children: every level full but
    // the last, whose nodes are red. All paths then carry the same number of
    // black nodes and no red node has a red child.
    const auto& c = storage->children;
    const size_t n = c.size();
    int fullLevels = 0;
    // Example with 6 children: 1 <= 6 and 3 <= 6 but 7 > 6, so 2 full levels; the 3 nodes at
    // depths 0 and 1 are black and the 3 at depth 2 are red.
    while ((size_t(2) << fullLevels) - 1 <= n)
        ++fullLevels;
    struct Builder {
        const std::vector<Node*>& c;
        int fullLevels;
        FileImpl* file;
        uint32_t build(ptrdiff_t lo, ptrdiff_t hi, int depth)
        {
            if (lo > hi)
                return NoEntry;
            // The middle of each sorted range becomes its subtree's root, which keeps the tree's
            // depths at most one apart.
            const ptrdiff_t mid = lo + (hi - lo) / 2;
            Node* node = c[size_t(mid)];
            node->left = build(lo, mid - 1, depth + 1);
            node->right = build(mid + 1, hi, depth + 1);
            node->color = depth >= fullLevels ? Red : Black;
            file->dirtyDir.insert(node->id / file->dirEntriesPerSector());
            return node->id;
        }
    } builder{c, fullLevels, this};
    // NoEntry for a storage with no children, since build returns NoEntry for an empty range.
    storage->child = builder.build(0, ptrdiff_t(n) - 1, 0);
    storage->treeDirty = false;
    dirtyDir.insert(storage->id / dirEntriesPerSector());
}

void FileImpl::serializeEntry(const Node* n, unsigned char* e) const
{
    // A null node writes an unused entry: all zero, with the three links set to NoEntry.
    std::memset(e, 0, EntrySize);
    qToLittleEndian<quint32>(NoEntry, e + DirEntryField::Left);
    qToLittleEndian<quint32>(NoEntry, e + DirEntryField::Right);
    qToLittleEndian<quint32>(NoEntry, e + DirEntryField::Child);
    if (!n)
        return;
    // At most 31 units are written, and the length counts the terminating zero: a 5-unit name is
    // stored with length 12.
    const int len = int(std::min<qsizetype>(n->name.size(), 31));
    for (int i = 0; i < len; ++i)
        qToLittleEndian<quint16>(n->name[i].unicode(), e + DirEntryField::Name + 2 * size_t(i));
    qToLittleEndian<quint16>(uint16_t((len + 1) * 2), e + DirEntryField::NameLength);
    e[DirEntryField::Type] = uint8_t(n->type);
    // The root's entry is always written black.
    e[DirEntryField::Color] = n->type == ElementType::Root ? Black : n->color;
    qToLittleEndian<quint32>(n->left, e + DirEntryField::Left);
    qToLittleEndian<quint32>(n->right, e + DirEntryField::Right);
    // A stream's child link is always written as NoEntry.
    qToLittleEndian<quint32>(n->type == ElementType::Stream ? NoEntry : n->child, e + DirEntryField::Child);
    std::memcpy(e + DirEntryField::Clsid, n->clsid.constData(), ClsidSize);
    qToLittleEndian<quint32>(n->stateBits, e + DirEntryField::StateBits);
    if (n->type == ElementType::Storage) {
        qToLittleEndian<quint64>(n->creationTime, e + DirEntryField::CreationTime);
        qToLittleEndian<quint64>(n->modificationTime, e + DirEntryField::ModificationTime);
    } else if (n->type == ElementType::Root) {
        qToLittleEndian<quint64>(0, e + DirEntryField::CreationTime);
        qToLittleEndian<quint64>(n->modificationTime, e + DirEntryField::ModificationTime);
    }
    if (n->type == ElementType::Storage)
        return;  // a storage owns no sectors: its start and size stay zero
    // An empty stream records EndOfChain even when a chain is still attached to it.
    const bool ownsNoSectors = n->chain.empty() || (n->type == ElementType::Stream && n->size == 0);
    qToLittleEndian<quint32>(ownsNoSectors ? EndOfChain : n->chain.front(), e + DirEntryField::StartSector);
    if (majorVersion == 3)
        qToLittleEndian<quint32>(uint32_t(n->size), e + DirEntryField::Size);
    else
        qToLittleEndian<quint64>(n->size, e + DirEntryField::Size);
}

void FileImpl::writeHeader()
{
    // With 4096-byte sectors the header's sector is written whole, zero after its first 512 bytes.
    std::vector<unsigned char> h(sectorSize, 0);
    unsigned char* p = h.data();
    std::memcpy(p + HeaderField::Signature, Signature, sizeof Signature);
    std::memcpy(p + HeaderField::Clsid, headerClsid.constData(), ClsidSize);
    qToLittleEndian<quint16>(minorVersion, p + HeaderField::MinorVersion);
    qToLittleEndian<quint16>(majorVersion, p + HeaderField::MajorVersion);
    qToLittleEndian<quint16>(ByteOrderMark, p + HeaderField::ByteOrder);
    qToLittleEndian<quint16>(uint16_t(sectorShift), p + HeaderField::SectorShift);
    qToLittleEndian<quint16>(MiniUnitShift, p + HeaderField::MiniSectorShift);
    // The directory sector count is written as zero for 512-byte sectors and as the chain length
    // otherwise.
    qToLittleEndian<quint32>(majorVersion == 3 ? 0 : uint32_t(dirChain.size()), p + HeaderField::DirSectorCount);
    qToLittleEndian<quint32>(uint32_t(fatSectors.size()), p + HeaderField::FatSectorCount);
    qToLittleEndian<quint32>(dirChain.front(), p + HeaderField::FirstDirSector);
    qToLittleEndian<quint32>(0, p + HeaderField::TransactionSignature);
    qToLittleEndian<quint32>(uint32_t(MiniCutoff), p + HeaderField::MiniStreamCutoff);
    qToLittleEndian<quint32>(miniFatChain.empty() ? EndOfChain : miniFatChain.front(),
                             p + HeaderField::FirstMiniFatSector);
    qToLittleEndian<quint32>(uint32_t(miniFatChain.size()), p + HeaderField::MiniFatSectorCount);
    qToLittleEndian<quint32>(difatSectors.empty() ? EndOfChain : difatSectors.front(),
                             p + HeaderField::FirstDifatSector);
    qToLittleEndian<quint32>(uint32_t(difatSectors.size()), p + HeaderField::DifatSectorCount);
    // Header slots past the last table sector hold FreeSector.
    for (size_t i = 0; i < size_t(HeaderDifatCount); ++i)
        qToLittleEndian<quint32>(i < fatSectors.size() ? fatSectors[i] : FreeSector, p + HeaderField::Difat + 4 * i);
    writeRaw(0, h.data(), h.size());
}

void FileImpl::flush()
{
    // Nothing is written for a read-only file or when no change is pending since the last flush.
    if (!writable || !dirty)
        return;
    // Trees are rebuilt first, because rebuilding marks further directory sectors that the loop
    // below must write.
    for (const auto& n : nodes) {
        if (n && n->treeDirty)
            rebuildTree(n.get());
    }
    const uint32_t eps = entriesPerSector();
    const uint32_t epd = dirEntriesPerSector();
    std::vector<unsigned char> buf(sectorSize);
    // Each marked directory sector is written whole: all of its entries are serialized, including
    // unused ones.
    for (uint32_t i : dirtyDir.indexes()) {
        for (uint32_t k = 0; k < epd; ++k)
            serializeEntry(nodes[size_t(i) * epd + k].get(), buf.data() + k * EntrySize);
        writeRaw(sectorOffset(dirChain[i]), buf.data(), sectorSize);
    }
    for (uint32_t i : dirtyMiniFat.indexes()) {
        for (uint32_t k = 0; k < eps; ++k)
            qToLittleEndian<quint32>(miniFat[size_t(i) * eps + k], buf.data() + 4 * k);
        writeRaw(sectorOffset(miniFatChain[i]), buf.data(), sectorSize);
    }
    for (uint32_t i : dirtyFat.indexes()) {
        for (uint32_t k = 0; k < eps; ++k)
            qToLittleEndian<quint32>(fat[size_t(i) * eps + k], buf.data() + 4 * k);
        writeRaw(sectorOffset(fatSectors[i]), buf.data(), sectorSize);
    }
    // List sectors are always all rewritten, since new table sectors change their contents without
    // marking them.
    for (size_t d = 0; d < difatSectors.size(); ++d) {
        for (uint32_t k = 0; k + 1 < eps; ++k) {
            const size_t index = HeaderDifatCount + d * (eps - 1) + k;
            qToLittleEndian<quint32>(index < fatSectors.size() ? fatSectors[index] : FreeSector, buf.data() + 4 * k);
        }
        // The last slot links to the next list sector, and the final one ends the chain.
        qToLittleEndian<quint32>(d + 1 < difatSectors.size() ? difatSectors[d + 1] : EndOfChain,
                                 buf.data() + 4 * (eps - 1));
        writeRaw(sectorOffset(difatSectors[d]), buf.data(), sectorSize);
    }
    writeHeader();
    // Readers expect whole sectors up to the last one in use.
    const uint64_t length = sectorOffset(sectorCount);
    struct stat st {};
    // The file is only lengthened, never cut, so a shorter length in use leaves the old tail in
    // place.
    if (::fstat(fd, &st) == 0 && uint64_t(st.st_size) < length && ::ftruncate(fd, off_t(length)) != 0)
        fail(StgResult::MediumFull, fileName);
    dirtyDir.clear();
    dirtyMiniFat.clear();
    dirtyFat.clear();
    dirty = false;
}

// ---------------------------------------------------------------- handles

namespace {

ElementStat statOf(const Node* n)
{
    ElementStat s;
    s.name = n->name;
    s.type = n->type;
    // Storages and the root report size 0, even though the root's data is the mini stream.
    s.size = n->type == ElementType::Stream ? n->size : 0;
    s.creationTime = n->creationTime;
    s.modificationTime = n->modificationTime;
    s.clsid = n->clsid;
    s.stateBits = n->stateBits;
    return s;
}

}  // namespace

bool Storage::isAlive() const
{
    // A null handle is simply not alive; no lock is taken for it.
    if (!node_)
        return false;
    std::lock_guard lock(file_->mutex);
    return !node_->deleted;
}

ElementStat Storage::stat() const
{
    std::lock_guard lock(file_->mutex);
    checkAlive(node_.get());
    return statOf(node_.get());
}

std::vector<ElementStat> Storage::children() const
{
    std::lock_guard lock(file_->mutex);
    checkAlive(node_.get());
    std::vector<ElementStat> out;
    out.reserve(node_->children.size());
    for (const Node* c : node_->children)
        out.push_back(statOf(c));
    return out;
}

bool Storage::hasElement(const QString& name) const
{
    std::lock_guard lock(file_->mutex);
    checkAlive(node_.get());
    return file_->find(node_.get(), name) != nullptr;
}

// The child element of a kind, checked for the access asked for; the
// caller holds the file's lock.
static std::shared_ptr<Node> childOfKind(FileImpl* file, Node* parent, const QString& name, ElementType type,
                                         bool writable)
{
    // Asking for write access on a file opened for reading fails before the lookup.
    if (writable && !file->writable)
        fail(StgResult::AccessDenied, name);
    Node* n = file->find(parent, name);
    // An element of the other kind counts as not found, so opening a stream by a storage's name
    // fails with FileNotFound.
    if (!n || n->type != type)
        fail(StgResult::FileNotFound, name);
    // The shared node from the table, so the new handle shares ownership of it with the file.
    return file->nodes[n->id];
}

Storage Storage::openStorage(const QString& name, bool writable) const
{
    std::lock_guard lock(file_->mutex);
    checkAlive(node_.get());
    return Storage(file_, childOfKind(file_.get(), node_.get(), name, ElementType::Storage, writable), writable);
}

Storage Storage::createStorage(const QString& name) const
{
    std::lock_guard lock(file_->mutex);
    checkAlive(node_.get());
    file_->requireWritable(writable_);
    // Creating replaces any element of the same name, stream or storage, with an empty storage.
    return Storage(file_, file_->createElement(node_.get(), name, ElementType::Storage), true);
}

Stream Storage::openStream(const QString& name, bool writable) const
{
    std::lock_guard lock(file_->mutex);
    checkAlive(node_.get());
    return Stream(file_, childOfKind(file_.get(), node_.get(), name, ElementType::Stream, writable), writable);
}

Stream Storage::createStream(const QString& name) const
{
    std::lock_guard lock(file_->mutex);
    checkAlive(node_.get());
    file_->requireWritable(writable_);
    return Stream(file_, file_->createElement(node_.get(), name, ElementType::Stream), true);
}

void Storage::destroyElement(const QString& name) const
{
    std::lock_guard lock(file_->mutex);
    checkAlive(node_.get());
    file_->requireWritable(writable_);
    Node* n = file_->find(node_.get(), name);
    if (!n)
        fail(StgResult::FileNotFound, name);
    file_->destroy(n);
}

void Storage::renameElement(const QString& oldName, const QString& newName) const
{
    // Renaming is a move within the same storage, with all of that function's checks.
    moveElementTo(oldName, *this, newName);
}

namespace {

bool isWithin(const Node* n, const Node* ancestor)
{
    // Starts at n itself, so an element counts as within itself.
    for (; n; n = n->parent) {
        if (n == ancestor)
            return true;
    }
    return false;
}

int subtreeHeight(const Node* top)
{
    // A leaf has height 0 and a storage holding only streams has height 1.
    int height = 0;
    std::vector<std::pair<const Node*, int>> pending{{top, 0}};
    while (!pending.empty()) {
        auto [n, h] = pending.back();
        pending.pop_back();
        height = std::max(height, h);
        for (const Node* c : n->children)
            pending.push_back({c, h + 1});
    }
    return height;
}

}  // namespace

namespace {

void copyStream(FileImpl* src, Node* from, FileImpl* dst, Node* to)
{
    // zeroEnd 0 makes the destination reach full size without writing zeros that the copy would
    // then overwrite.
    dst->resize(to, from->size, 0);
    // At most 1 MiB per pass; an empty stream allocates nothing and skips the loop.
    std::vector<char> buffer(size_t(std::min<uint64_t>(from->size, 1 << 20)));
    for (uint64_t pos = 0; pos < from->size;) {
        const qint64 n = src->readData(from, pos, buffer.data(), qint64(buffer.size()));
        // A read that gives nothing before the end is reached stops the copy rather than looping
        // forever.
        if (n <= 0)
            fail(StgResult::ReadFault, from->name);
        dst->writeData(to, pos, buffer.data(), uint64_t(n));
        pos += uint64_t(n);
    }
}

void copyChildren(FileImpl* src, const Node* from, FileImpl* dst, Node* to);

void copyElement(FileImpl* src, Node* c, FileImpl* dst, Node* to, const QString& name)
{
    // createElement replaces a destination element of the same name, so copying into a storage
    // merges by name.
    auto made = dst->createElement(to, name, c->type);
    made->clsid = c->clsid;
    made->stateBits = c->stateBits;
    if (c->type == ElementType::Stream) {
        copyStream(src, c, dst, made.get());
    } else {
        copyChildren(src, c, dst, made.get());
        // Copies keep the times of what they copy.
        made->creationTime = c->creationTime;
        // The times are set only after the children are copied, because inserting each child
        // resets the storage's modification time.
        made->modificationTime = c->modificationTime;
        dst->touch(made.get());
    }
}

void copyChildren(FileImpl* src, const Node* from, FileImpl* dst, Node* to)
{
    for (Node* c : from->children)
        copyElement(src, c, dst, to, c->name);
}

}  // namespace

void Storage::moveElementTo(const QString& name, const Storage& destination, const QString& newName) const
{
    if (destination.isNull())
        fail(StgResult::InvalidParameter);
    if (destination.file_ != file_) {
        // Across files a move is a copy followed by the removal of the original.
        std::scoped_lock lock(file_->mutex, destination.file_->mutex);
        // Both files stay locked through the whole copy and removal; scoped_lock takes the two
        // mutexes without deadlock whatever order another thread uses.
        checkAlive(node_.get());
        checkAlive(destination.node_.get());
        file_->requireWritable(writable_);
        destination.file_->requireWritable(destination.writable_);
        if (!CompoundFile::IsValidName(newName))
            fail(StgResult::InvalidName, newName);
        Node* n = file_->find(node_.get(), name);
        if (!n)
            fail(StgResult::FileNotFound, name);
        // Across files an existing name makes the move fail rather than being replaced; within one
        // file createElement is not used, so the same rule is checked separately below.
        if (destination.file_->find(destination.node_.get(), newName))
            fail(StgResult::FileAlreadyExists, newName);
        copyElement(file_.get(), n, destination.file_.get(), destination.node_.get(), newName);
        // The original is destroyed only after the copy returns, so a copy that fails leaves the
        // original in place.
        file_->destroy(n);
        return;
    }
    std::lock_guard lock(file_->mutex);
    checkAlive(node_.get());
    checkAlive(destination.node_.get());
    file_->requireWritable(writable_);
    file_->requireWritable(destination.writable_);
    if (!CompoundFile::IsValidName(newName))
        fail(StgResult::InvalidName, newName);
    Node* n = file_->find(node_.get(), name);
    if (!n)
        fail(StgResult::FileNotFound, name);
    Node* target = destination.node_.get();
    // A storage cannot be moved into itself or into anything below it.
    if (isWithin(target, n))
        fail(StgResult::AccessDenied, name);
    Node* existing = file_->find(target, newName);
    // existing equals n when the name stays in the same storage and differs only in case, such as
    // renaming "abc" to "ABC"; that case is allowed.
    if (existing && existing != n)
        fail(StgResult::FileAlreadyExists, newName);
    // The moved subtree's deepest storage must stay within MaxDepth: destination depth plus 1 plus
    // the height of the subtree.
    if (n->type == ElementType::Storage && file_->depthOf(target) + 1 + subtreeHeight(n) > CompoundFile::MaxDepth)
        fail(StgResult::InvalidFunction, name);
    // Removed, renamed, then inserted again, so the element lands where its new name sorts.
    file_->removeChild(n);
    n->name = newName;
    file_->insertChild(target, n);
    file_->touch(n);
}


void Storage::copyTo(const Storage& destination) const
{
    if (destination.isNull())
        fail(StgResult::InvalidParameter);
    auto run = [&] {
        checkAlive(node_.get());
        checkAlive(destination.node_.get());
        destination.file_->requireWritable(destination.writable_);
        // Within one file, copying a storage into its own subtree or into one of its ancestors is
        // refused, since the copy would walk into what it is writing.
        if (file_ == destination.file_ &&
            (isWithin(destination.node_.get(), node_.get()) || isWithin(node_.get(), destination.node_.get())))
            fail(StgResult::AccessDenied, node_->name);
        // Only the class id of the storage itself is copied; its times are left as they are, and
        // children of the same name are replaced.
        destination.node_->clsid = node_->clsid;
        destination.file_->touch(destination.node_.get());
        copyChildren(file_.get(), node_.get(), destination.file_.get(), destination.node_.get());
    };
    // A single file takes its one mutex once: std::mutex is not recursive, so locking it twice
    // would deadlock.
    if (file_ == destination.file_) {
        std::lock_guard lock(file_->mutex);
        run();
    } else {
        std::scoped_lock lock(file_->mutex, destination.file_->mutex);
        run();
    }
}

void Storage::setElementTimes(const QString& name, FileTime creation, FileTime modification) const
{
    std::lock_guard lock(file_->mutex);
    checkAlive(node_.get());
    file_->requireWritable(writable_);
    Node* n = file_->find(node_.get(), name);
    if (!n)
        fail(StgResult::FileNotFound, name);
    // For a stream the call returns without error and changes nothing.
    if (n->type != ElementType::Storage)
        return;  // streams carry no times
    n->creationTime = creation;
    n->modificationTime = modification;
    file_->touch(n);
}

uint64_t Storage::changeCount() const
{
    std::lock_guard lock(file_->mutex);
    return file_->changes;
}

void Storage::flush() const
{
    std::lock_guard lock(file_->mutex);
    // Once a replacement has failed, every flush fails as well, instead of writing to a file that
    // took no one's place.
    if (file_->replaceFailed)
        fail(StgResult::WriteFault, file_->fileName);
    file_->flush();
}

ElementStat Stream::stat() const
{
    std::lock_guard lock(file_->mutex);
    checkAlive(node_.get());
    return statOf(node_.get());
}

uint64_t Stream::size() const
{
    std::lock_guard lock(file_->mutex);
    checkAlive(node_.get());
    return node_->size;
}

qint64 Stream::read(uint64_t position, void* buffer, qint64 count) const
{
    std::lock_guard lock(file_->mutex);
    checkAlive(node_.get());
    return file_->readData(node_.get(), position, buffer, count);
}

void Stream::write(uint64_t position, const void* buffer, qint64 count) const
{
    // A count of zero or less returns before any access or liveness check.
    if (count <= 0)
        return;
    std::lock_guard lock(file_->mutex);
    checkAlive(node_.get());
    file_->requireWritable(writable_);
    file_->writeData(node_.get(), position, buffer, uint64_t(count));
    // The parent storage's modification time moves with every write to one of its streams.
    file_->touchStorage(node_->parent);
}

void Stream::setSize(uint64_t size) const
{
    std::lock_guard lock(file_->mutex);
    checkAlive(node_.get());
    file_->requireWritable(writable_);
    // Setting the same size neither marks anything nor counts a change.
    if (size == node_->size)
        return;
    // zeroEnd equal to the new size means the whole grown part reads as zeros.
    file_->resize(node_.get(), size, size);
    file_->touchStorage(node_->parent);
}

QByteArray Stream::readAll() const
{
    std::lock_guard lock(file_->mutex);
    checkAlive(node_.get());
    // The size was checked against the sectors of the file when it was opened.
    QByteArray bytes(qsizetype(node_->size), Qt::Uninitialized);
    file_->readData(node_.get(), 0, bytes.data(), bytes.size());
    return bytes;
}

// ---------------------------------------------------------------- files

namespace {

uint32_t openErrorCode(int err)
{
    // Missing paths give FileNotFound, permission or read-only errors give AccessDenied, a
    // directory gives InvalidHeader, and anything else gives ReadFault.
    switch (err) {
    case ENOENT:
    case ENOTDIR: return StgResult::FileNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return StgResult::AccessDenied;
    case EISDIR: return StgResult::InvalidHeader;
    default: return StgResult::ReadFault;
    }
}

// A lock on the whole file that lives as long as the descriptor: readers
// share the file, a writer has it to itself.
bool lockFile(int fd, bool exclusive)
{
    struct flock lock {};
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    // Open-file-description locks belong to the descriptor's open file rather than the process, so
    // two opens in one process exclude each other too, and the lock ends with the last close. The
    // call never waits: a conflict returns false.
    while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

}  // namespace

namespace {

int makeTemporaryFile(const QString& prefix, QString& name)
{
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX"));
    // mkostemp replaces the six X's with a unique name and opens the file exclusively; the name is
    // decoded even on failure, so the error can name it.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    name = QFile::decodeName(pattern);
    if (fd < 0)
        fail(StgResult::WriteFault, name);
    // Nobody else needs the name: removing it at once means the file goes
    // with the last handle, even when the program does not end normally.
    ::unlink(pattern.constData());
    return fd;
}

}  // namespace

Storage CompoundFile::Open(const QString& fileName, OpenAccess access)
{
    auto file = std::make_shared<FileImpl>();
    file->fileName = fileName;
    file->writable = access == OpenAccess::ReadWrite;
    // Read-only unless ReadWrite was asked for; O_CLOEXEC keeps the descriptor out of child
    // processes.
    file->fd = ::open(QFile::encodeName(fileName).constData(), (file->writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (file->fd < 0)
        fail(openErrorCode(errno), fileName);
    // Readers take a shared lock and a writer an exclusive one, so a writer conflicts with anyone
    // else who has the file open.
    if (!lockFile(file->fd, file->writable))
        fail(StgResult::ShareViolation, fileName);
    file->load();
    return Storage(file, file->root, file->writable);
}

Storage CompoundFile::OpenBytes(const QByteArray& bytes)
{
    auto file = std::make_shared<FileImpl>();
    file->inMemory = true;
    // A file from bytes is always read-only: writable stays false, and load reads the table
    // lazily.
    file->memory = bytes;
    file->load();
    return Storage(file, file->root, false);
}

Storage CompoundFile::Create(const QString& fileName)
{
    auto file = std::make_shared<FileImpl>();
    file->fileName = fileName;
    file->writable = true;
    const QByteArray name = QFile::encodeName(fileName);
    // Another writer of the file being replaced keeps it.
    file->targetLock = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    // The existing target is opened only to hold a shared lock: if another writer holds it
    // exclusively, creation fails with ShareViolation. A missing target leaves targetLock at -1.
    if (file->targetLock >= 0 && !lockFile(file->targetLock, false))
        fail(StgResult::ShareViolation, fileName);
    try {
        // An AtomicFile failure becomes PathNotFound when the target's folder does not exist, and
        // AccessDenied otherwise.
        file->aside = std::make_unique<AtomicFile>(fileName);
    } catch (const EAtomicFile&) {
        fail(QFileInfo(fileName).absoluteDir().exists() ? StgResult::AccessDenied : StgResult::PathNotFound, fileName);
    }
    // A duplicate descriptor gives FileImpl its own handle to close, on which it takes an
    // exclusive lock.
    file->fd = ::fcntl(file->aside->Handle(), F_DUPFD_CLOEXEC, 0);
    if (file->fd < 0 || !lockFile(file->fd, true))
        fail(StgResult::WriteFault, fileName);
    file->initEmpty();
    return Storage(file, file->root, true);
}

Storage CompoundFile::CreateTemporary(const QString& prefix)
{
    auto file = std::make_shared<FileImpl>();
    file->fd = makeTemporaryFile(prefix, file->fileName);
    file->writable = true;
    file->temporary = true;
    file->initEmpty();
    return Storage(file, file->root, true);
}


Storage CompoundFile::CreateTemporaryCopy(const Storage& source, const QString& prefix)
{
    if (source.isNull())
        fail(StgResult::InvalidParameter);
    auto file = std::make_shared<FileImpl>();
    file->fd = makeTemporaryFile(prefix, file->fileName);
    file->writable = true;
    file->temporary = true;
    {
        FileImpl* from = source.file_.get();
        std::lock_guard lock(from->mutex);
        // The source is flushed under its lock first, so the copied bytes include its pending
        // table and directory changes.
        from->flush();
        if (from->inMemory) {
            file->writeRaw(0, from->memory.constData(), uint64_t(from->memory.size()));
        } else {
            // The kernel copies the bytes without passing them through here.
            struct stat st {};
            if (::fstat(from->fd, &st) != 0)
                fail(StgResult::ReadFault, from->fileName);
            off_t in = 0;
            bool kernelCopy = true;
            std::vector<char> buffer;  // only where the kernel cannot copy
            while (in < st.st_size) {
                ssize_t n = -1;
                if (kernelCopy) {
                    // copy_file_range advances `in` itself and writes at the destination's own
                    // file position, which starts at 0 on the fresh file.
                    n = ::copy_file_range(from->fd, &in, file->fd, nullptr, size_t(st.st_size - in), 0);
                    // These errors mean the kernel cannot copy between the two files; the loop
                    // goes on with a 1 MiB buffer from the same position.
                    if (n < 0 && (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP)) {
                        kernelCopy = false;
                        buffer.resize(1 << 20);
                        continue;
                    }
                } else {
                    n = ::pread(from->fd, buffer.data(), buffer.size(), in);
                    if (n > 0)
                        file->writeRaw(uint64_t(in), buffer.data(), uint64_t(n));
                    if (n > 0)
                        in += n;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    fail(StgResult::WriteFault, file->fileName);
                // A zero return means the source ended sooner than its stat size, and the copy
                // stops there.
                if (n == 0)
                    break;
            }
        }
    }
    // Loaded as a writable file, so the whole table is read and the free space collected.
    file->load();
    return Storage(file, file->root, true);
}

void CompoundFile::Commit(const Storage& root)
{
    if (root.isNull())
        fail(StgResult::InvalidParameter);
    FileImpl* file = root.file_.get();
    std::lock_guard lock(file->mutex);
    // Committing a read-only root does nothing and raises no error.
    if (!file->writable)
        return;
    if (file->replaceFailed)
        fail(StgResult::WriteFault, file->fileName);
    file->flush();
    if (file->temporary)
        return;
    // A replacement is flushed to disk by its own commit, before the rename.
    if (!file->aside && ::fsync(file->fd) != 0)
        fail(StgResult::WriteFault, file->fileName);
    // The replacement takes its target's place only through AtomicFile's commit; once that is done
    // the target lock is no longer needed.
    if (file->aside) {
        try {
            file->aside->Commit();
        } catch (const EAtomicFile&) {
            // On failure the replacement is dropped and replaceFailed is set, so later commits,
            // flushes and the close refuse to write.
            file->aside.reset();
            file->replaceFailed = true;
            fail(StgResult::WriteFault, file->fileName);
        }
        file->aside.reset();
        // Closing the shared lock on the old target lets other processes open the file for writing
        // again.
        if (file->targetLock >= 0) {
            ::close(file->targetLock);
            file->targetLock = -1;
        }
    }
}

}  // namespace cfb
