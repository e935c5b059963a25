#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <gtest/gtest.h>

// Helpers shared by the tests of every subsystem.
namespace TestSupport {

// The repository's root and the build folder.
QString SourceDir();
QString BinaryDir();

// A folder in the build tree where a test may leave files to look at
// (rendered images and the like); created on demand.
QString OutputDir(const QString& subfolder);

// Reads a whole file; fails the calling test when it cannot.
QByteArray ReadFile(const QString& path);

// Runs a program with arguments and returns its exit code; stdout and stderr
// are captured into the given strings when non-null. -1 when it cannot start.
int Run(const QString& program, const QStringList& args, QByteArray* out = nullptr, QByteArray* err = nullptr,
        const QByteArray& input = {});

// True when the program can be found on PATH.
bool HaveProgram(const QString& program);
// True when the system's Python (/usr/bin/python3) can import the module.
bool HavePythonModule(const QString& module);

// Second processes some tests need (a clipboard owner on a private X
// server, say): the test file registers the process's body under a name and
// starts its own program with HelperArguments(name); the test main runs the
// body instead of the tests when it is given those arguments.
using THelperBody = std::function<int()>;
struct THelperRegistration {
    THelperRegistration(const char* name, THelperBody body);
};
QStringList HelperArguments(const QString& name);
// The exit code of the helper the arguments ask for, or -1 for a test run.
int RunHelperIfAsked(const QStringList& arguments);

// Whether a missing peer (a program, font or data set a test compares
// against) fails the test instead of skipping it: set by VELMORA_REQUIRE_PEERS=1,
// which scripts/test.sh (and so CI) exports.
bool PeersRequired();

}  // namespace TestSupport

// Stops a test whose peer is missing: a failure where peers are required, a
// skip for a developer running a test by hand. Use in the test body or SetUp.
#define VELMORA_REQUIRE_PEER(present, what)                                 \
    do {                                                                    \
        if (!(present)) {                                                   \
            if (TestSupport::PeersRequired())                               \
                FAIL() << "missing peer: " << (what);                       \
            else                                                            \
                GTEST_SKIP() << "missing peer: " << (what);                 \
        }                                                                   \
    } while (false)
