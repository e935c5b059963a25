/*
 * Tests TIniFile's reading rules on bytes encoded with CodePage, and ProductPath's mapping of
 * Windows-style relative paths onto a case-sensitive file tree.
 */
#include "core/CodePage.h"
#include "core/IniFile.h"
#include "core/ProductPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(IniFile, WindowsProfileRules)
{
    // Lines end in \r\n, a bare \r or a bare \n. The later count=99, the repeated [general]
    // section and its key must all be ignored.
    const QByteArray bytes = CodePage::fromUnicode(QString::fromUtf16(
        u"; product data\r\n"
        u"[General]\r\n"
        u"Count = 3\r"
        u"Title=ラベル, CD\n"
        u"count=99\r\n"
        u"Quoted=\"  spaced  \"\r\n"
        u"Hex=$1F\r\n"
        u"Bad=abc\r\n"
        u"[general]\r\n"
        u"Late=ignored\r\n"
        u"[Items]\r\n"
        u"A=1\r\n"
        u"B=x=y\r\n"));
    const TIniFile ini = TIniFile::FromBytes(bytes);

    EXPECT_EQ(ini.ReadInteger("GENERAL", "COUNT"), 3);  // first duplicate wins, any case
    EXPECT_EQ(ini.ReadString("General", "Title"), QStringLiteral("ラベル, CD"));
    EXPECT_EQ(ini.ReadString("General", "Quoted"), QStringLiteral("  spaced  "));
    // $1F is read as hexadecimal, giving 31.
    EXPECT_EQ(ini.ReadInteger("General", "Hex"), 31);
    // A value that is not a number yields the given default.
    EXPECT_EQ(ini.ReadInteger("General", "Bad", -1), -1);
    EXPECT_FALSE(ini.ValueExists("General", "Late"));
    // Only the first = separates the key from the value.
    EXPECT_EQ(ini.ReadString("Items", "B"), QStringLiteral("x=y"));
    EXPECT_EQ(ini.ReadString("Missing", "A", "def"), QStringLiteral("def"));
    EXPECT_EQ(ini.ReadSections(), QStringList({"General", "Items"}));
    EXPECT_EQ(ini.ReadSection("items"), QStringList({"A", "B"}));
    EXPECT_EQ(ini.ReadSectionValues("Items"), QStringList({"A=1", "B=x=y"}));
    EXPECT_TRUE(ini.ReadBool("Items", "A"));
}

TEST(IniFile, MissingFileIsEmpty)
{
    // A file that does not exist reads as empty rather than failing.
    const TIniFile ini(QStringLiteral("/nonexistent/velmora.ini"));
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_EQ(ini.ReadInteger("a", "b", 5), 5);
}

TEST(ProductPath, ResolvesWindowsPathsCaseInsensitively)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    QDir().mkpath(root + "/data/Template");
    QDir().mkpath(root + "/data/Font");
    for (const char* f : {"/data/Template/Template.dat", "/data/Font/b.bmp", "/data/Font/a.BMP", "/data/Font/notes.txt"}) {
        QFile file(root + f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case { const char* relative; const char* expected; };
    // Data\Font\*.bmp matches both bitmaps regardless of case, and a.BMP, which sorts before
    // b.bmp, is expected. A path through .. resolves to nothing.
    const Case cases[] = {
        {"Data\\Template\\Template.dat", "/data/Template/Template.dat"},
        {"DATA\\TEMPLATE\\template.DAT", "/data/Template/Template.dat"},
        {"data/template/./Template.dat", "/data/Template/Template.dat"},
        {"Data\\Font\\*.bmp", "/data/Font/a.BMP"},
        {"Data\\F?nt\\*.txt", "/data/Font/notes.txt"},
        {"Data\\Template\\Missing.dat", nullptr},
        {"Data\\..\\data\\Font\\a.bmp", nullptr},
        {"Data\\*.dat", nullptr},  // a pattern matches files only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        // An empty result means the path was not found.
        const QString got = ProductPath::Resolve(root, QString::fromUtf8(c.relative));
        EXPECT_EQ(got, c.expected ? root + QString::fromUtf8(c.expected) : QString());
    }
    // Join turns backslashes into slashes and appends the result to the base.
    EXPECT_EQ(ProductPath::Join("/base", "Data\\X\\y.dat"), QStringLiteral("/base/Data/X/y.dat"));
}

}  // namespace
