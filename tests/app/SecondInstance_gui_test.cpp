/*
 * Runs the built program twice against a private, empty set of XDG directories on the offscreen Qt
 * platform, so no real user configuration is touched. The first process is polled until its lock
 * file appears, and only then is the second started. The second must exit with code 1 and the
 * already-running message on standard error while the first is still running.
 */
#include "core/Version.h"
#include "tests/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

// Two real starts of the program for one user: the second is refused with
// the already-running message while the first goes on.
TEST(SecondInstance, IsRefusedWhileTheFirstRuns)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* sub : {"config", "data", "cache", "runtime"})
        QDir().mkpath(home.filePath(QLatin1String(sub)));
    // The runtime directory is made owner-only (mode 0700), the mode XDG runtime directories are
    // expected to have.
    QFile::setPermissions(home.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const QString program = TestSupport::BinaryDir() + "/velmora";

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted());
    // The first instance holds its lock once it has passed its start checks.
    const QString lock = home.filePath(
        QStringLiteral("runtime/Velmora.%1.%2.Quarnet.Japan.lock").arg(VELMORA_VERSION_MAJOR).arg(VELMORA_VERSION_MINOR));
    QElapsedTimer waited;
    waited.start();
    // Polls every 50 ms for up to 20 s and stops early if the first process exits, so a crash is
    // reported with its standard error instead of a long wait.
    while (!QFile::exists(lock) && waited.elapsed() < 20000 && first.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(lock)) << first.readAllStandardError().toStdString();

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardError()).contains(QStringLiteral("Velmoraは、すでに実行中です")));

    EXPECT_EQ(first.state(), QProcess::Running);
    // terminate asks the process to end; kill is used only if it hasn't finished within 10 s, so
    // no process outlives the test.
    first.terminate();
    if (!first.waitForFinished(10000)) {
        first.kill();
        first.waitForFinished();
    }
}
