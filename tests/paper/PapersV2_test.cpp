/*
 * Tests TPapersV2, a paper catalogue with per-paper stores (extra records and design images) that
 * are looked up by paper name but kept under generated "$" + 8-hex-digit stream names.
 * AttachStandardStores is called on each catalogue before papers or records are added or read. The
 * tests cover name clashes on merge, records following their paper through renames and deletes,
 * the listing of makers and purposes, detection of duplicate records, name allocation when a store
 * already holds odd or exhausted names, and keeping user papers in a file separate from the system
 * catalogue.
 */
#include "core/ComponentStream.h"
#include "core/UDocFile.h"
#include "objects/UDOReader.h"
#include "objects/UDrawObject.h"
#include "paper/UPaperInfoV2.h"
#include "tests/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A minimal object for design images.
class TTestMark : public TLORectBase {
    VELMORA_PERSISTENT(TTestMark)
public:
    bool HitTest(QPoint) const override { return false; }
    void SetBoundsSize(int, int) override {}
    void DrawOutline(TRenderContext&) override {}
    void Paint(TRenderContext&) override {}
};

}  // namespace

VELMORA_PROPERTIES(TTestMark, TLORectBase) {}

namespace {

// The system flag becomes ReadOnly. Each paper is a 1000-square sheet with a single 500-square
// face.
std::unique_ptr<TFreePaperInfo> paperNamed(const QString& name, bool system, const QString& group = "G")
{
    auto p = std::make_unique<TFreePaperInfo>();
    p->PaperName = name;
    p->GroupName = group;
    p->ReadOnly = system;
    p->SetPortraitSize(1000, 1000);
    p->Faces.Add()->Bounds = TRect(0, 0, 500, 500);
    return p;
}

std::unique_ptr<TExPaperInfo> record(const QString& paper, const QString& company, const QString& purpose = {})
{
    auto info = std::make_unique<TExPaperInfo>();
    info->PaperName = paper;
    info->Company = company;
    info->Purpose = purpose;
    return info;
}

class PapersV2Test : public ::testing::Test {
protected:
    // Registered before each test, so image records holding TTestMark items can be read back.
    void SetUp() override { RegisterClass(TTestMark::StaticClass()); }
    QString path(const char* name) const { return dir.path() + "/" + name; }
    QTemporaryDir dir;
};

TEST_F(PapersV2Test, UserPaperNamedLikeASystemPaperGetsADollar)
{
    // Catalogue a holds a system paper "L"; catalogue b holds a user paper with the same name and
    // a record for it.
    TPapersV2 a(path("a.ppr"), false);
    a.AttachStandardStores();
    a.AddPaper(*paperNamed("L", true));
    TPapersV2 b(path("b.ppr"), false);
    b.AttachStandardStores();
    b.AddPaper(*paperNamed("L", false));
    b.StoreExtraInfo(PaperStores::ExtraInfos, *record("L", "Mine"));

    // The clashing user paper comes in as "L$", and its record moves to the new name; nothing is
    // left under "L". The merge marks the root storage changed.
    a.MergeFrom(b, true, {}, false);
    ASSERT_EQ(a.Count(), 2);
    EXPECT_EQ(a.Papers(1)->PaperName, QStringLiteral("L$"));
    const auto record = a.GetExtraInfo(PaperStores::ExtraInfos, "L$");
    ASSERT_TRUE(record);
    EXPECT_EQ(static_cast<TExPaperInfo&>(*record).Company, QStringLiteral("Mine"));
    EXPECT_FALSE(a.GetExtraInfo(PaperStores::ExtraInfos, "L"));
    EXPECT_TRUE(a.RootStorage().IsChanged());
}

TEST_F(PapersV2Test, RecordsFollowTheirPapers)
{
    TPapersV2 c(path("c.ppr"), false);
    c.AttachStandardStores();
    c.AddPaper(*paperNamed("P", false));
    c.StoreExtraInfo(PaperStores::ExtraInfos, *record("P", "X"));
    TImagePaperInfo image;
    image.PaperName = "P";
    image.FaceList(0).Items.push_back(std::make_unique<TTestMark>());
    image.FaceList(2).Items.push_back(std::make_unique<TTestMark>());
    c.StoreExtraInfo(PaperStores::PaperImages, image);

    // Faces 0 and 2 with face 1 empty: three streams.
    TDocStorage store(&c.RootStorage(), false, "PaperImages\\$00000001");
    QStringList streams;
    store.GetStreamNames(streams);
    streams.sort();
    // Faces 0 and 2 each have a numbered stream, empty face 1 still takes one, and ImageInfo is
    // the fourth stream.
    EXPECT_EQ(streams, QStringList({"$00000001", "$00000002", "$00000003", "ImageInfo"}));
    const auto back = c.GetExtraInfo(PaperStores::PaperImages, "P");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->SameAs(image));

    // An empty record is no record.
    c.StoreExtraInfo(PaperStores::ExtraInfos, *record("P", ""));
    EXPECT_FALSE(c.GetExtraInfo(PaperStores::ExtraInfos, "P"));

    c.StoreExtraInfo(PaperStores::ExtraInfos, *record("P", "Y"));
    // Deleting the paper also removes its extra record and its image record.
    c.DeletePaper(0);
    EXPECT_FALSE(c.GetExtraInfo(PaperStores::ExtraInfos, "P"));
    EXPECT_FALSE(c.GetExtraInfo(PaperStores::PaperImages, "P"));
}

TEST_F(PapersV2Test, MakersInListOrderThenSorted)
{
    TPapersV2 c(path("m.ppr"), false);
    c.AttachStandardStores();
    // Makers are B, A, C in that order. Paper p1 is a "Case" and the others are "Disc".
    const char* makers[] = {"B", "A", "C"};
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("p%1").arg(i);
        c.AddPaper(*paperNamed(name, true));
        c.StoreExtraInfo(PaperStores::ExtraInfos, *record(name, makers[i], i == 1 ? "Case" : "Disc"));
    }
    c.AddPaper(*paperNamed("nomaker", true));
    c.AddPaper(*paperNamed("tray", true, "Printer"));
    // The genre line gives group "Printer" a genre. While it is set, the "tray" paper's maker Z
    // does not appear among the companies.
    c.WriteGlobalInfo("GenreInfo", {"Printer=ダイレクトプリント\\その他"});
    c.StoreExtraInfo(PaperStores::ExtraInfos, *record("tray", "Z"));
    // The expected result lists C first (from this list), then A and B sorted, then "未設定" for the
    // paper without a maker. X is absent because no paper uses it.
    c.SetCompanyList({"C", "X"});
    QStringList companies, purposes;
    c.ListCompaniesAndPurposes(companies, purposes);
    EXPECT_EQ(companies, QStringList({"C", "A", "B", "未設定"}));
    // Purposes come out as Disc, then Case, in the order the papers first use them, not
    // alphabetically.
    EXPECT_EQ(purposes, QStringList({"Disc", "Case"}));

    // A new genre list counts at once.
    c.WriteGlobalInfo("GenreInfo", {"Printer=ラベル"});
    // Only purposes is cleared. The expected companies show that the call replaces that list
    // rather than appending to it.
    purposes.clear();
    c.ListCompaniesAndPurposes(companies, purposes);
    // Once the genre changes, Z is listed, sorted after A and B.
    EXPECT_EQ(companies, QStringList({"C", "A", "B", "Z", "未設定"}));
}

TEST_F(PapersV2Test, DuplicateRecordNamesAreReported)
{
    {
        TPapersV2 c(path("d.ppr"), false);
        c.AttachStandardStores();
        c.StoreExtraInfo(PaperStores::ExtraInfos, *record("Q", "one"));
        // A second stream for the same paper, as a damaged file might hold.
        TDocStream extra(&c.RootStorage(), FileMode::fmCreate, "ExtraInfos\\$00000009");
        extra.write(WriteComponentData(*record("Q", "two")));
    }
    TPapersV2 c(path("d.ppr"), true);
    c.AttachStandardStores();
    try {
        // A lookup for another name, R, still raises, with a message naming the duplicated paper
        // Q.
        c.GetExtraInfo(PaperStores::ExtraInfos, "R");
        ADD_FAILURE();
    } catch (const EPaperInfo& e) {
        EXPECT_EQ(e.message(), QStringLiteral("用紙情報更新エラー(Q)"));
    }
}

TEST_F(PapersV2Test, NewPapersAndRecordsNeverTakeANameInUse)
{
    // The highest name in every store is one this program would not give, or
    // the last number there is.
    for (const char* odd : {"$zz", "$ffffffff"}) {
        SCOPED_TRACE(odd);
        // $ffffffff is the largest 8-hex-digit name, so no number is left after it.
        const bool full = QLatin1String(odd) == QLatin1String("$ffffffff");
        const QString file = path(full ? "full.ppr" : "odd.ppr");
        auto addWithRecords = [](TPapersV2& c, const QString& name) {
            c.AddPaper(*paperNamed(name, false));
            c.StoreExtraInfo(PaperStores::ExtraInfos, *record(name, name));
            TImagePaperInfo image;
            image.PaperName = name;
            image.FaceList(0).Items.push_back(std::make_unique<TTestMark>());
            c.StoreExtraInfo(PaperStores::PaperImages, image);
        };
        {
            TPapersV2 c(file, false);
            c.AttachStandardStores();
            addWithRecords(c, "A");
            addWithRecords(c, "B");
            // Renames B's entries in all three stores from $00000002 to the odd name.
            for (const char* store : {"Papers", "ExtraInfos", "PaperImages"})
                TDocStorage(&c.RootStorage(), false, store).MoveElement("$00000002", odd);
        }
        {
            TPapersV2 c(file, false);
            c.AttachStandardStores();
            if (full) {
                // With $ffffffff taken, both adding a paper and storing a record must throw rather
                // than reuse a name.
                EXPECT_THROW(c.AddPaper(*paperNamed("C", false)), EPaperInfo);
                EXPECT_THROW(c.StoreExtraInfo(PaperStores::ExtraInfos, *record("C", "C")), EPaperInfo);
            } else {
                addWithRecords(c, "C");
            }
        }
        TPapersV2 c(file, true);
        c.AttachStandardStores();
        QStringList names;
        for (int i = 0; i < c.Count(); ++i)
            names.append(c.Papers(i)->PaperName);
        // C is placed before B, now stored under the odd name. After exhaustion only A and B
        // remain.
        EXPECT_EQ(names, full ? QStringList({"A", "B"}) : QStringList({"A", "C", "B"}));
        for (const QString& name : names) {
            // Every paper left must still find both of its records under its own name.
            const auto extra = c.GetExtraInfo(PaperStores::ExtraInfos, name);
            ASSERT_TRUE(extra) << name.toStdString();
            EXPECT_EQ(static_cast<TExPaperInfo&>(*extra).Company, name);
            EXPECT_TRUE(c.GetExtraInfo(PaperStores::PaperImages, name)) << name.toStdString();
        }
    }
}

TEST_F(PapersV2Test, ApplicationCatalogueKeepsUserPapersApart)
{
    {
        // A system catalogue with one read-only paper and update info number 7, closed at the end
        // of the block.
        TPapersV2 system(path("system.ppr"), false);
        system.AttachStandardStores();
        system.AddPaper(*paperNamed("S", true));
        TPaperUpdate update;
        update.PPRNo = 7;
        system.SetUpdateInfo(update);
    }
    const QString user = path("UserPaper.ppr");
    {
        // The combined catalogue starts unchanged, so opening it alone gives nothing to save.
        auto catalogue = OpenApplicationCatalogue(path("system.ppr"), user);
        EXPECT_FALSE(catalogue->RootStorage().IsChanged());
        catalogue->AddPaper(*paperNamed("U", false));
        catalogue->StoreExtraInfo(PaperStores::ExtraInfos, *record("U", "me"));
        // Writes the user file from the combined catalogue. The check below shows that the system
        // paper is left out.
        SaveUserPapers(*catalogue, user);
    }
    {
        TPapersV2 saved(user, true);
        ASSERT_EQ(saved.Count(), 1);  // only the user's paper
        EXPECT_EQ(saved.Papers(0)->PaperName, QStringLiteral("U"));
    }
    auto again = OpenApplicationCatalogue(path("system.ppr"), user);
    // Reopening joins both files again; the update info comes from the system file.
    EXPECT_EQ(again->Count(), 2);
    EXPECT_EQ(again->GetUpdateInfo().PPRNo, 7);
    EXPECT_TRUE(again->GetExtraInfo(PaperStores::ExtraInfos, "U"));
}

}  // namespace
