/*
 * Runs the fonts verb and checks its listing: tab-separated face lines ending in yes or no for
 * vertical forms, then substitution and fallback lines. An extra argument exits 2.
 */
#include "tests/TestSupport.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(CliFonts, ListsFacesVerticalFormsAndSubstitutions)
{
    QByteArray out, err;
    const QString cli = TestSupport::BinaryDir() + QStringLiteral("/velmora-cli");
    ASSERT_EQ(TestSupport::Run(cli, {QStringLiteral("fonts")}, &out, &err), 0) << err.toStdString();
    const QString text = QString::fromUtf8(out);
    VELMORA_REQUIRE_PEER(text.contains(QStringLiteral("IPAPGothic")), "the IPA fonts (fonts-ipafont)");
    // Newlines anchor the whole line: the name, the bracketed style, a path ending in the font
    // file, and yes.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\nIPAPGothic \\[Regular\\]\t[^\t]*ipagp\\.ttf\tyes\n"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\tno\n"))) << "faces without vertical forms are marked";
    EXPECT_TRUE(text.contains(QString::fromUtf16(u"ＭＳ Ｐゴシック -> IPAPGothic")));
    EXPECT_TRUE(text.contains(QString::fromUtf16(u"fallback for fonts not installed: ＭＳ Ｐゴシック")));

    EXPECT_EQ(TestSupport::Run(cli, {QStringLiteral("fonts"), QStringLiteral("extra")}, &out, &err), 2);
}

}  // namespace
