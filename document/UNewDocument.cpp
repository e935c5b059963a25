/*
 * Builds a fresh document on the default catalogue paper, and maps old paper-group names to
 * current ones through the catalogue's conversion list. CreateDefaultDocument clones the chosen
 * paper before setting its orientation, so the catalogue's entry is left as it was. It then
 * attaches the image and extra information that the catalogue keeps under that paper's name.
 */
#include "document/UNewDocument.h"

#include "core/Settings.h"
#include "document/ULabelData.h"
#include "paper/UPaperInfoV2.h"
#include "paper/UVelmoraCDPapers.h"

std::unique_ptr<TLabelData> CreateDefaultDocument(const TPapersV2& catalogue, const TProductDB* productDB)
{
    auto document = std::make_unique<TLabelData>(productDB);
    if (catalogue.Count() > 0) {
        // A negative index means the setting names no paper in the catalogue, so the first paper
        // is used.
        int index = catalogue.IndexOfPaper(ReadSetting(Setting::DefaultPaperName));
        if (index < 0)
            index = 0;
        // A disc printer's paper is adapted to the printer when it is printed
        // (the effective paper); the document keeps the catalogue's own copy.
        const std::unique_ptr<TPaperInfo> paper = catalogue.Papers(index)->Clone();
        paper->Landscape = ReadSetting(Setting::DefaultLandScape);
        document->ChangePaper(*paper);
        document->SeparatelyDesign =
            dynamic_cast<const TFreePaperInfo*>(paper.get()) ? true : ReadSetting(Setting::DefaultDesign);
        const auto image = catalogue.GetExtraInfo(PaperStores::PaperImages, paper->PaperName);
        // The cast gives null when no image information is stored under the name or it has another
        // type.
        document->SetImagePaperInfo(dynamic_cast<const TImagePaperInfo*>(image.get()));
        const auto extra = catalogue.GetExtraInfo(PaperStores::ExtraInfos, paper->PaperName);
        document->SetExPaperInfo(dynamic_cast<const TExPaperInfo*>(extra.get()));
    }
    // Set last, so the paper and info setters above do not leave a new document flagged as
    // changed.
    document->SetModified(false);
    return document;
}

bool ConvertGroupName(const TPapersV2& catalogue, TPaperInfo& paper)
{
    QStringList lines;
    catalogue.ReadGlobalInfo(QStringLiteral("GroupConvertList"), lines);
    // Appended after the catalogue's lines, so a catalogue line for the same old name wins: the
    // loop returns at the first match.
    lines.append(QStringLiteral("Direct Print=Canon (シリーズ共通)"));
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without '=' or with an empty old name; for "A=B", eq is 1, the old name is
        // "A" and the new one "B".
        if (eq <= 0 || line.left(eq) != paper.GroupName)
            continue;
        const QString renamed = line.mid(eq + 1);
        // A line that maps a name to itself counts as no rename and ends the search.
        if (renamed == paper.GroupName)
            return false;
        paper.GroupName = renamed;
        return true;
    }
    return false;
}
