#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Keeps a second copy of the program from starting: a lock file named after
// the instance identifier in the user's runtime folder, held until the
// process ends. A lock left behind by a crashed process is taken over.
class TSingleInstance {
public:
    // `id` is the expanded instance identifier ($(SysMutexID)).
    explicit TSingleInstance(const QString& id, const QString& runtimeDir = {});
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // True when this process now holds the lock (or already did).
    bool Acquire();
    void Release();

    const QString& LockFileName() const { return fileName_; }

    // The folder for the lock: XDG_RUNTIME_DIR, else the temporary folder.
    static QString DefaultRuntimeDir();

private:
    QString fileName_;
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
};
