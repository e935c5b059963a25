// Writes the paper catalogue the program ships from its readable source:
//   make_paper_catalogue SOURCE.json OUTPUT.ppr
#include "paper/PaperCatalogueSource.h"
#include "paper/UPapers.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: make_paper_catalogue SOURCE.json OUTPUT.ppr\n");
        return 2;
    }
    try {
        QFile source(args[1]);
        if (!source.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("cannot read %1").arg(args[1]));
        const auto entries = PaperCatalogueSource::Parse(source.readAll());
        QFile::remove(args[2]);
        TPurposeValidatorScope validator;
        TPapers papers(args[2], false);
        TPurposeList purposes;
        purposes.SetDefaults();
        for (const auto& entry : entries) {
            entry.paper->PurposeList.Assign(purposes);
            papers.AddPaper(*entry.paper);
        }
        papers.Save();
    } catch (const Exception& e) {
        std::fprintf(stderr, "make_paper_catalogue: %s\n", e.what());
        return 1;
    }
    return 0;
}
