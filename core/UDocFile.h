#pragma once

#include "core/OleSysError.h"
#include "core/Pathutil.h"
#include "core/cfb/CompoundFile.h"

#include <QIODevice>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The document container: storages addressed by "\" paths relative to the
// root of a compound file, streams usable as ordinary seekable byte streams,
// roots on named or temporary files, and name lists.

// Open-mode words as callers pass them.
namespace FileMode {
constexpr uint16_t fmCreate = 0xFFFF;
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyRead = 0x0030;
constexpr uint16_t fmShareDenyNone = 0x0040;
}  // namespace FileMode

// Access flags of the container.
namespace StgFlags {
constexpr uint32_t Read = 0x00;
constexpr uint32_t Write = 0x01;
constexpr uint32_t ReadWrite = 0x02;
constexpr uint32_t ShareExclusive = 0x10;
constexpr uint32_t ShareDenyWrite = 0x20;
constexpr uint32_t ShareDenyRead = 0x30;
constexpr uint32_t ShareDenyNone = 0x40;
constexpr uint32_t Create = 0x1000;
}  // namespace StgFlags

// Translates an open-mode word into access flags.
uint32_t MapOpenMode(uint16_t mode);

// Stream origins of Seek.
enum : uint16_t { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

class TRootStorage;

// A storage of a compound file, opened by its path from the root.
class TDocStorage {
public:
    // Opens `path` relative to `parent`; with `createMissing` the storages
    // missing along the path are created.
    TDocStorage(TDocStorage* parent, bool createMissing, const QString& path);
    virtual ~TDocStorage();

    TDocStorage(const TDocStorage&) = delete;
    TDocStorage& operator=(const TDocStorage&) = delete;

    const QString& Path() const { return path_; }
    TRootStorage* Root() const { return root_; }
    // Every storage from the root down to this one.
    const std::vector<cfb::Storage>& Chain() const { return chain_; }
    const cfb::Storage& Storage() const { return chain_.back(); }

    bool CanWrite() const;
    bool StreamExists(const QString& name) const;
    bool StorageExists(const QString& name) const;
    bool DeleteElement(const QString& name);
    void MoveElement(const QString& oldName, const QString& newName);
    void CopyTo(TDocStorage* destination);
    void GetStorageNames(QStringList& list) const;
    void GetStreamNames(QStringList& list) const;

protected:
    TDocStorage() = default;

    // Opens the storages of `path` (relative to the root) into `chain`.
    // Returns the result code of the first failure, or 0.
    static uint32_t OpenChain(TRootStorage* root, const QString& path, bool writable, bool createMissing,
                              std::vector<cfb::Storage>& chain);

    QString path_;
    TRootStorage* root_ = nullptr;
    std::vector<cfb::Storage> chain_;
};

// The root of a compound file.
class TRootStorage : public TDocStorage {
public:
    // A root over a compound file opened by other means (a file in memory).
    TRootStorage(const cfb::Storage& storage, uint16_t mode);
    ~TRootStorage() override;

    // The access flags every storage of this root is opened with.
    uint32_t Mode() const { return mode_; }

    // Whether anything in the file changed since the last ResetChanged(false).
    bool IsChanged() const;
    // Takes the snapshot IsChanged compares with; with `Clear` the root
    // counts as changed until the next ResetChanged(false).
    void ResetChanged(bool Clear);

    // The storages currently open on this root, oldest first.
    std::vector<TDocStorage*> OpenStorages() const;

protected:
    TRootStorage() { root_ = this; }
    void SetRoot(const cfb::Storage& storage, uint32_t mode);

private:
    friend class TDocStorage;
    void Register(TDocStorage* storage);
    void Unregister(TDocStorage* storage);

    uint32_t mode_ = 0;
    uint64_t snapshot_ = 0;
    mutable std::mutex registryMutex_;
    std::vector<TDocStorage*> openStorages_;
};

// A root on a named file.
class TFileStorage : public TRootStorage {
public:
    // With fmCreate the file is created or replaced: the new content is
    // written beside the old file and takes its place on Commit; destroyed
    // without a Commit, the new content is thrown away and the old file
    // stays. Otherwise the existing file is opened with the mode's access.
    TFileStorage(const QString& fileName, uint16_t mode);
    ~TFileStorage() override;

    const QString& FileName() const { return fileName_; }
    // Flushes the file; a created file replaces the previous one. Raises
    // EOleSysError on failure, leaving the previous file untouched; once a
    // replacement has failed, every later Commit raises too.
    void Commit();

private:
    QString fileName_;
};

// A root on an anonymous temporary file in the system's temporary folder,
// which goes away with the last reference to it.
class TTemporaryStorage : public TRootStorage {
public:
    TTemporaryStorage();

    // Copies a whole file into a fresh temporary file, which then replaces
    // the current one. A failed load leaves the current content as it was.
    void LoadFromFile(const QString& fileName);
    // Writes the whole temporary file as `fileName`, replacing that file only
    // once the copy is complete and on disk.
    void SaveToFile(const QString& fileName);
};

// A stream of a compound file as a seekable byte stream.
class TDocStream : public QIODevice {
public:
    // `name` is a path relative to `storage`; fmCreate creates the stream
    // (and missing storages on the way), replacing an existing one.
    TDocStream(TDocStorage* storage, uint16_t mode, const QString& name);
    ~TDocStream() override;

    TDocStorage* Storage() const { return storage_.get(); }
    const cfb::Stream& Stream() const { return stream_; }

    int32_t Read(void* buffer, int32_t count);
    int32_t Write(const void* buffer, int32_t count);
    // The offset counts from the origin; returns the low 32 bits of the new
    // position.
    int32_t Seek(int32_t offset, uint16_t origin);
    // Moves to `newSize`, then makes it the stream's size.
    void SetSize(int64_t newSize);
    int64_t Size() const;
    int64_t Position() const { return pos(); }

    // QIODevice
    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 position) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    std::unique_ptr<TDocStorage> storage_;
    cfb::Stream stream_;
};

// A list of names of sibling elements, kept in a stream beside them: a
// 32-bit counter for new serial names, then one name per CR LF line.
class TDocNameList {
public:
    TDocNameList(TDocStorage* storage, const QString& listPath);
    virtual ~TDocNameList();

    TDocNameList(const TDocNameList&) = delete;
    TDocNameList& operator=(const TDocNameList&) = delete;

    TDocStream* Stream() const { return stream_.get(); }
    int32_t NextSerial() const { return nextSerial_; }
    const QString& BaseName() const { return baseName_; }
    bool Loading() const { return loading_; }

    // The list of names.
    int Count() const { return int(items_.size()); }
    QString Strings(int index) const;
    QString operator[](int index) const { return Strings(index); }
    void SetStrings(int index, const QString& name);
    int Add(const QString& name);
    void Insert(int index, const QString& name);
    void Delete(int index);
    void Move(int from, int to);
    void Clear();
    void Assign(const QStringList& names);
    // The first index of a name (compared without regard to case), or -1.
    int IndexOf(const QString& name) const;
    const QStringList& Names() const { return items_; }

    // Appends BaseName followed by the next serial number and returns its
    // index. The element itself is not created.
    int AddNew();
    // The path of an entry's element from the root.
    QString FullPath(int index) const;
    // Destroys the entry's element; the entry stays.
    void DeleteElement(int index);
    bool ElementExists(int index) const;
    // Raises "List index out of bounds" for an index outside the list.
    void CheckIndex(int index) const;

protected:
    // The storage the list stream and its elements live in.
    TDocStorage* ListStorage() const { return stream_->Storage(); }

private:
    void Load();
    void Changed();

    std::unique_ptr<TDocStream> stream_;
    QStringList items_;
    int32_t nextSerial_ = 0;
    QString baseName_;
    bool loading_ = false;
};

class TDocStreamList : public TDocNameList {
public:
    using TDocNameList::TDocNameList;

    std::unique_ptr<TDocStream> OpenStream(int index, uint16_t mode);
    void RemoveElement(int index);
};

class TDocStorageList : public TDocNameList {
public:
    using TDocNameList::TDocNameList;

    std::unique_ptr<TDocStorage> OpenStorage(int index, bool createMissing);
    void RemoveElement(int index);
};

// The whole content of a stream (a path relative to `storage`). Failures to
// open or read raise EOleSysError.
QByteArray ReadWholeStream(TDocStorage& storage, const QString& name);
// Creates the stream (replacing one of that name) and writes all of `bytes`.
// A write that fails or falls short raises EOleSysError rather than leaving a
// truncated stream behind as if it were complete.
void WriteWholeStream(TDocStorage& storage, const QString& name, const QByteArray& bytes);
