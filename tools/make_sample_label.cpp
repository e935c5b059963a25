// Writes the sample label document the program ships, with the program's
// own document code:
//   make_sample_label CATALOGUE.ppr PRODUCTS.cdb OUTPUT.vmd
// The disc sheet uses a disc label paper of the generated catalogue, the
// second sheet a case insert, and the document carries a name and the
// product and creator records of the shipped database.
#include "document/ULabelData.h"
#include "paper/UPaperInfoV2.h"
#include "paper/UProductInfo.h"
#include "paper/UVelmoraCDPapers.h"

#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {

const QString kDiscPaper = QStringLiteral("A4 CD/DVDラベル 2面 外径117mm 内径41mm");
const QString kCasePaper = QStringLiteral("A4 CDケース表紙+裏表紙");

void usePaper(TLabelData& document, TPapersV2& catalogue, const QString& name, bool separately)
{
    const int index = catalogue.IndexOfPaper(name);
    if (index < 0)
        throw Exception(QStringLiteral("the catalogue has no paper \"%1\"").arg(name));
    const TPaperInfo& paper = *catalogue.Papers(index);
    document.ChangePaper(paper);
    document.SeparatelyDesign = separately;
    const auto extra = catalogue.GetExtraInfo(PaperStores::ExtraInfos, name);
    document.SetExPaperInfo(dynamic_cast<const TExPaperInfo*>(extra.get()));
    const auto images = catalogue.GetExtraInfo(PaperStores::PaperImages, name);
    document.SetImagePaperInfo(dynamic_cast<const TImagePaperInfo*>(images.get()));
}

}  // namespace

int main(int argc, char** argv)
{
    // Rendering the previews needs fonts and painting, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: make_sample_label CATALOGUE.ppr PRODUCTS.cdb OUTPUT.vmd\n");
        return 2;
    }
    try {
        TPapersV2 catalogue(args[1], true);
        catalogue.AttachStandardStores();
        TProductDB products(args[2]);
        products.Load();

        TLabelData document(&products);
        document.DataName = QStringLiteral("サンプルラベル");
        document.SetSheetName(QStringLiteral("ディスク"));
        usePaper(document, catalogue, kDiscPaper, false);
        document.NewSheet();
        document.SetSheetName(QStringLiteral("ケース"));
        usePaper(document, catalogue, kCasePaper, true);
        document.SelectSheet(0);
        document.SaveToFile(args[3]);
    } catch (const Exception& e) {
        std::fprintf(stderr, "make_sample_label: %s\n", e.what());
        return 1;
    }
    return 0;
}
