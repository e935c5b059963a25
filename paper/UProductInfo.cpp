/*
 * Defines product records, each a collection of items holding a field name and lines of text plus
 * a GUID, and TProductDB, which stores these records as streams named by a list in a compound
 * file. The first ReservedCount entries are reserved: entries 0 and 1 are creator records.
 * Products are numbered from entry ReservedCount on. The database finds entries by GUID, with a
 * lazily built cache: guids_ holds each entry's GUID once read, and firstOfGuid_ maps a GUID to
 * its first entry once every entry has been read. Records are written in the resource format
 * without a component name.
 */
#include "paper/UProductInfo.h"

#include "core/ComponentStream.h"
#include "core/Format.h"
#include "core/UAppFrame.h"
#include "core/UDocFile.h"

#include <QFileInfo>
#include <QUuid>

namespace {

const QString kNameList = QStringLiteral("Infos\\NameList");
const QString kResourceName = QStringLiteral("ProductInfo");

QByteArray freshGuid()
{
    return GuidBytes(QUuid::createUuid());
}

std::unique_ptr<TProductInfo> readProduct(const QByteArray& data)
{
    RegisterProductClasses();
    // ReadRoot raises the given EProductInfo when the stream's root is not a product record.
    return ReadRoot<TProductInfo>(ReadComponentRes(data, nullptr), EProductInfo(EInvalidCast::DefaultMessage()));
}

QByteArray writeProduct(const TProductInfo& info)
{
    // Records carry no component name: the caller's copy may be one of a
    // document's named components.
    TProductInfo unnamed;
    unnamed.Assign(info);
    return WriteComponentRes(kResourceName, unnamed);
}

}  // namespace

QByteArray GuidBytes(const QUuid& uuid)
{
    // Reverses the first four-byte field and the next two two-byte fields, turning the big-endian
    // RFC 4122 order into the little-endian GUID layout. The last eight bytes stay as they are.
    QByteArray b = uuid.toRfc4122();
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
    std::swap(b[4], b[5]);
    std::swap(b[6], b[7]);
    return b;
}

// ---------------------------------------------------------------- items

VELMORA_PROPERTIES(TProductItem, TCollectionItem)
{
    d.Object("Info", &TProductItem::Info);
    d.String("FieldName", &TProductItem::FieldName);
}

void TProductItem::Assign(const TProductItem& other)
{
    Info.SetLines(other.Info.Lines());
    FieldName = other.FieldName;
}

// ---------------------------------------------------------------- record

VELMORA_PROPERTIES(TProductInfo, TComponent)
{
    d.Collection("Items", &TProductInfo::items_);
    // The GUID is always written, whatever its value.
    d.Binary("GUID", [](const TProductInfo&) { return true; }, &TProductInfo::loadGuid, &TProductInfo::saveGuid);
}

// A new record gets its own GUID and the standard items with their standard field names.
TProductInfo::TProductInfo() : guid_(freshGuid())
{
    CompleteItems();
}

void TProductInfo::SetGUID(const QByteArray& guid)
{
    // Any length other than GuidSize is refused, and the old GUID is kept.
    if (guid.size() != GuidSize)
        throw EProductInfo(QStringLiteral("Invalid GUID"));
    guid_ = guid;
}

void TProductInfo::NewGUID()
{
    guid_ = freshGuid();
}

// A stored GUID of the wrong length fails the whole read instead of leaving a short identity.
void TProductInfo::loadGuid(const QByteArray& bytes)
{
    if (bytes.size() != GuidSize)
        throw EReadError(StreamMessages::InvalidPropertyValue());
    guid_ = bytes;
}

void TProductInfo::Assign(const TProductInfo& other)
{
    // Without this guard, Clear would empty the source before it was copied.
    if (&other == this)
        return;
    items_.Clear();
    for (int i = 0; i < other.items_.Count(); ++i)
        items_.Add()->Assign(*other.items_.At(i));
    guid_ = other.guid_;
}

QString TProductInfo::StandardFieldName(int index)
{
    static const char* const names[StandardItemCount] = {
        "メインタイトル", "サブタイトル", "担当者",    "コピーライト", "バージョン",
        "日付",           "自由項目1",    "自由項目2", "自由項目3",    "自由項目4",
    };
    // An index outside the standard range gives an empty name.
    return (index >= 0 && index < StandardItemCount) ? QString::fromUtf8(names[index]) : QString();
}

const QStringList& TProductInfo::CreatorFieldNames()
{
    static const QStringList names = {
        QStringLiteral("会社名"),   QStringLiteral("部署名"),      QStringLiteral("TEL"),
        QStringLiteral("FAX"),      QStringLiteral("郵便番号"),    QStringLiteral("住所1"),
        QStringLiteral("住所2"),    QStringLiteral("ホームページ"), QStringLiteral("自由項目1"),
        QStringLiteral("自由項目2"), QStringLiteral("自由項目3"),
    };
    return names;
}

std::unique_ptr<TProductInfo> TProductInfo::NewCreator()
{
    auto info = std::make_unique<TProductInfo>();
    const QStringList& names = CreatorFieldNames();
    // The constructor's standard items are grown to the creator list's length, and each of them
    // then takes a creator name, replacing the standard ones.
    while (info->items_.Count() < names.size())
        info->items_.Add();
    for (int i = 0; i < names.size(); ++i)
        info->items_.At(i)->FieldName = names[i];
    return info;
}

void TProductInfo::CompleteItems()
{
    // Missing items are added, and only empty field names are filled; names already stored are
    // kept.
    while (items_.Count() < StandardItemCount)
        items_.Add();
    for (int i = 0; i < StandardItemCount; ++i) {
        TProductItem* item = items_.At(i);
        if (item->FieldName.isEmpty())
            item->FieldName = StandardFieldName(i);
    }
}

QString TProductInfo::Value(int index) const
{
    // An item with no lines, or an index out of range, reads as empty; only the first line counts.
    if (index < 0 || index >= items_.Count() || items_.At(index)->Info.Count() == 0)
        return {};
    return items_.At(index)->Info.Lines().first();
}

void TProductInfo::SetValue(int index, const QString& text)
{
    if (index < 0 || index >= items_.Count())
        throw EProductInfo(Format(QStringLiteral("List index out of bounds (%d)"), {index}));
    TStringList& lines = items_.At(index)->Info;
    lines.Clear();
    // Empty text leaves the item with no lines, so Value gives an empty string.
    if (!text.isEmpty())
        lines.Add(text);
}

void RegisterProductClasses()
{
    RegisterClass(TProductInfo::StaticClass());
}

// ---------------------------------------------------------------- database

TProductDB::TProductDB(const QString& fileName) : fileName_(fileName)
{
    RegisterProductClasses();
}

TProductDB::~TProductDB() = default;

void TProductDB::requireLoaded() const
{
    if (!list_)
        throw EProductInfo(QStringLiteral("The product database is not loaded"));
}

void TProductDB::startEmpty()
{
    expandedName_ = ExpandMacros(fileName_);
    auto root = std::make_unique<TTemporaryStorage>();
    auto list = std::make_unique<TDocStreamList>(root.get(), kNameList);
    // The old list is released before the root it was built on is replaced.
    list_.reset();
    root_ = std::move(root);
    list_ = std::move(list);
    guids_.clear();
    firstOfGuid_.clear();
    // An empty database has no entries to read, so the GUID index counts as complete.
    indexComplete_ = true;
    modified_ = false;
}

void TProductDB::LoadEmpty()
{
    startEmpty();
}

void TProductDB::Load()
{
    const QString expanded = ExpandMacros(fileName_);
    if (!QFileInfo::exists(expanded)) {
        startEmpty();
        // A missing file gets the two creator records and blank records up to ReservedCount. The
        // file is not created, and modified_ is cleared so nothing is saved until a real change.
        appendEntry(*TProductInfo::NewCreator());
        appendEntry(*TProductInfo::NewCreator());
        while (list_->Count() < ReservedCount)
            appendEntry(TProductInfo());
        modified_ = false;
        return;
    }
    // Loaded aside first, so a file that cannot be read leaves the database
    // as it was.
    auto root = std::make_unique<TTemporaryStorage>();
    root->LoadFromFile(expanded);
    auto list = std::make_unique<TDocStreamList>(root.get(), kNameList);
    list_.reset();
    root_ = std::move(root);
    list_ = std::move(list);
    expandedName_ = expanded;
    // Entries of a loaded file are read only when needed. An empty slot means that entry's GUID
    // has not been read yet.
    guids_.assign(size_t(list_->Count()), QByteArray());
    firstOfGuid_.clear();
    indexComplete_ = false;
    modified_ = false;
}

void TProductDB::Save()
{
    requireLoaded();
    root_->SaveToFile(expandedName_);
    modified_ = false;
}

bool TProductDB::SaveAtExit()
{
    // Nothing to save counts as success. A failed save shows its message and returns false, so the
    // caller can stop the exit.
    if (!list_ || !modified_)
        return true;
    try {
        Save();
        return true;
    } catch (const Exception& e) {
        ShowError(QStringLiteral("%s"), {e.message()});
        return false;
    }
}

int TProductDB::ProductCount() const
{
    // Entries hold the reserved records first, so products are the rest; an unloaded database has
    // none.
    return list_ ? list_->Count() - ReservedCount : 0;
}

QStringList TProductDB::EntryNames() const
{
    requireLoaded();
    return list_->Names();
}

void TProductDB::readEntry(int entry, TProductInfo& info) const
{
    requireLoaded();
    if (entry < 0 || entry >= list_->Count())
        throw EProductInfo(Format(QStringLiteral("List index out of bounds (%d)"), {entry}));
    const std::unique_ptr<TProductInfo> read =
        readProduct(ReadWholeStream(*list_->Stream()->Storage(), list_->Strings(entry)));
    // Every read records the entry's GUID, which fills the lazy index as a side effect.
    guids_[size_t(entry)] = read->GUID();
    info.Assign(*read);
}

void TProductDB::GetProduct(int index, TProductInfo& info) const
{
    // Product 0 is entry ReservedCount.
    readEntry(index + ReservedCount, info);
}

void TProductDB::GetCreatorJ(TProductInfo& info) const
{
    readEntry(0, info);
}

void TProductDB::GetCreatorE(TProductInfo& info) const
{
    readEntry(1, info);
}

int TProductDB::indexOfGuid(const QByteArray& guid) const
{
    requireLoaded();
    if (!indexComplete_) {
        // The first entry with the identity counts; entries are read (once)
        // in list order, so a damaged entry before the match raises as a
        // plain scan would.
        for (int i = 0; i < list_->Count(); ++i) {
            if (guids_[size_t(i)].isEmpty()) {
                TProductInfo scratch;
                readEntry(i, scratch);
            }
            if (guids_[size_t(i)] == guid)
                return i;
        }
        firstOfGuid_.clear();
        // Filling from the last entry to the first lets the lowest entry win for a repeated GUID.
        // For example, GUIDs A, B, A give A to 0 and B to 1.
        for (int i = int(guids_.size()) - 1; i >= 0; --i)
            firstOfGuid_.insert(guids_[size_t(i)], i);
        indexComplete_ = true;
        return -1;
    }
    return firstOfGuid_.value(guid, -1);
}

int TProductDB::IndexOfProduct(const TProductInfo& info) const
{
    const int entry = indexOfGuid(info.GUID());
    // A GUID found only among the reserved records is not a product.
    return entry < ReservedCount ? -1 : entry - ReservedCount;
}

void TProductDB::appendEntry(const TProductInfo& info)
{
    // The record is serialized before the list grows, so a failure here adds nothing.
    const QByteArray bytes = writeProduct(info);
    const int index = list_->AddNew();
    try {
        WriteWholeStream(*list_->Stream()->Storage(), list_->Strings(index), bytes);
    } catch (...) {
        // A failed write removes the new list element, ignoring any error in that removal, and the
        // write's own error is raised.
        try {
            list_->RemoveElement(index);
        } catch (const Exception&) {
        }
        throw;
    }
    guids_.push_back(info.GUID());
    // A complete index only gains the GUID when it is new, so the earliest entry keeps winning. An
    // incomplete index picks the entry up on its next scan.
    if (indexComplete_ && !firstOfGuid_.contains(info.GUID()))
        firstOfGuid_.insert(info.GUID(), index);
}

void TProductDB::StoreInfo(const TProductInfo& info)
{
    requireLoaded();
    const int entry = indexOfGuid(info.GUID());
    // A record whose GUID is not found is appended; otherwise the entry keeps its place and GUID,
    // and only its stream changes.
    if (entry < 0) {
        appendEntry(info);
    } else {
        // The record is written in full under a new name before the entry is
        // switched over to it, so a failed write keeps the previous record.
        const QByteArray bytes = writeProduct(info);
        const QString oldName = list_->Strings(entry);
        const QString newName = list_->BaseName() + QString::number(list_->NextSerial());
        TDocStorage* storage = list_->Stream()->Storage();
        try {
            WriteWholeStream(*storage, newName, bytes);
        } catch (...) {
            try {
                storage->DeleteElement(newName);
            } catch (const Exception&) {
            }
            throw;
        }
        // Take the serial number the new stream used, then point the entry
        // at it and drop the old stream.
        const int placeholder = list_->AddNew();
        list_->Delete(placeholder);
        list_->SetStrings(entry, newName);
        storage->DeleteElement(oldName);
    }
    modified_ = true;
}

void TProductDB::DeleteInfo(const TProductInfo& info)
{
    requireLoaded();
    const int entry = indexOfGuid(info.GUID());
    // Only product entries are removed; a reserved or unknown GUID removes nothing, yet the
    // database is still marked as modified.
    if (entry >= ReservedCount) {
        list_->RemoveElement(entry);
        guids_.erase(guids_.begin() + entry);
        // Later entries shift down by one, so the map is rebuilt from guids_. It is left empty
        // while the index is incomplete.
        firstOfGuid_.clear();
        if (indexComplete_) {
            for (int i = int(guids_.size()) - 1; i >= 0; --i)
                firstOfGuid_.insert(guids_[size_t(i)], i);
        }
    }
    modified_ = true;
}

void TProductDB::MoveProduct(int from, int to)
{
    requireLoaded();
    const int count = ProductCount();
    if (from < 0 || from >= count || to < 0 || to >= count)
        throw EProductInfo(Format(QStringLiteral("List index out of bounds (%d)"), {from < 0 || from >= count ? from : to}));
    if (from == to)
        return;
    // The order wanted, as current product numbers; everything from the
    // target position on goes to the end in that order.
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = i;
    order.erase(order.begin() + from);
    order.insert(order.begin() + to, from);
    std::vector<std::unique_ptr<TProductInfo>> moving;
    // Every record that will move is read before any write, because each deletion shifts the
    // product numbers.
    for (size_t i = size_t(to); i < order.size(); ++i) {
        auto info = std::make_unique<TProductInfo>();
        GetProduct(order[i], *info);
        moving.push_back(std::move(info));
    }
    for (const auto& old : moving) {
        TProductInfo fresh;
        fresh.Assign(*old);
        // Each copy gets a new GUID, so StoreInfo appends it instead of replacing the original,
        // and DeleteInfo then removes the original by its old GUID. Moved products therefore
        // change identity.
        fresh.NewGUID();
        StoreInfo(fresh);
        DeleteInfo(*old);
    }
}
