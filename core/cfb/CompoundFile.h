#pragma once

#include "core/OleSysError.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The compound file engine: a file holding a tree of named storages and
// streams in fixed-size sectors, as documents and data files are exchanged
// with users. Files of 512- and 4096-byte sectors are read; new files use
// 512-byte sectors. Every change is made in place at once ("direct" mode):
// the next read through any handle of the same file sees it, and the file's
// tables are brought up to date on disk by Flush, Commit and the release of
// the last handle.
//
// Handles (Storage, Stream) share the file; the file stays open while any
// handle lives. All operations of one file are serialised by a lock of that
// file, so handles may be used from several threads.
//
// Failures raise EOleSysError with the result codes of StgResult.
namespace cfb {

class FileImpl;
struct Node;

enum class ElementType : uint8_t { Storage = 1, Stream = 2, Root = 5 };

// 100-nanosecond intervals since 1601-01-01 UTC, as stored in the file.
using FileTime = uint64_t;
FileTime FileTimeNow();

struct ElementStat {
    QString name;
    ElementType type = ElementType::Stream;
    uint64_t size = 0;
    FileTime creationTime = 0;
    FileTime modificationTime = 0;
    FileTime accessTime = 0;
    QByteArray clsid;  // 16 bytes
    uint32_t stateBits = 0;
};

// How a file is opened.
enum class OpenAccess {
    Read,       // read only; other readers are welcome, a writer is refused
    ReadWrite,  // read and write; refused while anyone else has the file open
};

class Stream;

class Storage {
public:
    Storage() = default;

    bool isNull() const { return !node_; }
    // Two handles are equal when they refer to the same storage.
    bool operator==(const Storage& other) const { return node_ == other.node_; }

    // False once the storage has been destroyed.
    bool isAlive() const;

    ElementStat stat() const;
    // The children in the order of the file's directory: shorter names first,
    // names of equal length compared without regard to case.
    std::vector<ElementStat> children() const;
    bool hasElement(const QString& name) const;

    Storage openStorage(const QString& name, bool writable) const;
    // Creates a storage; an existing element of that name is destroyed first.
    Storage createStorage(const QString& name) const;
    Stream openStream(const QString& name, bool writable) const;
    // Creates an empty stream; an existing element of that name is destroyed first.
    Stream createStream(const QString& name) const;

    void destroyElement(const QString& name) const;
    void renameElement(const QString& oldName, const QString& newName) const;
    // Moves a child into another storage of the same file under a new name.
    void moveElementTo(const QString& name, const Storage& destination, const QString& newName) const;
    // Copies every child, recursively, into the destination (which may lie in
    // another file); elements of the same name there are replaced.
    void copyTo(const Storage& destination) const;

    void setElementTimes(const QString& name, FileTime creation, FileTime modification) const;

    // Increases with every change to the file; never repeats for one file.
    uint64_t changeCount() const;
    // Writes the file's tables to disk.
    void flush() const;

private:
    friend class FileImpl;
    friend class Stream;
    friend class CompoundFile;
    Storage(std::shared_ptr<FileImpl> file, std::shared_ptr<Node> node, bool writable)
        : file_(std::move(file)), node_(std::move(node)), writable_(writable) {}

    std::shared_ptr<FileImpl> file_;
    std::shared_ptr<Node> node_;
    bool writable_ = false;
};

class Stream {
public:
    Stream() = default;

    bool isNull() const { return !node_; }
    bool operator==(const Stream& other) const { return node_ == other.node_; }

    ElementStat stat() const;
    uint64_t size() const;
    // Reads up to `count` bytes at `position`; returns the bytes read (fewer
    // at the end of the stream).
    qint64 read(uint64_t position, void* buffer, qint64 count) const;
    // Writes at `position`, growing the stream as needed; a gap between the
    // old end and `position` reads as zeros.
    void write(uint64_t position, const void* buffer, qint64 count) const;
    // Grows (with zeros) or shrinks the stream.
    void setSize(uint64_t size) const;
    // The whole stream.
    QByteArray readAll() const;

private:
    friend class FileImpl;
    friend class Storage;
    Stream(std::shared_ptr<FileImpl> file, std::shared_ptr<Node> node, bool writable)
        : file_(std::move(file)), node_(std::move(node)), writable_(writable) {}

    std::shared_ptr<FileImpl> file_;
    std::shared_ptr<Node> node_;
    bool writable_ = false;
};

// Opening and creating files.
class CompoundFile {
public:
    // Opens an existing file. Reads the header, the allocation tables and the
    // directory, and checks that they are consistent; stream data is read
    // only when asked for.
    static Storage Open(const QString& fileName, OpenAccess access);
    // Opens a file from bytes in memory, read only (used to check input).
    static Storage OpenBytes(const QByteArray& bytes);
    // Creates a new, empty file. The content is written beside `fileName` and
    // replaces it only on Commit, so an existing file survives a failed save.
    static Storage Create(const QString& fileName);
    // Creates an anonymous file in the system's temporary folder that
    // disappears when the last handle goes.
    static Storage CreateTemporary(const QString& prefix);
    // A temporary file (as above) holding a copy of the whole file of
    // `source`, open for reading and writing.
    static Storage CreateTemporaryCopy(const Storage& source, const QString& prefix);

    // Writes the tables, flushes the file to disk and, for a file made by
    // Create, puts it in place of the previous file. Raises on failure, in
    // which case the previous file is untouched.
    static void Commit(const Storage& root);

    // Whether bytes start like a compound file (its eight-byte signature);
    // says nothing about whether the rest is sound.
    static bool HasSignature(QByteArrayView head);

    // Validation limits: names and nesting.
    static constexpr int MaxNameLength = 31;
    static constexpr int MaxDepth = 1000;
    static bool IsValidName(const QString& name);
    // The order of names within a storage: -1, 0 or 1.
    static int CompareNames(const QString& a, const QString& b);
};

}  // namespace cfb
