/*
 * Checks the settings layer over the frame's settings file. Reads of a Setting fall back to their
 * defaults without creating the file or the key. Written values read back, booleans are stored as
 * 1 or 0, and values that are not numbers read as the default. TRegistryKey holds writes until
 * Commit. Without a frame, or with a frame whose table has no registry key, writes are dropped.
 */
#include "core/Registry.h"
#include "core/Settings.h"

#include "tests/core/MacroFrameFixture.h"

#include <QFile>

namespace {

QByteArray readAll(const QString& fileName)
{
    QFile f(fileName);
    // An absent or unreadable file gives an empty array, so contains() checks simply fail.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(MacroFrameTest, ReadingNeverCreates)
{
    // A name with no stored value falls back to the default the caller passes, 42 here.
    EXPECT_EQ(ReadSettingInteger(QStringLiteral("Never"), 42), 42);
    EXPECT_EQ(ReadSetting(Setting::ImageLimitSize), 1500);
    EXPECT_TRUE(ReadSetting(Setting::StartWizard));
    EXPECT_EQ(ReadSetting(Setting::DefaultPaperName), QString());
    EXPECT_FALSE(QFile::exists(settingsFile()));
    // Neither the settings file nor the settings key was created by the reads above.
    EXPECT_FALSE(TRegistryKey(SettingsKeyPath()).KeyExists());
}

TEST_F(MacroFrameTest, WrittenValuesReadBackAndBooleansAreOneOrZero)
{
    WriteSetting(Setting::StartWizard, false);
    WriteSetting(Setting::CacheLimit, 2048);
    WriteSetting(Setting::DefaultPaperName, QStringLiteral("A4 2面, ラベル"));
    EXPECT_FALSE(ReadSetting(Setting::StartWizard));
    EXPECT_EQ(ReadSetting(Setting::CacheLimit), 2048);
    EXPECT_EQ(ReadSetting(Setting::DefaultPaperName), QStringLiteral("A4 2面, ラベル"));
    // Getting 0 rather than the default 7 shows that false was stored as 0, not left out.
    EXPECT_EQ(ReadSettingInteger(QStringLiteral("StartWizard"), 7), 0);
    WriteSetting(Setting::StartWizard, true);
    EXPECT_EQ(ReadSettingInteger(QStringLiteral("StartWizard"), 7), 1);
    // A value that is not a number reads as the default.
    WriteSettingString(QStringLiteral("CacheLimit"), QStringLiteral("lots"));
    EXPECT_EQ(ReadSetting(Setting::CacheLimit), 0);
}

TEST_F(MacroFrameTest, ProxyPortThatIsNotANumberCountsAs80)
{
    // With nothing stored the port reads as 80, the same as for a value that is not a number.
    EXPECT_EQ(ProxyPortNumber(), 80);
    WriteSetting(Setting::ProxyPort, QStringLiteral("8080"));
    EXPECT_EQ(ProxyPortNumber(), 8080);
    WriteSetting(Setting::ProxyPort, QStringLiteral("http"));
    EXPECT_EQ(ProxyPortNumber(), 80);
}

TEST_F(MacroFrameTest, SubKeysKeepTheirValuesApart)
{
    TRegistryKey history(ExpandMacros(QStringLiteral("$(OpenFileHistory)")));
    EXPECT_FALSE(history.KeyExists());
    history.WriteString(QStringLiteral("File0"), QStringLiteral("/home/u/ラベル.vmd"));
    history.WriteString(QStringLiteral("File1"), QStringLiteral("/home/u/b.vmd"));
    // A batch reaches the file when it is committed, in one write.
    EXPECT_FALSE(readAll(settingsFile()).contains("b.vmd"));
    history.Commit();
    EXPECT_TRUE(readAll(settingsFile()).contains("b.vmd"));
    EXPECT_EQ(history.ValueNames(), QStringList({QStringLiteral("File0"), QStringLiteral("File1")}));
    // The subkey shows up among the settings key's key names, but its values are not visible on
    // the parent.
    EXPECT_TRUE(TRegistryKey(SettingsKeyPath()).KeyNames().contains(QStringLiteral("OpenFileHistory")));
    EXPECT_FALSE(TRegistryKey(SettingsKeyPath()).ValueExists(QStringLiteral("File0")));
    history.DeleteKey();
    EXPECT_FALSE(history.KeyExists());
}

TEST(SettingsWithoutFrame, DefaultsAndDroppedWrites)
{
    ASSERT_EQ(TAppFrame::Instance(), nullptr);
    WriteSettingInteger(QStringLiteral("Banding"), 5);
    // The write had nowhere to go, so Banding still reads its default of 1.
    EXPECT_EQ(ReadSetting(Setting::Banding), 1);
    TAppFrame frame;  // a frame whose table has no registry key
    WriteSettingInteger(QStringLiteral("Banding"), 5);
    EXPECT_EQ(ReadSetting(Setting::Banding), 1);
}

}  // namespace
