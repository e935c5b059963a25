#pragma once

#include "core/Exception.h"

#include <QByteArray>
#include <QString>

VELMORA_DECLARE_EXCEPTION(EAtomicFile, Exception);

// Writes a file so that the previous version survives every failure: the new
// content goes to a fresh file in the same folder, which is flushed to disk
// and only then renamed over the target. Until Commit succeeds the target is
// untouched; destroying an uncommitted AtomicFile removes the new file.
//
//   AtomicFile out(path);          // creates the file beside the target
//   write(out.Handle(), ...);       // or out.Write(bytes)
//   out.Commit();                   // flush, rename, flush the folder
class AtomicFile {
public:
    // Creates the file beside `target`. The target's folder must exist.
    // Raises EAtomicFile when the file cannot be created.
    explicit AtomicFile(const QString& target);
    ~AtomicFile();

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The descriptor of the new file, open for reading and writing.
    int Handle() const { return fd_; }
    const QString& Target() const { return target_; }
    const QString& TemporaryName() const { return temporary_; }

    // Appends bytes at the end of what was written so far.
    void Write(const QByteArray& bytes);

    // Flushes the new file, gives it the permissions of the file it replaces
    // (or the usual ones for a new file), renames it over the target and
    // flushes the folder. The descriptor is closed. Raises EAtomicFile.
    void Commit();
    // Removes the new file; the target stays as it was.
    void Discard();

    bool Committed() const { return committed_; }

    // Writes a whole file in one go.
    static void WriteAll(const QString& target, const QByteArray& bytes);

private:
    QString target_;
    QString temporary_;
    int fd_ = -1;
    bool committed_ = false;
};
