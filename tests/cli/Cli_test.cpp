/*
 * Runs the command-line program and checks its basic replies. --version prints its name and
 * version to standard output, and help prints the usage. A missing or unknown verb exits with code
 * 2, a message on standard error and nothing on standard output.
 */
#include "core/Version.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Path of the program under test in the build's binary folder.
QString cli()
{
    return TestSupport::BinaryDir() + QStringLiteral("/velmora-cli");
}

TEST(Cli, VersionHelpAndUsageErrors)
{
    QByteArray out, err;
    EXPECT_EQ(TestSupport::Run(cli(), {"--version"}, &out, &err), 0);
    EXPECT_EQ(out, QByteArray("velmora-cli " VELMORA_VERSION "\n"));
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();

    EXPECT_EQ(TestSupport::Run(cli(), {"help"}, &out, &err), 0);
    EXPECT_TRUE(out.contains("usage: velmora-cli VERB"));

    struct Case { QStringList args; const char* message; };
    const Case cases[] = {
        {{}, "no verb given"},
        {{"frobnicate"}, "unknown verb 'frobnicate'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TestSupport::Run(cli(), c.args, &out, &err), 2) << c.message;
        EXPECT_TRUE(err.contains(c.message)) << err.toStdString();
        EXPECT_TRUE(out.isEmpty());
    }
}

}  // namespace
