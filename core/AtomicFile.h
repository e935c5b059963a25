#pragma once

#include "core/Exception.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

VELMORA_DECLARE_EXCEPTION(EAtomicFile, Exception);

// Writes a file so that the previous version survives every failure: the new
// content goes to a fresh file in the same folder, which is flushed to disk
// and only then renamed over the target. Until Commit succeeds the target is
// untouched; destroying an uncommitted AtomicFile removes the new file. Where
// the file system allows, the new file has no name before Commit, so even a
// process killed while writing leaves nothing in the folder.
//
//   AtomicFile out(path);          // creates the file beside the target
//   write(out.Handle(), ...);       // or out.Write(bytes)
//   out.Commit();                   // flush, rename, flush the folder
class AtomicFile {
public:
    enum TAccess {
        Usual,      // the permissions of the file replaced, or the usual ones for a new file
        OwnerOnly,  // readable and writable by the owner alone (secrets), from the first byte on
    };

    // Creates the file beside `target`. The target's folder must exist.
    // Raises EAtomicFile when the file cannot be created.
    explicit AtomicFile(const QString& target, TAccess access = Usual);
    ~AtomicFile();

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The descriptor of the new file, open for reading and writing.
    int Handle() const { return fd_; }

    // Appends bytes at the end of what was written so far.
    void Write(const QByteArray& bytes);

    // Flushes the new file, gives it its permissions (see TAccess), renames
    // it over the target and flushes the folder. The descriptor is closed.
    // Raises EAtomicFile.
    void Commit();
    // Removes the new file; the target stays as it was.
    void Discard();

    // Writes a whole file in one go.
    static void WriteAll(const QString& target, const QByteArray& bytes, TAccess access = Usual);

private:
    // Links a complete unnamed file under a name beside the target (or
    // copies it into one), ready for the rename.
    void nameUnnamed(mode_t mode);

    QString target_;
    TAccess access_;
    QString temporary_;  // empty while the new file has no name
    int fd_ = -1;
    bool committed_ = false;
};
