/*
 * TSingleInstance holds a lock file named from an id inside a given folder. Acquire succeeds for
 * the current holder and for a lock left by a process that is no longer running. Another holder of
 * the same id is refused until the first calls Release, while a different id has its own lock.
 */
#include "core/USingleInstance.h"

#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SingleInstance, ASecondHolderIsRefusedUntilTheFirstLetsGo)
{
    QTemporaryDir dir;
    const QString id = QStringLiteral("Velmora.1.0.Test/Id");
    TSingleInstance first(id, dir.path());
    ASSERT_TRUE(first.Acquire());
    EXPECT_TRUE(first.Acquire());  // holding it already counts
    EXPECT_TRUE(QFile::exists(first.LockFileName()));
    // The slash in the id does not reach the file name as it stands, so the lock stays inside the
    // given folder.
    EXPECT_FALSE(first.LockFileName().contains(QStringLiteral("Test/Id")));

    TSingleInstance second(id, dir.path());
    EXPECT_FALSE(second.Acquire());
    TSingleInstance other(QStringLiteral("Another.1.0"), dir.path());
    EXPECT_TRUE(other.Acquire());

    first.Release();
    EXPECT_TRUE(second.Acquire());
}

TEST(SingleInstance, TheLockOfAProcessThatIsGoneIsTakenOver)
{
    QTemporaryDir dir;
    TSingleInstance instance(QStringLiteral("Velmora.1.0"), dir.path());
    QFile stale(instance.LockFileName());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // A process number no running process has, on this machine.
    stale.write("2147483000\nvelmora\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    EXPECT_TRUE(instance.Acquire());
}
