/*
 * Wraps a compound-file container in storage, stream and name-list objects addressed by backslash
 * paths. A TRootStorage holds the top storage and the open mode. Each TDocStorage keeps a chain of
 * opened storages from the root down to its own path and is registered with the root while it
 * lives. TDocStream opens a storage for its parent path, then a stream in it, and offers that
 * stream both through Read/Write/Seek and as a QIODevice. Name lists keep ordered element names
 * plus a serial counter in one stream, which they rewrite completely after every change.
 */
#include "core/UDocFile.h"

#include "core/CodePage.h"
#include "core/Format.h"

#include <QtEndian>

uint32_t MapOpenMode(uint16_t mode)
{
    // fmCreate is matched as a whole value before the mode is split into access and share fields.
    if (mode == FileMode::fmCreate)
        return StgFlags::Create | StgFlags::ReadWrite | StgFlags::ShareExclusive;
    uint32_t access;
    // The low two bits choose access: 0 read, 1 write, and 2 read-write; 3 falls through to
    // read-write.
    switch (mode & 3) {
    case 0: access = StgFlags::Read; break;
    case 1: access = StgFlags::Write; break;
    default: access = StgFlags::ReadWrite; break;  // 3 is not a mode of its own
    }
    uint32_t share;
    // Bits 4 to 7 choose sharing; for example 0x22 gives read-write with ShareDenyWrite, and any
    // share value other than 2, 3 or 4 gives exclusive.
    switch ((mode >> 4) & 0xF) {
    case 2: share = StgFlags::ShareDenyWrite; break;
    case 3: share = StgFlags::ShareDenyRead; break;
    case 4: share = StgFlags::ShareDenyNone; break;
    default: share = StgFlags::ShareExclusive; break;
    }
    return access | share;
}

namespace {

bool writesWith(uint32_t flags)
{
    // True when either of the two lowest flag bits, the access part, is set.
    return (flags & 3) != 0;
}

// The container has no write-only access: such a mode opens for reading and
// writing.
uint16_t writeOnlyAsReadWrite(uint16_t mode)
{
    if (mode != FileMode::fmCreate && (mode & 3) == FileMode::fmOpenWrite)
        return uint16_t((mode & ~3) | FileMode::fmOpenReadWrite);
    return mode;
}

// Splits a resolved path into its parent part and last component.
void splitLast(const QString& path, QString& parent, QString& last)
{
    const QStringList parts = SplitPath(path);
    if (parts.isEmpty()) {
        parent.clear();
        last.clear();
        return;
    }
    last = parts.last();
    // Example: "a\b\c" gives parent "a\b" and last "c"; a one-part path gives an empty parent.
    parent = parts.mid(0, parts.size() - 1).join(QLatin1Char('\\'));
}

}  // namespace

// ---------------------------------------------------------------- TDocStorage

uint32_t TDocStorage::OpenChain(TRootStorage* root, const QString& path, bool writable, bool createMissing,
                                std::vector<cfb::Storage>& chain)
{
    chain.clear();
    // The chain always begins with the root, so its back is the root for an empty path and the
    // deepest storage otherwise.
    chain.push_back(root->Storage());
    const QStringList wanted = SplitPath(path);
    // Opening a storage that is already open gives the same storage again,
    // so objects on the same path share their storages without bookkeeping.
    bool creating = false;
    for (const QString& component : wanted) {
        try {
            if (!creating) {
                try {
                    chain.push_back(chain.back().openStorage(component, writable));
                    continue;
                } catch (const EOleSysError& e) {
                    // Only a missing component may be created, and only when asked; any other
                    // failure ends the walk with its code.
                    if (!createMissing || e.ErrorCode() != StgResult::FileNotFound)
                        throw;
                    // Once one component has been created, nothing below it can exist, so the rest
                    // are created without first trying to open them.
                    creating = true;
                }
            }
            chain.push_back(chain.back().createStorage(component));
        } catch (const EOleSysError& e) {
            // Failures come back as codes so existence checks can compare with Ok without
            // catching; the chain then holds only the storages opened so far.
            return e.ErrorCode();
        }
    }
    return StgResult::Ok;
}

TDocStorage::TDocStorage(TDocStorage* parent, bool createMissing, const QString& path)
{
    root_ = parent->Root();
    path_ = CombinePath(parent->Path(), path);
    // Write access follows the root's mode, so every storage of a read-only root is opened
    // read-only.
    const uint32_t code = OpenChain(root_, path_, writesWith(root_->Mode()), createMissing, chain_);
    if (code != StgResult::Ok)
        throw EOleSysError(code, path_);
    // Registration comes only after a successful open, so a constructor that throws leaves nothing
    // to unregister.
    root_->Register(this);
}

TDocStorage::~TDocStorage()
{
    // The root is its own root_ and never registers itself, so it must not unregister either.
    if (root_ && root_ != this)
        root_->Unregister(this);
}

bool TDocStorage::CanWrite() const
{
    return writesWith(root_->Mode());
}

bool TDocStorage::StorageExists(const QString& name) const
{
    std::vector<cfb::Storage> chain;
    // A read-only walk that never creates, so a check leaves the file as it was.
    return OpenChain(root_, CombinePath(path_, name), false, false, chain) == StgResult::Ok;
}

bool TDocStorage::StreamExists(const QString& name) const
{
    QString parent, last;
    splitLast(CombinePath(path_, name), parent, last);
    if (last.isEmpty())
        return false;
    std::vector<cfb::Storage> chain;
    if (OpenChain(root_, parent, false, false, chain) != StgResult::Ok)
        return false;
    try {
        // Any failure to open the stream, a missing one included, counts as absent.
        return !chain.back().openStream(last, false).isNull();
    } catch (const EOleSysError&) {
        return false;
    }
}

bool TDocStorage::DeleteElement(const QString& name)
{
    QString parent, last;
    splitLast(CombinePath(path_, name), parent, last);
    if (last.isEmpty())
        throw EOleSysError(StgResult::InvalidName, name);
    std::vector<cfb::Storage> chain;
    const uint32_t code = OpenChain(root_, parent, writesWith(root_->Mode()), false, chain);
    // A missing parent storage or a missing element both mean nothing was deleted and give false;
    // every other failure raises.
    if (code == StgResult::FileNotFound)
        return false;
    if (code != StgResult::Ok)
        throw EOleSysError(code, parent);
    try {
        chain.back().destroyElement(last);
    } catch (const EOleSysError& e) {
        if (e.ErrorCode() == StgResult::FileNotFound)
            return false;
        throw;
    }
    return true;
}

void TDocStorage::MoveElement(const QString& oldName, const QString& newName)
{
    QString oldParent, oldLast, newParent, newLast;
    splitLast(CombinePath(path_, oldName), oldParent, oldLast);
    splitLast(CombinePath(path_, newName), newParent, newLast);
    if (oldLast.isEmpty())
        throw EOleSysError(StgResult::InvalidName, oldName);
    if (newLast.isEmpty())
        throw EOleSysError(StgResult::InvalidName, newName);
    // Both parents are opened through temporary objects that unregister at the end of the call;
    // neither creates storages, so a move into a storage that does not exist fails.
    TDocStorage from(root_, false, oldParent);
    TDocStorage to(root_, false, newParent);
    from.Storage().moveElementTo(oldLast, to.Storage(), newLast);
}

void TDocStorage::CopyTo(TDocStorage* destination)
{
    Storage().copyTo(destination->Storage());
}

void TDocStorage::GetStorageNames(QStringList& list) const
{
    // Only direct children are listed, and they are appended to whatever the list already holds.
    for (const cfb::ElementStat& s : Storage().children()) {
        if (s.type == cfb::ElementType::Storage)
            list.append(s.name);
    }
}

void TDocStorage::GetStreamNames(QStringList& list) const
{
    for (const cfb::ElementStat& s : Storage().children()) {
        if (s.type == cfb::ElementType::Stream)
            list.append(s.name);
    }
}

// ---------------------------------------------------------------- roots

TRootStorage::TRootStorage(const cfb::Storage& storage, uint16_t mode)
{
    root_ = this;
    // Create is masked off because the storage passed in already exists; a write-only mode has
    // already been widened to read-write.
    SetRoot(storage, MapOpenMode(writeOnlyAsReadWrite(mode)) & ~StgFlags::Create);
    ResetChanged(false);
}

TRootStorage::~TRootStorage() = default;

void TRootStorage::SetRoot(const cfb::Storage& storage, uint32_t mode)
{
    mode_ = mode;
    chain_.assign(1, storage);
}

bool TRootStorage::IsChanged() const
{
    // The container's change counter is compared with the snapshot taken at the last reset.
    return Storage().changeCount() != snapshot_;
}

void TRootStorage::ResetChanged(bool Clear)
{
    // Change counts start at 1, so a cleared snapshot never matches.
    snapshot_ = Clear ? 0 : Storage().changeCount();
}

std::vector<TDocStorage*> TRootStorage::OpenStorages() const
{
    // The list is copied under the lock, so the caller can iterate while storages register or
    // unregister on other threads.
    std::lock_guard lock(registryMutex_);
    return openStorages_;
}

void TRootStorage::Register(TDocStorage* storage)
{
    std::lock_guard lock(registryMutex_);
    openStorages_.push_back(storage);
}

void TRootStorage::Unregister(TDocStorage* storage)
{
    std::lock_guard lock(registryMutex_);
    std::erase(openStorages_, storage);
}

TFileStorage::TFileStorage(const QString& fileName, uint16_t mode) : fileName_(fileName)
{
    if (mode == FileMode::fmCreate) {
        // A new file is always opened read-write and exclusive.
        SetRoot(cfb::CompoundFile::Create(fileName), StgFlags::ReadWrite | StgFlags::ShareExclusive);
    } else {
        const uint32_t flags = MapOpenMode(writeOnlyAsReadWrite(mode));
        // The container opens read-write whenever the mapped access allows writing, otherwise
        // read-only.
        SetRoot(cfb::CompoundFile::Open(fileName, writesWith(flags) ? cfb::OpenAccess::ReadWrite : cfb::OpenAccess::Read),
                flags);
    }
    ResetChanged(false);
}

// A created file that was never committed is thrown away with the root and
// the previous file stays: a destructor could only swallow a failed commit,
// and a save that silently did not happen is worse than one that was not
// attempted.
TFileStorage::~TFileStorage() = default;

void TFileStorage::Commit()
{
    cfb::CompoundFile::Commit(Storage());
}

TTemporaryStorage::TTemporaryStorage()
{
    SetRoot(cfb::CompoundFile::CreateTemporary(QStringLiteral("mtf")), StgFlags::ReadWrite | StgFlags::ShareExclusive);
    ResetChanged(false);
}

void TTemporaryStorage::LoadFromFile(const QString& fileName)
{
    // The source was checked when it was opened; a byte copy of it is the
    // same tree and costs no more than copying the file.
    TFileStorage source(fileName, FileMode::fmOpenRead);
    const cfb::Storage fresh = cfb::CompoundFile::CreateTemporaryCopy(source.Storage(), QStringLiteral("mtf"));
    // The copy replaces the root but keeps this object's mode, and the reset that follows makes
    // the loaded tree count as unchanged.
    SetRoot(fresh, Mode());
    ResetChanged(false);
}

void TTemporaryStorage::SaveToFile(const QString& fileName)
{
    TFileStorage target(fileName, FileMode::fmCreate);
    // If creating, copying or committing raises, ResetChanged is never reached and the tree still
    // counts as changed.
    CopyTo(&target);
    target.Commit();
    ResetChanged(false);
}

// ---------------------------------------------------------------- TDocStream

TDocStream::TDocStream(TDocStorage* storage, uint16_t mode, const QString& name)
{
    const bool create = mode == FileMode::fmCreate;
    QString parent, last;
    splitLast(CombinePath(storage->Path(), name), parent, last);
    if (last.isEmpty())
        throw EOleSysError(StgResult::InvalidName, name);
    // The stream keeps its own TDocStorage for the parent path; with fmCreate, missing parent
    // storages are created too.
    storage_ = std::make_unique<TDocStorage>(storage->Root(), create, parent);
    bool writable;
    if (create) {
        stream_ = storage_->Storage().createStream(last);
        writable = true;
    } else {
        writable = writesWith(MapOpenMode(writeOnlyAsReadWrite(mode)));
        stream_ = storage_->Storage().openStream(last, writable);
    }
    // Unbuffered, so QIODevice's position is the offset that readData and writeData pass straight
    // to the container.
    QIODevice::open((writable ? QIODevice::ReadWrite : QIODevice::ReadOnly) | QIODevice::Unbuffered);
}

TDocStream::~TDocStream()
{
    QIODevice::close();
}

int32_t TDocStream::Read(void* buffer, int32_t count)
{
    if (count <= 0)
        return 0;
    // The container is read at pos() and the QIODevice position is then advanced, so both access
    // paths share one cursor.
    const qint64 n = stream_.read(uint64_t(pos()), buffer, count);
    QIODevice::seek(pos() + n);
    return int32_t(n);
}

int32_t TDocStream::Write(const void* buffer, int32_t count)
{
    if (count <= 0)
        return 0;
    stream_.write(uint64_t(pos()), buffer, count);
    QIODevice::seek(pos() + count);
    return count;
}

int32_t TDocStream::Seek(int32_t offset, uint16_t origin)
{
    int64_t base;
    switch (origin) {
    case soFromBeginning: base = 0; break;
    case soFromCurrent: base = pos(); break;
    case soFromEnd: base = int64_t(stream_.size()); break;
    default: throw EOleSysError(StgResult::InvalidFunction, stream_.stat().name);
    }
    // Example: with a size of 100, soFromEnd and offset -10 give 90, while offset -200 gives -100
    // and raises.
    const int64_t target = base + int64_t(offset);
    if (target < 0)
        throw EOleSysError(StgResult::InvalidFunction, stream_.stat().name);
    QIODevice::seek(target);
    // Only the low 32 bits of the new position are returned, read as signed, so 0x80000000 comes
    // back as the lowest int32_t.
    return int32_t(uint32_t(uint64_t(target) & 0xFFFFFFFFu));
}

void TDocStream::SetSize(int64_t newSize)
{
    if (newSize < 0)
        throw EOleSysError(StgResult::InvalidParameter, stream_.stat().name);
    // The position moves first, then the stream is cut or extended to the new size.
    QIODevice::seek(newSize);
    stream_.setSize(uint64_t(newSize));
}

int64_t TDocStream::Size() const
{
    return int64_t(stream_.size());
}

qint64 TDocStream::size() const
{
    return int64_t(stream_.size());
}

bool TDocStream::seek(qint64 position)
{
    if (position < 0)
        return false;
    return QIODevice::seek(position);
}

qint64 TDocStream::readData(char* data, qint64 maxSize)
{
    // Container exceptions must not pass through QIODevice, so they become -1, and the message
    // becomes the error string.
    try {
        return stream_.read(uint64_t(pos()), data, maxSize);
    } catch (const Exception& e) {
        setErrorString(e.message());
        return -1;
    }
}

qint64 TDocStream::writeData(const char* data, qint64 maxSize)
{
    try {
        stream_.write(uint64_t(pos()), data, maxSize);
        return maxSize;
    } catch (const Exception& e) {
        setErrorString(e.message());
        return -1;
    }
}

// ---------------------------------------------------------------- name lists

TDocNameList::TDocNameList(TDocStorage* storage, const QString& listPath)
{
    const QStringList parts = SplitPath(listPath);
    baseName_ = parts.isEmpty() ? QString() : parts.last();
    uint16_t mode;
    // A read-only storage opens the list for reading; otherwise an existing list stream is opened
    // read-write and a missing one is created.
    if (!storage->CanWrite())
        mode = FileMode::fmOpenRead;
    else if (storage->StreamExists(listPath))
        mode = FileMode::fmOpenReadWrite;
    else
        mode = FileMode::fmCreate;
    stream_ = std::make_unique<TDocStream>(storage, mode, listPath);
    // An empty or new stream has no header, so nothing is loaded.
    if (stream_->Size() > 0)
        Load();
}

TDocNameList::~TDocNameList() = default;

void TDocNameList::Load()
{
    // Changed does nothing while loading_ is set.
    loading_ = true;
    const QByteArray bytes = stream_->Stream().readAll();
    items_.clear();
    nextSerial_ = 0;
    // Layout: a 4-byte little-endian serial counter, then the names in the code page, each ended
    // by CR LF; fewer than 4 bytes leave an empty list and a counter of 0.
    if (bytes.size() >= 4) {
        nextSerial_ = qFromLittleEndian<qint32>(bytes.constData());
        const QString text = CodePage::toUnicode(bytes.mid(4));
        QString line;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            // CR LF, LF or CR each end a name; empty names in the middle are kept, and an
            // unterminated empty tail is not.
            if (c == u'\r' || c == u'\n') {
                items_.append(line);
                line.clear();
                if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
            } else {
                line.append(c);
            }
        }
        if (!line.isEmpty())
            items_.append(line);
    }
    loading_ = false;
}

void TDocNameList::Changed()
{
    if (loading_)
        return;
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(nextSerial_, bytes.data());
    for (const QString& item : items_)
        bytes += CodePage::fromUnicode(item) + "\r\n";
    // SetSize(0) also moves the position to 0, so the new bytes are written from the start of the
    // emptied stream.
    stream_->SetSize(0);
    stream_->Write(bytes.constData(), int32_t(bytes.size()));
}

void TDocNameList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception(Format(QStringLiteral("List index out of bounds (%d)"), {index}));
}

QString TDocNameList::Strings(int index) const
{
    CheckIndex(index);
    return items_[index];
}

void TDocNameList::SetStrings(int index, const QString& name)
{
    CheckIndex(index);
    items_[index] = name;
    Changed();
}

int TDocNameList::Add(const QString& name)
{
    items_.append(name);
    Changed();
    return Count() - 1;
}

void TDocNameList::Insert(int index, const QString& name)
{
    // An index equal to Count() appends; for any index outside 0 to Count(), CheckIndex is called
    // only to raise its error.
    if (index < 0 || index > Count())
        CheckIndex(index);
    items_.insert(index, name);
    Changed();
}

void TDocNameList::Delete(int index)
{
    CheckIndex(index);
    items_.removeAt(index);
    Changed();
}

void TDocNameList::Move(int from, int to)
{
    if (from == to)
        return;
    CheckIndex(from);
    // Both positions must be existing entries, so moving past the end raises.
    CheckIndex(to);
    items_.move(from, to);
    Changed();
}

void TDocNameList::Clear()
{
    items_.clear();
    Changed();
}

void TDocNameList::Assign(const QStringList& names)
{
    items_ = names;
    Changed();
}

int TDocNameList::IndexOf(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        // Names match without regard to case, as element names do.
        if (items_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TDocNameList::AddNew()
{
    // Example: base name "List" and counter 3 give "List3" and leave the counter at 4; the counter
    // moves before Add, so Changed stores the new value.
    const QString name = baseName_ + QString::number(nextSerial_);
    ++nextSerial_;
    return Add(name);
}

QString TDocNameList::FullPath(int index) const
{
    CheckIndex(index);
    const QString& base = ListStorage()->Path();
    // The entry is joined to the list storage's own path; at the root, the entry is the whole
    // path.
    return base.isEmpty() ? items_[index] : base + QLatin1Char('\\') + items_[index];
}

void TDocNameList::DeleteElement(int index)
{
    CheckIndex(index);
    // Only the element is removed; the entry stays in the list.
    ListStorage()->DeleteElement(items_[index]);
}

bool TDocNameList::ElementExists(int index) const
{
    if (index < 0 || index >= Count())
        return false;
    // Entries of storage lists name storages: both kinds count.
    return ListStorage()->StreamExists(items_[index]) || ListStorage()->StorageExists(items_[index]);
}

std::unique_ptr<TDocStream> TDocStreamList::OpenStream(int index, uint16_t mode)
{
    CheckIndex(index);
    return std::make_unique<TDocStream>(ListStorage(), mode, Strings(index));
}

void TDocStreamList::RemoveElement(int index)
{
    // The element goes first, so if deleting it raises, the entry remains.
    DeleteElement(index);
    Delete(index);
}

std::unique_ptr<TDocStorage> TDocStorageList::OpenStorage(int index, bool createMissing)
{
    CheckIndex(index);
    return std::make_unique<TDocStorage>(ListStorage(), createMissing, Strings(index));
}

void TDocStorageList::RemoveElement(int index)
{
    // The storage element goes before its entry, so a delete that raises leaves the entry listed.
    DeleteElement(index);
    Delete(index);
}

// ---------------------------------------------------------------- whole streams

QByteArray ReadWholeStream(TDocStorage& storage, const QString& name)
{
    // Opened read-only, so reading creates nothing and fails if the stream is missing.
    TDocStream stream(&storage, FileMode::fmOpenRead, name);
    // The container reads the whole stream or raises; a reader that stops at
    // the first error would hand back a silently cut stream.
    return stream.Stream().readAll();
}

void WriteWholeStream(TDocStorage& storage, const QString& name, const QByteArray& bytes)
{
    TDocStream stream(&storage, FileMode::fmCreate, name);
    // An empty array writes nothing; the new stream then has size 0, which the check below
    // accepts.
    if (!bytes.isEmpty())
        stream.Stream().write(0, bytes.constData(), bytes.size());
    // Comparing the size with the byte count catches a write that stored less than asked.
    if (stream.Size() != bytes.size())
        throw EOleSysError(StgResult::WriteFault, name);
}
