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

bool keyringUnavailable(const QKeychain::Job& job)
{
    return job.error() == QKeychain::NoBackendAvailable || job.error() == QKeychain::NotImplemented ||
           job.error() == QKeychain::OtherError || job.error() == QKeychain::AccessDenied;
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
        throw ERegistryException(QStringLiteral("設定を保存できません(%1)").arg(QDir::toNativeSeparators(path)));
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
    if (runJob(job) && job.error() == QKeychain::NoError)
        return job.textData();
    return readFallback();
}

void Write(const QString& password)
{
    if (password.isEmpty()) {
        QKeychain::DeletePasswordJob job(kService);
        job.setKey(kKey);
        runJob(job);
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
    if (!finished || keyringUnavailable(job)) {
        writeFallback(password);
        return;
    }
    throw ERegistryException(QStringLiteral("設定を保存できません(%1)").arg(job.errorString()));
}

}  // namespace ProxyPassword
