/*
 * Entry point of velmora-cli. Each verb file defines a static CliVerb whose constructor registers
 * it by name, and main looks up the first argument there after handling the version and help
 * words. Before anything else it makes Qt run without a display, then passes the remaining
 * arguments to the verb. Results become exit codes: the verb's own code, 2 for usage errors and 1
 * for any other std::exception. Text is written as UTF-8 straight to stdout and stderr.
 */
#include "album/UMP3FileInfo.h"
#include "cli/Verb.h"
#include "core/Exception.h"
#include "core/Version.h"
#include "graphics/UMp3Image.h"

#include <QGuiApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>

namespace {

// A function-local static is constructed on first use, so CliVerb constructors running during
// other files' static initialization can register whatever the initialization order between files
// is.
std::map<QString, const CliVerb*>& registry()
{
    static std::map<QString, const CliVerb*> verbs;
    return verbs;
}

void printHelp()
{
    QString text = QStringLiteral("Velmora %1 — labels for CD/DVD media and their cases, without a window.\n\n"
                                  "usage: velmora-cli VERB [ARGS...]\n"
                                  "       velmora-cli --version\n"
                                  "       velmora-cli help\n\n"
                                  "verbs:\n")
                       .arg(QLatin1String(VELMORA_VERSION));
    // CliVerbs lists the verbs in std::map order, so help shows them sorted by name.
    for (const CliVerb* verb : CliVerbs())
        text += QStringLiteral("  %1\n      %2\n").arg(verb->usage, verb->summary);
    CliOut(text);
}

int usageError(const QString& message, const QString& usage)
{
    CliErr(QStringLiteral("velmora-cli: %1\n").arg(message));
    if (!usage.isEmpty())
        CliErr(QStringLiteral("usage: velmora-cli %1\n").arg(usage));
    else
        CliErr(QStringLiteral("run 'velmora-cli help' for the list of verbs\n"));
    // 2 keeps usage errors apart from runtime failures, which return 1.
    return 2;
}

}  // namespace

CliVerb::CliVerb(const char* n, const char* u, const char* s, Run r)
    : name(QString::fromUtf8(n)), usage(QString::fromUtf8(u)), summary(QString::fromUtf8(s)), run(std::move(r))
{
    // A second verb registered under the same name replaces the first one.
    registry()[name] = this;
}

QList<const CliVerb*> CliVerbs()
{
    QList<const CliVerb*> list;
    for (const auto& [name, verb] : registry())
        list.append(verb);
    return list;
}

void CliOut(const QString& text)
{
    CliOutBytes(text.toUtf8());
}

void CliOutBytes(const QByteArray& bytes)
{
    // The bytes are written unconverted, so "storage cat" reproduces a stream exactly.
    std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
}

void CliErr(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
}

int main(int argc, char** argv)
{
    // Rendering needs fonts and painting but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // The session has none (a cron job, a container): use a private one
        // instead of letting the toolkit warn on every run.
        // The name is predictable, so it is used only when it is a real
        // folder of ours that nobody else may enter.
        const QByteArray runtime = QStringLiteral("/tmp/runtime-%1").arg(getuid()).toLocal8Bit();
        ::mkdir(runtime.constData(), 0700);
        // lstat does not follow a symbolic link planted at that name. The result of mkdir is
        // ignored because these checks alone decide whether the folder is used.
        struct stat st {};
        if (::lstat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
            (st.st_mode & 077) == 0)
            qputenv("XDG_RUNTIME_DIR", runtime);
    }
    QGuiApplication app(argc, argv);
    // Music files named as pictures give their cover art, as in the editor.
    UMusicFileImage::Register(&FirstMusicFilePicture);
    QStringList args = app.arguments();
    // The program name is dropped, so args[0] is the verb.
    args.removeFirst();

    if (args.isEmpty())
        return usageError(QStringLiteral("no verb given"), {});
    const QString verbName = args.takeFirst();
    if (verbName == QLatin1String("--version") || verbName == QLatin1String("version")) {
        CliOut(QStringLiteral("velmora-cli %1\n").arg(QLatin1String(VELMORA_VERSION)));
        return 0;
    }
    if (verbName == QLatin1String("help") || verbName == QLatin1String("--help") || verbName == QLatin1String("-h")) {
        printHelp();
        return 0;
    }
    const auto it = registry().find(verbName);
    if (it == registry().end())
        return usageError(QStringLiteral("unknown verb '%1'").arg(verbName), {});
    const CliVerb* verb = it->second;
    try {
        const int rc = verb->run(args);
        std::fflush(stdout);
        return rc;
    } catch (const CliUsageError& e) {
        return usageError(e.message(), verb->usage);
    } catch (const std::exception& e) {
        CliErr(QStringLiteral("velmora-cli %1: %2\n").arg(verb->name, ExceptionMessage(e)));
        return 1;
    }
}
