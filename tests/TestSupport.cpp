/*
 * Implements the shared test helpers: build-time paths, an output folder, whole-file reads that
 * fail the test on error, child processes run through QProcess, and a name-keyed registry of
 * helper-process bodies. THelperRegistration objects fill the registry, usually from static
 * initializers. The test main then asks RunHelperIfAsked whether to run one of those bodies
 * instead of the tests.
 */
#include "tests/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <map>
#include <gtest/gtest.h>

namespace TestSupport {

QString SourceDir()
{
    return QStringLiteral(VELMORA_SOURCE_DIR);
}

QString BinaryDir()
{
    return QStringLiteral(VELMORA_BINARY_DIR);
}

QString OutputDir(const QString& subfolder)
{
    const QString path = BinaryDir() + QStringLiteral("/test-output/") + subfolder;
    QDir().mkpath(path);
    return path;
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return f.readAll();
}

int Run(const QString& program, const QStringList& args, QByteArray* out, QByteArray* err, const QByteArray& input)
{
    QProcess p;
    p.start(program, args);
    // Starting may take up to 10 s. The process is then given up to 300 s to finish.
    if (!p.waitForStarted(10000))
        return -1;
    if (!input.isEmpty())
        p.write(input);
    // Standard input is closed even when no input is given, so a child that reads it sees end of
    // file.
    p.closeWriteChannel();
    p.waitForFinished(300000);
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    // A crash gives -1, the same as a failed start.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool HaveProgram(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

bool HavePythonModule(const QString& module)
{
    // Exit code 0 means the import succeeded.
    return Run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import ") + module}) == 0;
}

namespace {

std::map<QString, THelperBody>& helpers()
{
    // A function-local static, so registrations made during other files' static initialization
    // find the map already constructed.
    static std::map<QString, THelperBody> registered;
    return registered;
}

}  // namespace

THelperRegistration::THelperRegistration(const char* name, THelperBody body)
{
    // A second registration under the same name replaces the first.
    helpers()[QString::fromLatin1(name)] = std::move(body);
}

QStringList HelperArguments(const QString& name)
{
    return {QStringLiteral("--velmora-test-helper"), name};
}

int RunHelperIfAsked(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--velmora-test-helper"));
    // The flag must be followed by a name. An unknown name gives 2, which a caller can tell apart
    // from -1 for a test run.
    if (at < 0 || at + 1 >= arguments.size())
        return -1;
    const auto it = helpers().find(arguments[at + 1]);
    return it == helpers().end() ? 2 : it->second();
}

bool PeersRequired()
{
    // Only the exact value "1" counts.
    return qgetenv("VELMORA_REQUIRE_PEERS") == "1";
}

}  // namespace TestSupport
