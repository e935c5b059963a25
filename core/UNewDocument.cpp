/*
 * Builds the paper setup a new document starts from, and brings old paper group names up to date.
 * ChooseDefaultPaper reads the settings against the catalogue; CreateDefaultDocument applies that
 * choice to a fresh document and then clears its modified flag; ConvertGroupName rewrites a
 * paper's group from an old=new list.
 */
#include "core/UNewDocument.h"

#include "core/Settings.h"
#include "core/ULabelData.h"
#include "paper/UPaperInfoV2.h"
#include "paper/UVelmoraCDPapers.h"

TDefaultPaper ChooseDefaultPaper(const TPapersV2& catalogue)
{
    TDefaultPaper choice;
    // With an empty catalogue the choice carries no paper, and CreateDefaultDocument leaves the
    // document on whatever paper it was built with.
    if (catalogue.Count() == 0)
        return choice;
    int index = catalogue.IndexOfPaper(ReadSetting(Setting::DefaultPaperName));
    // A setting naming no catalogue entry falls back to the first entry.
    if (index < 0)
        index = 0;
    // A disc printer's paper is adapted to the printer when it is printed
    // (the effective paper); the document keeps the catalogue's own copy.
    choice.paper = catalogue.Papers(index)->Clone();
    choice.paper->Landscape = ReadSetting(Setting::DefaultLandScape);
    // A free paper is always designed separately; DefaultDesign applies only to the other paper
    // kinds.
    choice.separately = dynamic_cast<const TFreePaperInfo*>(choice.paper.get()) ? true
                                                                               : ReadSetting(Setting::DefaultDesign);
    const QString name = choice.paper->PaperName;
    if (auto extra = catalogue.GetExtraInfo(PaperStores::ExtraInfos, name)) {
        if (auto* ex = dynamic_cast<TExPaperInfo*>(extra.get())) {
            // Ownership moves into the choice only when the cast succeeds; otherwise the object
            // stays with `extra` and is freed when the block ends.
            extra.release();
            choice.extra.reset(ex);
        }
    }
    if (auto image = catalogue.GetExtraInfo(PaperStores::PaperImages, name)) {
        if (auto* im = dynamic_cast<TImagePaperInfo*>(image.get())) {
            image.release();
            choice.image.reset(im);
        }
    }
    return choice;
}

std::unique_ptr<TLabelData> CreateDefaultDocument(const TPapersV2& catalogue, const TProductDB* productDB)
{
    auto document = std::make_unique<TLabelData>(productDB);
    const TDefaultPaper choice = ChooseDefaultPaper(catalogue);
    if (choice.paper) {
        document->ChangePaper(*choice.paper);
        document->SeparatelyDesign = choice.separately;
        document->SetImagePaperInfo(choice.image.get());
        document->SetExPaperInfo(choice.extra.get());
    }
    // Cleared last, so the paper changes made just above do not count as edits by the user.
    document->SetModified(false);
    return document;
}

bool ConvertGroupName(const TPapersV2& catalogue, TPaperInfo& paper)
{
    QStringList lines;
    catalogue.ReadGlobalInfo(QStringLiteral("GroupConvertList"), lines);
    // The fixed direct-print entry comes after the catalogue's own lines, so a catalogue line with
    // the same old name is found first and wins.
    lines.append(QStringLiteral("Direct Print=Canon (シリーズ共通)"));
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 skips lines without '=' and lines that start with '='. The old name must match
        // the group exactly, case included.
        if (eq <= 0 || line.left(eq) != paper.GroupName)
            continue;
        const QString renamed = line.mid(eq + 1);
        // A line that maps a name to itself stops the search and reports no change.
        if (renamed == paper.GroupName)
            return false;
        paper.GroupName = renamed;
        return true;
    }
    return false;
}
