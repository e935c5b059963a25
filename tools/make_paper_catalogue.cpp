// Writes the paper catalogue the program ships from its readable source:
//   make_paper_catalogue SOURCE.json OUTPUT.ppr
#include "core/DateTime.h"
#include "paper/PaperCatalogueSource.h"
#include "paper/UPaperInfoV2.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A wrong argument count exits with 2, kept apart from the 1 that any failure while building
    // the catalogue returns.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: make_paper_catalogue SOURCE.json OUTPUT.ppr\n");
        return 2;
    }
    try {
        QFile source(args[1]);
        if (!source.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("cannot read %1").arg(args[1]));
        // The whole source is parsed before the output catalogue is opened.
        const PaperCatalogueSource::TCatalogue catalogue = PaperCatalogueSource::Parse(source.readAll());
        // This scoped object stays alive until the try block ends, so it covers every step up to
        // Save.
        TPurposeValidatorScope validator;
        TPapersV2 papers(args[2], false, true);
        papers.AttachStandardStores();
        TPurposeList purposes;
        // The same default purpose list is set on the catalogue and assigned to each paper before
        // AddPaper.
        purposes.SetDefaults();
        papers.SetPurposeList(purposes);
        for (const auto& entry : catalogue.papers) {
            entry.paper->PurposeList.Assign(purposes);
            papers.AddPaper(*entry.paper);
            // Each paper gets a matching extra record, keyed by its name, that carries its maker
            // and use from the source.
            TExPaperInfo extra;
            extra.PaperName = entry.paper->PaperName;
            extra.Company = entry.maker;
            extra.Purpose = entry.use;
            papers.StoreExtraInfo(PaperStores::ExtraInfos, extra);
        }
        papers.SetCompanyList(catalogue.companies);
        papers.SetGroupList(catalogue.groups);
        papers.WriteGlobalInfo(QStringLiteral("GenreInfo"), catalogue.genreInfo);
        papers.WriteGlobalInfo(QStringLiteral("DirectPrinter"), catalogue.directPrinter);
        TPaperUpdate update;
        update.PPRNo = catalogue.update;
        // The source gives only a date, so the update time is that day at midnight.
        update.LastUpdate = DateTime::FromQDateTime(QDateTime(catalogue.date, QTime(0, 0)));
        papers.SetUpdateInfo(update);
        // Any Exception thrown above skips Save, and the tool prints its message and exits with 1.
        papers.Save();
    } catch (const Exception& e) {
        std::fprintf(stderr, "make_paper_catalogue: %s\n", e.what());
        return 1;
    }
    return 0;
}
