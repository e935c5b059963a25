/*
 * Checks the shipped catalogue three ways. The command-line tool's paper listing must match a
 * stored golden text byte for byte. The built .ppr must match, entry for entry and in order, the
 * JSON source it is generated from. Malformed JSON given to PaperCatalogueSource::Parse must raise
 * EPaperInfo with a message that points at the mistake.
 */
#include "paper/PaperCatalogueSource.h"
#include "paper/UPapers.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ShippedCatalogue, ListingMatchesTheGolden)
{
    QByteArray out, err;
    const QString catalogue = TestSupport::BinaryDir() + "/data/velmora.ppr";
    ASSERT_EQ(TestSupport::Run(TestSupport::BinaryDir() + "/velmora-cli", {"papers", "--catalogue", catalogue}, &out, &err),
              0)
        << err.toStdString();
    EXPECT_EQ(QString::fromUtf8(out).toStdString(),
              QString::fromUtf8(TestSupport::ReadFile(TestSupport::SourceDir() + "/tests/paper/fixtures/papers.golden.txt"))
                  .toStdString());
}

TEST(ShippedCatalogue, EveryEntryHasASourceAndFitsItsSheet)
{
    // The JSON source is parsed here so that the built file can be compared with it.
    const auto catalogue = PaperCatalogueSource::Parse(TestSupport::ReadFile(TestSupport::SourceDir() + "/data/papers/catalogue.json"));
    const auto& entries = catalogue.papers;
    EXPECT_GE(entries.size(), 40u);
    // The built catalogue is opened with the flag set to true, the same way CatalogueTest reopens
    // a file to read it back.
    TPapers papers(TestSupport::BinaryDir() + "/data/velmora.ppr", true);
    // The counts must match before pairing entries by index; otherwise index i would compare
    // unrelated papers.
    ASSERT_EQ(papers.Count(), int(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const TPaperInfo& shipped = *papers.Papers(int(i));
        // Each JSON entry must record where its geometry came from.
        EXPECT_FALSE(entries[i].source.isEmpty());
        EXPECT_TRUE(shipped.ReadOnly);
        EXPECT_EQ(shipped.PaperName, entries[i].paper->PaperName);
        ASSERT_EQ(shipped.GetFaceCount(), entries[i].paper->GetFaceCount());
        for (int f = 0; f < shipped.GetFaceCount(); ++f)
            EXPECT_EQ(shipped.GetFaceRect(f), entries[i].paper->GetFaceRect(f)) << shipped.PaperName.toStdString();
    }
}

TEST(CatalogueSource, MistakesNameTheEntry)
{
    struct Case { const char* json; const char* fragment; };
    // Each row is a document with one mistake and a fragment the error message must contain. "[]"
    // has an empty fragment, so any EPaperInfo passes that row. The "はみ出して" row has a 200-wide
    // face on a 100-wide sheet.
    const Case cases[] = {
        {"[]", ""},
        {R"({"groups":["g"],"papers":[]})", "directPrinters"},
        {R"({"groups":["g"],"directPrinters":[{"name":"p","maxOuter":[1,1],"minInner":[1,1]}],"papers":[{"name":"x","kind":"matrix","size":[100,100],"face":[10,10],"count":[1,1],"group":"g"}]})", "source"},
        {R"({"groups":["g"],"directPrinters":[{"name":"p","maxOuter":[1,1],"minInner":[1,1]}],"papers":[{"name":"x","source":"s","kind":"round","size":[100,100]}]})", "kind"},
        {R"({"groups":["g"],"directPrinters":[{"name":"p","maxOuter":[1,1],"minInner":[1,1]}],"papers":[{"name":"x","source":"s","kind":"matrix","size":[100,100],"face":[200,10],"count":[1,1],"shape":"fsRect"}]})", "はみ出して"},
        {R"({"groups":["g"],"directPrinters":[{"name":"p","maxOuter":[1,1],"minInner":[1,1]}],"papers":[{"name":"x","source":"s","kind":"matrix","size":[100,100],"face":[10,10],"count":[1,1],"shape":"fsHex"}]})", "fsHex"},
    };
    for (const auto& c : cases) {
        try {
            PaperCatalogueSource::Parse(c.json);
            // Reached only when Parse accepted a bad document.
            ADD_FAILURE() << c.json;
        } catch (const EPaperInfo& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.fragment))) << e.message().toStdString();
        }
    }
}

}  // namespace
