/*
 * Prints one tab-separated line per paper of a paper catalogue: name, maker, group, distinct face
 * shapes, face count and sheet size in millimetres. Without --catalogue the file is found through
 * the program's path macros, so LoadProgramMacros must run before ExpandMacros. The maker comes
 * from the paper's extra info when that is a TExPaperInfo with a company set; otherwise a fixed
 * placeholder is printed.
 */
#include "cli/Verb.h"
#include "core/Format.h"
#include "core/Messages.h"
#include "core/UAppFrame.h"
#include "paper/UPaperInfoV2.h"

#include <QFileInfo>
#include <QSet>

namespace {

QString describeShapes(const TPaperInfo& paper)
{
    QStringList shapes;
    for (int i = 0; i < paper.GetFaceCount(); ++i) {
        const QString name = FaceShapeDisplayName(paper.GetFaceShape(i));
        // Each shape name appears once, in first-seen order, e.g. circle, rect, circle gives
        // circle+rect.
        if (!shapes.contains(name))
            shapes.append(name);
    }
    return shapes.join(QLatin1Char('+'));
}

QString millimetres(int32_t units)
{
    // Divides by 10 with one decimal place, so 1234 prints as 123.4, matching the mm unit in the
    // output line.
    return QString::number(units / 10.0, 'f', 1);
}

int runPapers(const QStringList& args)
{
    QString file;
    for (int i = 0; i < args.size(); ++i) {
        // A --catalogue with no value after it falls through to the unexpected-argument error.
        if (args[i] == QLatin1String("--catalogue") && i + 1 < args.size())
            file = args[++i];
        else
            throw CliUsageError(QStringLiteral("unexpected argument '%1'").arg(args[i]));
    }
    TAppFrame frame;
    LoadProgramMacros(frame);
    if (file.isEmpty()) {
        // The user's copy once the program has made one, else the shipped one.
        file = ExpandMacros(QStringLiteral("$(SystemPaperInfo)"));
        if (!QFileInfo::exists(file))
            file = ExpandMacros(QStringLiteral("$(SysDataFolder)velmora.ppr"));
    }
    if (!QFileInfo::exists(file))
        throw Exception(Format(Messages::FileNotFound(), {file}));
    // The validator scope is held for the whole loading and listing below.
    TPurposeValidatorScope validator;
    TPapersV2 papers(file, true);
    papers.AttachStandardStores();
    for (int i = 0; i < papers.Count(); ++i) {
        const TPaperInfo* p = papers.Papers(i);
        // The extra info is looked up by paper name in the ExtraInfos store; the dynamic_cast
        // yields null for any other type.
        const auto extra = papers.GetExtraInfo(PaperStores::ExtraInfos, p->PaperName);
        const auto* ex = dynamic_cast<const TExPaperInfo*>(extra.get());
        const QString maker = ex && !ex->Company.isEmpty() ? ex->Company : QStringLiteral("未設定");
        CliOut(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6 x %7 mm\n")
                   .arg(p->PaperName, maker, p->GroupName, describeShapes(*p))
                   .arg(p->GetFaceCount())
                   .arg(millimetres(p->Width()), millimetres(p->Height())));
    }
    return 0;
}

}  // namespace

static CliVerb verb{"papers", "papers [--catalogue FILE]",
                    "the papers of a catalogue: name, maker, group, face shapes, face count, sheet size", &runPapers};
