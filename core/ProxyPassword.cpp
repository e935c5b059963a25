#include "core/ProxyPassword.h"

#include "core/AtomicFile.h"
#include "core/MacroTable.h"
#include "core/Registry.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace ProxyPassword {
namespace {

const QString kService = QStringLiteral("Velmora");
const QString kKey = QStringLiteral("ProxyPassword");
constexpr int kKeyringTimeoutMs = 5000;

// Runs a keyring job; false when it did not finish in time (a keyring
// service that hangs counts as none).
bool runJob(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kKeyringTimeoutMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec();
    return finished;
}

// Only a missing keyring service sends the secret to the file. A keyring
// that exists but refuses (locked, access denied by the user or otherwise)
// must not: that would quietly store the secret less safely than the user's
// desktop promises, so the failure is reported instead. The keychain library
// reports a session without any keyring service (no session bus, no secret
// service on it, no keyring library) only as "other error", so that counts
// as no service.
bool keyringUnavailable(bool finished, const QKeychain::Job& job)
{
    switch (finished ? job.error() : QKeychain::NoBackendAvailable) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        return true;
    default:
        return false;
    }
}

QString readFallback()
{
    QFile f(FallbackFile());
    if (!f.open(QIODevice::ReadOnly) || f.size() > 4096)
        return {};
    return QString::fromUtf8(f.readAll());
}

void writeFallback(const QString& password)
{
    const QString path = FallbackFile();
    if (password.isEmpty()) {
        QFile::remove(path);
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        AtomicFile::WriteAll(path, password.toUtf8(), AtomicFile::OwnerOnly);
    } catch (const EAtomicFile&) {
        throw SettingsSaveError(QDir::toNativeSeparators(path));
    }
}

}  // namespace

QString FallbackFile()
{
    return CurrentRuntimeInfo().userConfigDir + QStringLiteral("/proxy-password");
}

QString Read()
{
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(kKey);
    const bool finished = runJob(job);
    if (finished && job.error() == QKeychain::NoError)
        return job.textData();
    // Not in the keyring: it may have been stored while no keyring ran.
    if (keyringUnavailable(finished, job) || job.error() == QKeychain::EntryNotFound)
        return readFallback();
    throw SettingsReadError(job.errorString());
}

void Write(const QString& password)
{
    if (password.isEmpty()) {
        QKeychain::DeletePasswordJob job(kService);
        job.setKey(kKey);
        const bool finished = runJob(job);
        if (!keyringUnavailable(finished, job) && job.error() != QKeychain::NoError &&
            job.error() != QKeychain::EntryNotFound)
            throw SettingsSaveError(job.errorString());
        writeFallback({});
        return;
    }
    QKeychain::WritePasswordJob job(kService);
    job.setKey(kKey);
    job.setTextData(password);
    const bool finished = runJob(job);
    if (finished && job.error() == QKeychain::NoError) {
        writeFallback({});  // the keyring holds it now
        return;
    }
    if (keyringUnavailable(finished, job)) {
        writeFallback(password);
        return;
    }
    throw SettingsSaveError(job.errorString());
}

}  // namespace ProxyPassword
