#include "core/ProxyPassword.h"

#include "core/Settings.h"
#include "tests/core/MacroFrameFixture.h"

#include <QFile>

namespace {

// The test environment has no keyring service, so the fallback file is used:
// it must be private to the user, and the settings file must never see the
// password.
TEST_F(MacroFrameTest, ProxyPasswordStaysOutOfTheSettingsFile)
{
    WriteSetting(Setting::ProxyAccount, QStringLiteral("alice"));
    ProxyPassword::Write(QStringLiteral("s3cret-パス"));
    EXPECT_EQ(ProxyPassword::Read(), QStringLiteral("s3cret-パス"));
    QFile settings(settingsFile());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_FALSE(settings.readAll().contains("s3cret"));

    if (QFile::exists(ProxyPassword::FallbackFile())) {
        EXPECT_EQ(QFile::permissions(ProxyPassword::FallbackFile()) &
                      (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                  QFileDevice::Permissions());
    }
    ProxyPassword::Write(QString());
    EXPECT_EQ(ProxyPassword::Read(), QString());
    EXPECT_FALSE(QFile::exists(ProxyPassword::FallbackFile()));
}

}  // namespace
