#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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

}  // namespace TestSupport
