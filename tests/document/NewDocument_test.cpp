/*
 * Checks that a new document takes its paper, orientation and design mode from the settings,
 * falling back to the catalogue's first paper, and that ConvertGroupName renames old paper groups.
 * The fixture opens the catalogue and product database of the build tree before each test.
 */
#include "document/UNewDocument.h"

#include "core/Settings.h"
#include "document/ULabelData.h"
#include "paper/UPaperInfo.h"
#include "paper/UPaperInfoV2.h"
#include "paper/UProductInfo.h"
#include "paper/UVelmoraCDPapers.h"
#include "tests/core/MacroFrameFixture.h"
#include "tests/TestSupport.h"

// The shipped catalogue and product database of the build tree, with the
// settings in a private folder.
class NewDocumentTest : public MacroFrameTest {
protected:
    void SetUp() override
    {
        MacroFrameTest::SetUp();
        const QString data = TestSupport::BinaryDir() + QStringLiteral("/data/");
        catalogue_ = OpenApplicationCatalogue(data + QStringLiteral("velmora.ppr"), 
                                              dir_.path() + QStringLiteral("/user.ppr"));
        productDB_ = std::make_unique<TProductDB>(data + QStringLiteral("velmora.cdb"));
        productDB_->Load();
    }
    std::unique_ptr<TPapersV2> catalogue_;
    std::unique_ptr<TProductDB> productDB_;
};

TEST_F(NewDocumentTest, TheDefaultPaperFollowsTheSettings)
{
    const TPapersV2& catalogue = *catalogue_;
    struct Case {
        QString defaultPaper;
        bool landscape;
        bool design;
        QString expectedPaper;
        bool expectedSeparately;
    };
    // The catalogue's first paper is the fallback.
    const QString first = catalogue.Papers(0)->PaperName;
    const QString free = QStringLiteral("A4 CDケース表紙+裏表紙");
    const QString matrix = QStringLiteral("A4 CDケース表紙 2面 120×120mm");
    // An empty or unknown name falls back to the first paper; landscape is taken as set; design
    // off means one design for all faces, except on a free paper.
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
        const auto document = CreateDefaultDocument(catalogue, productDB_.get());
        ASSERT_NE(document->PaperInfo(), nullptr);
        EXPECT_EQ(document->PaperInfo()->PaperName, c.expectedPaper);
        EXPECT_EQ(document->PaperInfo()->Landscape, c.landscape);
        EXPECT_EQ(document->SeparatelyDesign, c.expectedSeparately);
        // A new document starts unmodified.
        EXPECT_FALSE(document->Modified());
        // When the catalogue holds extra info for the chosen paper, its company is copied into the
        // document.
        const auto extra = catalogue.GetExtraInfo(PaperStores::ExtraInfos, c.expectedPaper);
        if (const auto* ex = dynamic_cast<const TExPaperInfo*>(extra.get())) {
            EXPECT_EQ(document->ExPaperInfo().Company, ex->Company);
        }
    }
}

TEST_F(NewDocumentTest, RenamedPaperGroupsTakeTheirNewName)
{
    auto paper = catalogue_->Papers(0)->Clone();
    paper->GroupName = QStringLiteral("Direct Print");
    // An old group name is renamed once and reported as true.
    EXPECT_TRUE(ConvertGroupName(*catalogue_, *paper));
    EXPECT_EQ(paper->GroupName, QStringLiteral("Canon (シリーズ共通)"));
    // Already renamed, so nothing changes and false is returned.
    EXPECT_FALSE(ConvertGroupName(*catalogue_, *paper));
    paper->GroupName = QStringLiteral("CD/DVDラベル");
    // A group with no renaming stays as it is.
    EXPECT_FALSE(ConvertGroupName(*catalogue_, *paper));
    EXPECT_EQ(paper->GroupName, QStringLiteral("CD/DVDラベル"));
}
