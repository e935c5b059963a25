/*
 * Checks that a new document built from the stored defaults takes its paper, orientation and
 * face-design mode from the settings, and that renamed paper groups are mapped to their current
 * names. Each case writes three settings, then calls CreateDefaultDocument on the loaded catalogue
 * and product database. It then compares the result's paper, landscape flag, separate-design flag
 * and unmodified state.
 */
#include "core/UNewDocument.h"

#include "core/Settings.h"
#include "core/ULabelData.h"
#include "paper/UPaperInfo.h"
#include "paper/UPaperInfoV2.h"
#include "paper/UVelmoraCDPapers.h"
#include "tests/app/AppFixture.h"

class NewDocumentTest : public AppTest {};

TEST_F(NewDocumentTest, TheDefaultPaperFollowsTheSettings)
{
    start(false);
    const TPapersV2& catalogue = *data_->Papers();
    struct Case {
        QString defaultPaper;
        bool landscape;
        bool design;
        QString expectedPaper;
        bool expectedSeparately;
    };
    const QString first = catalogue.Papers(0)->PaperName;
    const QString free = QStringLiteral("A4 CDケース表紙+裏表紙");
    const QString matrix = QStringLiteral("A4 CDケース表紙 2面 120×120mm");
    // Each row gives the default paper name, landscape, design setting, expected paper and
    // expected separate design. An empty or unknown name falls back to the catalogue's first
    // paper. For a paper that isn't free, the design setting passes straight through to
    // SeparatelyDesign.
    const std::vector<Case> cases{
        {QString(), false, true, first, true},
        {QStringLiteral("どこにもない用紙"), false, false, first, false},
        {matrix, true, false, matrix, false},
        {free, false, false, free, true},  // a free paper always designs its faces separately
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultPaper.toStdString());
        WriteSetting(Setting::DefaultPaperName, c.defaultPaper);
        WriteSetting(Setting::DefaultLandScape, c.landscape);
        WriteSetting(Setting::DefaultDesign, c.design);
        const auto document = CreateDefaultDocument(catalogue, data_->ProductDB());
        ASSERT_NE(document->PaperInfo(), nullptr);
        EXPECT_EQ(document->PaperInfo()->PaperName, c.expectedPaper);
        EXPECT_EQ(document->PaperInfo()->Landscape, c.landscape);
        EXPECT_EQ(document->SeparatelyDesign, c.expectedSeparately);
        EXPECT_FALSE(document->Modified());
        // Only papers whose extra information is a TExPaperInfo have a company to compare; for any
        // other paper this check is skipped.
        const auto extra = catalogue.GetExtraInfo(PaperStores::ExtraInfos, c.expectedPaper);
        if (const auto* ex = dynamic_cast<const TExPaperInfo*>(extra.get())) {
            EXPECT_EQ(document->ExPaperInfo().Company, ex->Company);
        }
    }
}

TEST_F(NewDocumentTest, RenamedPaperGroupsTakeTheirNewName)
{
    start(false);
    auto paper = data_->Papers()->Papers(0)->Clone();
    paper->GroupName = QStringLiteral("Direct Print");
    // ConvertGroupName returns true only when it changed the name. A second call on the renamed
    // group and a call on a group with no mapping both return false and leave the name as it was.
    EXPECT_TRUE(ConvertGroupName(*data_->Papers(), *paper));
    EXPECT_EQ(paper->GroupName, QStringLiteral("Canon (シリーズ共通)"));
    EXPECT_FALSE(ConvertGroupName(*data_->Papers(), *paper));
    paper->GroupName = QStringLiteral("CD/DVDラベル");
    EXPECT_FALSE(ConvertGroupName(*data_->Papers(), *paper));
    EXPECT_EQ(paper->GroupName, QStringLiteral("CD/DVDラベル"));
}
