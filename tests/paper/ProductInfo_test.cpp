/*
 * Tests TProductInfo, a record of numbered, captioned items with a 16-byte identity, and
 * TProductDB, a compound file holding two creator records, further reserved entries and then
 * products, listed in a name list. The tests cover filling in missing captions, keeping the
 * identity through streaming and Assign, a new database, storing, replacing, deleting and
 * reloading, moving products, reading into a caller's component, failure handling and the shipped
 * database. Each database is used only after Load.
 */
#include "core/ComponentStream.h"
#include "core/UAppFrame.h"
#include "core/UDocFile.h"
#include "paper/UProductInfo.h"
#include "tests/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Collects the item captions in item order.
QStringList fieldNames(const TProductInfo& info)
{
    QStringList names;
    for (int i = 0; i < info.Items().Count(); ++i)
        names << info.Items().At(i)->FieldName;
    return names;
}

// The item at index 0 holds the title.
std::unique_ptr<TProductInfo> product(const QString& title)
{
    auto p = std::make_unique<TProductInfo>();
    p->SetValue(0, title);
    return p;
}

// The ten default captions, in item-number order.
const QStringList kStandard = {"メインタイトル", "サブタイトル", "担当者", "コピーライト", "バージョン",
                               "日付", "自由項目1", "自由項目2", "自由項目3", "自由項目4"};

TEST(ProductInfo, CompleteItemsFillsOnlyWhatIsMissing)
{
    struct Case { QStringList before; QStringList after; };
    QStringList many = kStandard;
    // Twelve items: the standard ten, then "十一" and an empty caption.
    many << "十一" << "";
    const Case cases[] = {
        {{}, kStandard},
        // Captions belong to item numbers (text objects refer to items by
        // number): the fourth item is the copyright whatever came before.
        {{"A", "", "C"}, {"A", "サブタイトル", "C", "コピーライト", "バージョン", "日付", "自由項目1", "自由項目2", "自由項目3", "自由項目4"}},
        {many, many},  // items beyond the tenth are left as they are
    };
    for (const Case& c : cases) {
        TProductInfo info;
        // Cleared first, so each row controls every item.
        info.Items().Clear();
        for (const QString& name : c.before)
            info.Items().Add()->FieldName = name;
        info.CompleteItems();
        EXPECT_EQ(fieldNames(info), c.after);
    }
    // A new record starts with the ten standard captions.
    EXPECT_EQ(fieldNames(TProductInfo()), kStandard);
}

TEST(ProductInfo, IdentityIsStoredAndCopied)
{
    const TProductInfo a, b;
    // Each new record gets its own 16-byte identity.
    EXPECT_EQ(a.GUID().size(), 16);
    EXPECT_NE(a.GUID(), b.GUID());
    const auto owner = product("title");
    TProductInfo& source = *owner;
    source.Items().At(3)->Info.SetLines({"line 1", "line 2"});

    // Registration lets ReadComponentRes create the record from its stored class.
    RegisterProductClasses();
    const QByteArray bytes = WriteComponentRes("ProductInfo", source);
    TProductInfo back;
    ReadComponentRes(bytes, &back);
    EXPECT_EQ(back.GUID(), source.GUID());
    EXPECT_EQ(back.Value(0), "title");
    EXPECT_EQ(back.Items().At(3)->Info.Lines(), QStringList({"line 1", "line 2"}));

    TProductInfo copy;
    copy.Assign(source);
    EXPECT_EQ(copy.GUID(), source.GUID());
    EXPECT_EQ(fieldNames(copy), fieldNames(source));

    // The identity is written even for a record nobody filled in, and a
    // stored identity of the wrong length is refused.
    QByteArray damaged = WriteComponentRes("ProductInfo", TProductInfo());
    const qsizetype at = damaged.indexOf("GUID");
    ASSERT_GT(at, 0);
    // "GUID" is followed by a type byte at at + 4 and the length at at + 5. Setting the length to
    // 15 makes the stored identity one byte short.
    damaged[at + 4 + 1] = 15;  // binary length, after the type byte
    EXPECT_THROW(ReadComponentRes(damaged, &back), Exception);
}

TEST(ProductDB, NewDatabaseHasCreatorAndReservedRecords)
{
    QTemporaryDir dir;
    TProductDB db(dir.filePath("new.cdb"));
    db.Load();
    // Loading a file that does not exist gives an empty, unmodified database.
    EXPECT_FALSE(db.Modified());
    EXPECT_EQ(db.ProductCount(), 0);
    // A new database lists five reserved entries and no products.
    EXPECT_EQ(db.EntryNames(), QStringList({"NameList0", "NameList1", "NameList2", "NameList3", "NameList4"}));
    TProductInfo j, e;
    db.GetCreatorJ(j);
    db.GetCreatorE(e);
    EXPECT_EQ(fieldNames(j), TProductInfo::CreatorFieldNames());
    EXPECT_EQ(fieldNames(e), TProductInfo::CreatorFieldNames());
    // The two creator records have distinct identities.
    EXPECT_NE(j.GUID(), e.GUID());
    // Creator records are not products.
    EXPECT_EQ(db.IndexOfProduct(j), -1);
    EXPECT_FALSE(QFile::exists(dir.filePath("new.cdb")));  // nothing written until saved
}

TEST(ProductDB, StoreReplaceDeleteAndReload)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("products.cdb");
    const auto firstOwner = product("first"), secondOwner = product("second");
    TProductInfo &first = *firstOwner, &second = *secondOwner;
    TProductInfo creator;
    {
        TProductDB db(file);
        db.Load();
        db.StoreInfo(first);
        db.StoreInfo(second);
        EXPECT_TRUE(db.Modified());
        EXPECT_EQ(db.ProductCount(), 2);
        EXPECT_EQ(db.IndexOfProduct(second), 1);  // appended as the last product

        // A record written again keeps its place; its stream is a new one.
        const QString before = db.EntryNames()[5];
        first.SetValue(1, "sub");
        db.StoreInfo(first);
        EXPECT_EQ(db.ProductCount(), 2);
        EXPECT_EQ(db.IndexOfProduct(first), 0);
        EXPECT_NE(db.EntryNames()[5], before);

        // Creator records are written in place and never deleted.
        db.GetCreatorE(creator);
        creator.SetValue(0, "Example Co.");
        db.StoreInfo(creator);
        // The creator record is stored in place; deleting it leaves the product count unchanged.
        db.DeleteInfo(creator);
        EXPECT_EQ(db.ProductCount(), 2);

        db.Save();
        // A successful Save clears Modified.
        EXPECT_FALSE(db.Modified());
    }
    TProductDB db(file);
    db.Load();
    ASSERT_EQ(db.ProductCount(), 2);
    TProductInfo read;
    db.GetProduct(0, read);
    EXPECT_EQ(read.GUID(), first.GUID());
    EXPECT_EQ(read.Value(0), "first");
    EXPECT_EQ(read.Value(1), "sub");
    db.GetCreatorE(read);
    EXPECT_EQ(read.Value(0), "Example Co.");

    db.DeleteInfo(first);
    EXPECT_EQ(db.ProductCount(), 1);
    EXPECT_EQ(db.IndexOfProduct(first), -1);
    EXPECT_EQ(db.IndexOfProduct(second), 0);
    db.StoreInfo(first);  // back under the same identity, now last
    EXPECT_EQ(db.IndexOfProduct(first), 1);

    db.Save();

    // Only the listed entries and the list itself are in the file's storage.
    QStringList expected = db.EntryNames();
    expected << "NameList";
    expected.sort();
    TFileStorage root(file, FileMode::fmOpenRead);
    TDocStorage infos(&root, false, "Infos");
    QStringList streams;
    infos.GetStreamNames(streams);
    streams.sort();
    EXPECT_EQ(streams, expected);
}

TEST(ProductDB, MovingAProductReordersTheRecords)
{
    struct Case { int from, to; const char* order; };
    // Each row moves one product and gives the resulting title order. For example, from 0 to 2 on
    // abcd takes a out and inserts it at position 2, giving bcad. From 1 to 1 leaves the order as
    // it was.
    const Case cases[] = {{0, 2, "bcad"}, {3, 0, "dabc"}, {1, 3, "acdb"}, {2, 1, "acbd"}, {1, 1, "abcd"}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        TProductDB db(dir.filePath("p.cdb"));
        db.Load();
        std::vector<std::unique_ptr<TProductInfo>> products;
        for (const char* title : {"a", "b", "c", "d"}) {
            products.push_back(product(title));
            db.StoreInfo(*products.back());
        }
        db.MoveProduct(c.from, c.to);
        QString order;
        TProductInfo info;
        for (int i = 0; i < db.ProductCount(); ++i) {
            db.GetProduct(i, info);
            order += info.Value(0);
        }
        EXPECT_EQ(order, c.order) << c.from << "->" << c.to;
        // Products before the target keep their identity; the others are new.
        for (int i = 0; i < 4; ++i) {
            const int at = db.IndexOfProduct(*products[size_t(i)]);
            // Products at or after the target are rewritten under new identities, so looking up
            // the original object gives -1.
            EXPECT_TRUE(at == -1 || at < c.to || c.from == c.to) << i;
        }
    }
    QTemporaryDir dir;
    TProductDB db(dir.filePath("p.cdb"));
    db.Load();
    // With no products, even a move from 0 to 0 raises.
    EXPECT_THROW(db.MoveProduct(0, 0), Exception);
}

TEST(ProductDB, ReadsIntoTheCallersComponentKeepingItsName)
{
    QTemporaryDir dir;
    TProductDB db(dir.filePath("p.cdb"));
    db.Load();
    TProductInfo named;
    named.SetValue(0, "x");
    // The stored record carries the component name "ProductInfo".
    named.SetName("ProductInfo");
    db.StoreInfo(named);
    TProductInfo target;
    target.SetName("CreatorInfoJ");
    db.GetProduct(0, target);
    // The target keeps its own name; only the item values come from the stored record.
    EXPECT_EQ(target.Name(), "CreatorInfoJ");
    EXPECT_EQ(target.Value(0), "x");
}

TEST(ProductDB, FailuresRaiseAndKeepWhatWasThere)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("p.cdb");
    TProductDB db(file);
    db.Load();
    db.StoreInfo(*product("kept"));
    db.Save();
    const QByteArray saved = TestSupport::ReadFile(file);

    // A save that cannot be written raises and leaves the database modified.
    db.SetFileName(dir.filePath("no/such/folder/p.cdb"));
    db.Load();
    db.StoreInfo(*product("new"));
    EXPECT_THROW(db.Save(), Exception);
    EXPECT_TRUE(db.Modified());
    // The earlier file is left byte for byte as saved.
    EXPECT_EQ(TestSupport::ReadFile(file), saved);
    // At exit the failure is shown, not swallowed.
    QStringList shown;
    // Collects each message and answers Ok, so the failure shown by SaveAtExit can be counted.
    SetFallbackMessagePresenter([&](const TMessageRequest& r) {
        shown << r.text;
        return int(mrOk);
    });
    EXPECT_FALSE(db.SaveAtExit());
    // Restores the default presenter so later tests are not affected.
    SetFallbackMessagePresenter({});
    EXPECT_EQ(shown.size(), 1);

    // A damaged entry raises when it is read; the file itself is untouched.
    {
        TFileStorage root(file, FileMode::fmOpenReadWrite);
        TDocStream s(&root, FileMode::fmOpenReadWrite, "Infos\\NameList5");
        // Cuts the first product's stream (NameList5) to 20 bytes.
        s.SetSize(20);
    }
    TProductDB damaged(file);
    damaged.Load();
    TProductInfo info;
    EXPECT_THROW(damaged.GetProduct(0, info), Exception);
    // IndexOfProduct reads entries too, so the damaged one makes it raise as well.
    EXPECT_THROW(damaged.IndexOfProduct(info), Exception);
}

TEST(ShippedProductDB, HasTheLayoutAndItsProducts)
{
    TProductDB db(TestSupport::BinaryDir() + "/data/velmora.cdb");
    db.Load();
    ASSERT_GE(db.ProductCount(), 1);
    TProductInfo info;
    db.GetCreatorJ(info);
    EXPECT_EQ(fieldNames(info), TProductInfo::CreatorFieldNames());
    for (int i = 0; i < db.ProductCount(); ++i) {
        db.GetProduct(i, info);
        EXPECT_EQ(fieldNames(info), kStandard);
        // Each shipped product is found at its own index.
        EXPECT_EQ(db.IndexOfProduct(info), i);
    }
}

}  // namespace
