#include "core/USingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace {

// The identifier may hold characters a file name cannot ("/", and "\" from
// the registry-style names): keep it readable but safe.
QString fileNameFor(const QString& id)
{
    QString name;
    for (QChar c : id)
        name += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20) ? QLatin1Char('_') : c;
    return name + QStringLiteral(".lock");
}

}  // namespace

QString TSingleInstance::DefaultRuntimeDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

TSingleInstance::TSingleInstance(const QString& id, const QString& runtimeDir)
{
    const QString dir = runtimeDir.isEmpty() ? DefaultRuntimeDir() : runtimeDir;
    QDir().mkpath(dir);
    fileName_ = QDir(dir).filePath(fileNameFor(id));
    lock_ = std::make_unique<QLockFile>(fileName_);
    // The lock lives as long as the program; it must never be taken as stale
    // because it is old, only because its process is gone.
    lock_->setStaleLockTime(0);
}

TSingleInstance::~TSingleInstance()
{
    Release();
}

bool TSingleInstance::Acquire()
{
    if (held_)
        return true;
    held_ = lock_->tryLock(0);
    return held_;
}

void TSingleInstance::Release()
{
    if (held_)
        lock_->unlock();
    held_ = false;
}
