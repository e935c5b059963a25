// velmora-cli render FILE [--sheet S] [--face F] (--dpi D | --scale 100|187|375) [--outline] -o OUT
// writes one face of a document as a picture, exactly as the editor's
// export does (a PDF gets one page of the face's true size). --outline adds
// the face's cut line for proofs; exports never carry it.
#include "cli/Verb.h"
#include "core/Format.h"
#include "core/Messages.h"
#include "document/UFaceExport.h"
#include "editor/FaceSite.h"
#include "document/ULabelData.h"

#include <QFileInfo>

namespace {

int numberArgument(const QStringList& args, qsizetype& i, const QString& option)
{
    if (i + 1 >= args.size())
        throw CliUsageError(QStringLiteral("%1 needs a value").arg(option));
    bool ok = false;
    const int value = args[++i].toInt(&ok);
    if (!ok)
        throw CliUsageError(QStringLiteral("%1: '%2' is not a number").arg(option, args[i]));
    return value;
}

// Sheets and faces count from 0: a negative one is a mistake, never "the
// current one".
int indexArgument(const QStringList& args, qsizetype& i, const QString& option)
{
    const int value = numberArgument(args, i, option);
    if (value < 0)
        throw CliUsageError(QStringLiteral("%1 must be 0 or more").arg(option));
    return value;
}

int runRender(const QStringList& args)
{
    QString file, out;
    // -1: not given (the document's own sheet and face).
    int sheet = -1, face = -1, dpi = 0, scale = 0;
    bool outline = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--sheet")) {
            sheet = indexArgument(args, i, arg);
        } else if (arg == QLatin1String("--face")) {
            face = indexArgument(args, i, arg);
        } else if (arg == QLatin1String("--dpi")) {
            dpi = numberArgument(args, i, arg);
        } else if (arg == QLatin1String("--scale")) {
            scale = numberArgument(args, i, arg);
        } else if (arg == QLatin1String("--outline")) {
            outline = true;
        } else if (arg == QLatin1String("-o") || arg == QLatin1String("--output")) {
            if (i + 1 >= args.size())
                throw CliUsageError(QStringLiteral("-o needs a file name"));
            out = args[++i];
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            throw CliUsageError(QStringLiteral("unknown option '%1'").arg(arg));
        } else if (file.isEmpty()) {
            file = arg;
        } else {
            throw CliUsageError(QStringLiteral("one document expected"));
        }
    }
    if (file.isEmpty())
        throw CliUsageError(QStringLiteral("no document given"));
    if (out.isEmpty())
        throw CliUsageError(QStringLiteral("no output file given (-o)"));
    if ((dpi != 0) == (scale != 0))
        throw CliUsageError(QStringLiteral("give either --dpi or --scale"));
    if (dpi < 0 || dpi > 2400)
        throw CliUsageError(QStringLiteral("--dpi must lie between 1 and 2400"));
    if (scale != 0 && scale != 100 && scale != 187 && scale != 375)
        throw CliUsageError(QStringLiteral("--scale must be 100, 187 or 375"));
    const FaceExport::TImageKind kind = FaceExport::KindOfFile(out);
    if (!QFileInfo(file).isFile())
        throw Exception(Format(Messages::FileNotFound(), {file}));

    TLabelData document;
    document.LoadFromFile(file);
    if (sheet >= 0) {
        if (sheet >= document.SheetCount())
            throw Exception(QStringLiteral("シート%1はありません (シート数 %2)").arg(sheet).arg(document.SheetCount()));
        document.SelectSheet(sheet);
    }
    if (face < 0)
        face = document.CurrentLabelNo;
    if (scale != 0)
        dpi = FaceExport::ScreenDpi;
    else
        scale = 100;
    FaceSite::ExportFace(document, face, dpi, scale, out, kind, outline);
    return 0;
}

}  // namespace

static CliVerb verb{"render",
                    "render FILE [--sheet S] [--face F] (--dpi D | --scale 100|187|375) [--outline] -o OUT.png|jpg|bmp|pdf",
                    "one face of a document as a picture, as the editor exports it (sheets and faces count from 0; "
                    "--outline adds the face's cut line as a guide)",
                    &runRender};
