#pragma once

// Product records (titles, version, rights notice and the creator's company
// data that labels repeat) and the database that keeps them.

#include "core/Exception.h"
#include "core/Persistent.h"
#include "core/PersistentTypes.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QUuid;
class TTemporaryStorage;
class TDocStreamList;

VELMORA_DECLARE_EXCEPTION(EProductInfo, Exception);

// The 16 stored bytes of a GUID in the platform's layout: the first three
// fields little-endian, the last eight bytes as they come.
QByteArray GuidBytes(const QUuid& uuid);

class TProductItem : public TCollectionItem {
    VELMORA_PERSISTENT(TProductItem)
public:
    TStringList Info;   // the value; the first line is what labels show
    QString FieldName;  // the caption

    void Assign(const TProductItem& other);
};

class TProductItemCollection : public TOwnedCollection<TProductItem> {};

class TProductInfo : public TComponent {
    VELMORA_PERSISTENT(TProductInfo)
public:
    static constexpr int StandardItemCount = 10;
    static constexpr int GuidSize = 16;

    // A fresh identity and the ten standard items.
    TProductInfo();

    TProductItemCollection& Items() { return items_; }
    const TProductItemCollection& Items() const { return items_; }
    // The record's identity: 16 bytes in the platform's GUID layout.
    const QByteArray& GUID() const { return guid_; }
    void SetGUID(const QByteArray& guid);
    void NewGUID();

    // Copies the items and the identity.
    void Assign(const TProductInfo& other);
    // Adds items up to ten and gives every item without a caption its
    // standard one.
    void CompleteItems();

    // The first line of an item's value (empty when it has none or the index
    // is out of range).
    QString Value(int index) const;
    // Replaces an item's value by one line (no line when empty).
    void SetValue(int index, const QString& text);

    static QString StandardFieldName(int index);
    // The captions of the eleven items of a creator record.
    static const QStringList& CreatorFieldNames();
    // A new creator record: fresh identity, the creator captions.
    static std::unique_ptr<TProductInfo> NewCreator();

private:
    void loadGuid(const QByteArray& bytes);
    void saveGuid(QByteArray& bytes) const { bytes = guid_; }

    TProductItemCollection items_;
    QByteArray guid_;
};

void RegisterProductClasses();

// The product database: a compound file whose stream list "Infos\NameList"
// holds, in order, the Japanese and the English creator record, three
// reserved records and then the products. It is worked on in a temporary copy
// and written back as a whole by Save.
class TProductDB : public TComponent {
public:
    static constexpr int ReservedCount = 5;

    // `fileName` may hold macros; they are expanded by Load.
    explicit TProductDB(const QString& fileName = QStringLiteral("$(ProductDB)"));
    ~TProductDB() override;

    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& fileName) { fileName_ = fileName; }
    bool Modified() const { return modified_; }

    // Reads the file, or starts a new database with its creator and reserved
    // records when there is none.
    void Load();
    // Starts a database without any record, not even the creator and
    // reserved ones: for building a database record by record with StoreInfo.
    void LoadEmpty();
    // Writes the database to the file beside the old one and renames it into
    // place; raises (leaving the old file) when that fails.
    void Save();

    // Saves a modified database as the program ends; a failure is shown to
    // the user (the previous file stays) instead of being passed on. False
    // when saving failed.
    bool SaveAtExit();

    int ProductCount() const;
    void GetProduct(int index, TProductInfo& info) const;
    void GetCreatorJ(TProductInfo& info) const;
    void GetCreatorE(TProductInfo& info) const;
    // The product with info's identity, or -1 (also for the creator and
    // reserved records).
    int IndexOfProduct(const TProductInfo& info) const;
    // Writes the record over the one with its identity, or appends it.
    void StoreInfo(const TProductInfo& info);
    // Removes the product with info's identity. Creator and reserved records
    // keep their places.
    void DeleteInfo(const TProductInfo& info);

    // Gives product `from` the position `to`: the moved product and then
    // every product that must follow it are stored anew at the end (each
    // under a new identity) and their old records deleted. Products before
    // the target position keep their records.
    void MoveProduct(int from, int to);

    // Every entry's stream name, in list order.
    QStringList EntryNames() const;

private:
    void requireLoaded() const;
    void readEntry(int entry, TProductInfo& info) const;
    int indexOfGuid(const QByteArray& guid) const;
    void appendEntry(const TProductInfo& info);
    void startEmpty();

    QString fileName_;
    QString expandedName_;
    std::unique_ptr<TTemporaryStorage> root_;
    std::unique_ptr<TDocStreamList> list_;
    bool modified_ = false;
    // Identity of every entry read so far (empty: not read yet), and the
    // first entry of each identity once all of them are known.
    mutable std::vector<QByteArray> guids_;
    mutable QHash<QByteArray, int> firstOfGuid_;
    mutable bool indexComplete_ = false;
};
