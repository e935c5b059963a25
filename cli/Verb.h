#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The command-line program's verbs. Each verb lives in its own file and
// registers itself with a static CliVerb object:
//
//   static CliVerb verb{"info", "info FILE", "sheets, faces, papers and objects of a document", &runInfo};
//
// A verb returns the process exit code. It reports a usage mistake by
// throwing CliUsageError (exit code 2, with the verb's usage line) and any
// other failure by throwing an Exception (exit code 1, one line on stderr).
struct CliVerb {
    using Run = std::function<int(const QStringList& args)>;
    CliVerb(const char* name, const char* usage, const char* summary, Run run);

    QString name;
    QString usage;
    QString summary;
    Run run;
};

class CliUsageError {
public:
    explicit CliUsageError(QString message) : message_(std::move(message)) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Standard output and error as UTF-8 text.
void CliOut(const QString& text);
void CliErr(const QString& text);
// Raw bytes to standard output.
void CliOutBytes(const QByteArray& bytes);

// Verbs in the order they registered, sorted by name.
QList<const CliVerb*> CliVerbs();
