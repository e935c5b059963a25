// velmora-cli resave IN OUT: opens a document and saves it as the editor
// does, so that missing previews are made and every face is compressed.
#include "cli/Verb.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/Messages.h"
#include "document/ULabelData.h"

#include <QFileInfo>

namespace {

int runResave(const QStringList& args)
{
    if (args.size() != 2)
        throw CliUsageError(QStringLiteral("a document and the file to save it as expected"));
    if (!QFileInfo(args[0]).isFile())
        throw Exception(Format(Messages::FileNotFound(), {args[0]}));
    TLabelData doc;
    doc.LoadFromFile(args[0]);
    doc.LastSave = DateTime::Now();
    doc.SaveToFile(args[1]);
    CliOut(QStringLiteral("%1\n").arg(args[1]));
    return 0;
}

}  // namespace

static CliVerb verb{"resave", "resave IN OUT", "open a document and save it as the editor does (previews made, faces compressed)",
                    &runResave};
