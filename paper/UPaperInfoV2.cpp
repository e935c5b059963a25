/*
 * Keeps a paper catalogue in a storage file: a TPapers subclass that adds update info, company and
 * group lists kept as text streams, global info streams, and named side stores of per-paper
 * records keyed by paper name. TExInfoBase keeps one component stream per record and reads and
 * caches records lazily in stream order; TImageInfoBase keeps one sub-storage per record and
 * builds a paper-name index on the first lookup. Stores must be attached through AddInfoBase, as
 * AttachStandardStores does, before records can be read or written. MergeFrom copies papers
 * together with their side records between catalogues, and the free functions at the end use it to
 * open the application catalogue, upgrade a copy and save user papers.
 */
#include "paper/UPaperInfoV2.h"

#include "core/CodePage.h"
#include "core/ComponentStream.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/SerialName.h"
#include "core/UDocFile.h"

#include <QFileInfo>

#include <algorithm>
#include <set>

namespace {

// A backslash separates a sub-storage name from the stream name inside it.
const QString kUpdateInfo = QStringLiteral("UpdateInfo\\UpdateInfo");
const QString kCompanyList = QStringLiteral("CompanyList\\CompanyList");
const QString kGroupList = QStringLiteral("GroupList\\GroupList");
const QString kGlobalInfo = QStringLiteral("GlobalInfo");

// Lines of text as the catalogue keeps them: code page 932, CR LF.
QStringList linesOf(const QByteArray& bytes)
{
    // Lone CRs are treated as line ends too, and the empty piece after a final line end is
    // dropped. Example: "a\r\nb\r\n" gives ["a", "b"], and an empty stream gives an empty list.
    QString text = CodePage::toUnicode(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray bytesOf(const QStringList& lines)
{
    QString text;
    // Every line, the last one included, gets CR LF, so linesOf reads the same list back.
    for (const QString& line : lines)
        text += line + QLatin1String("\r\n");
    return CodePage::fromUnicode(text);
}

// The name a new record takes: after the highest-numbered one, so that it
// never lands on a record in use.
QString nextRecordName(const QStringList& names)
{
    // When no further name can be formed, the error names the last record in the list, or is empty
    // for an empty list.
    if (std::optional<QString> next = NextSerialNameAfter(names))
        return *next;
    throw EPaperInfo(Format(QStringLiteral("用紙情報を追加できません（%s）"), {names.isEmpty() ? QString() : names.back()}));
}

}  // namespace

VELMORA_PROPERTIES(TPaperUpdate, TComponent)
{
    // UpgradeCatalogueCopy compares PPRNo to decide whether a shipped catalogue is newer.
    d.Integer("PPRNo", &TPaperUpdate::PPRNo);
    d.Float("LastUpdate", &TPaperUpdate::LastUpdate);
}

TExtraInfoBase::~TExtraInfoBase() = default;

// ---------------------------------------------------------------------------

void TExInfoBase::AttachStorage(std::unique_ptr<TDocStorage> storage)
{
    // Attaching resets the cache; the stream order read here is the order in which findStream
    // reads records.
    storage_ = std::move(storage);
    names_.clear();
    cache_.clear();
    storage_->GetStreamNames(names_);
}

std::unique_ptr<TExtraPaperInfo> TExInfoBase::readRecord(const QString& stream) const
{
    // The class name is taken before the component is moved away, so the error can name what was
    // found; it is empty when nothing was read.
    std::unique_ptr<TComponent> c = TPapers::ReadStoredComponent(ReadWholeStream(*storage_, stream));
    const QString className = c ? c->ClassName() : QString();
    std::unique_ptr<TExtraPaperInfo> info = RootAs<TExtraPaperInfo>(std::move(c));
    if (!info)
        throw EReadError(Format(StreamMessages::ClassNotFound(), {className}));
    return info;
}

void TExInfoBase::cache(const QString& stream, std::unique_ptr<TExtraPaperInfo> info)
{
    // Two streams holding the same paper name are refused when the second is cached.
    const QString name = info->PaperName;
    if (cache_.count(name))
        throw EPaperInfo(Format(QStringLiteral("用紙情報更新エラー(%s)"), {name}));
    cache_.emplace(name, Cached{stream, std::move(info)});
}

QString TExInfoBase::findStream(const QString& paperName)
{
    // Holds the rule that names_[0, cache_.size()) are all cached: each stream scanned adds one
    // entry or throws. Example: names A, B, C with only A cached; looking up C reads and caches B,
    // then C, and returns C.
    if (auto it = cache_.find(paperName); it != cache_.end())
        return it->second.stream;
    // Streams before position cache_.size() are all cached already.
    for (qsizetype i = qsizetype(cache_.size()); i < names_.size(); ++i) {
        std::unique_ptr<TExtraPaperInfo> info = readRecord(names_[i]);
        const bool found = info->PaperName == paperName;
        cache(names_[i], std::move(info));
        if (found)
            return names_[i];
    }
    return {};
}

std::unique_ptr<TExtraPaperInfo> TExInfoBase::FindInfo(const QString& paperName)
{
    // A clone is handed out, so changes by the caller never reach the cached record.
    if (findStream(paperName).isEmpty())
        return nullptr;
    return cache_.at(paperName).info->Clone();
}

void TExInfoBase::DeleteInfo(const QString& paperName)
{
    const QString stream = findStream(paperName);
    if (stream.isEmpty())
        return;
    // Storage, names and cache lose the record together; the stream was in the cached prefix, so
    // the prefix rule still holds.
    storage_->DeleteElement(stream);
    names_.removeOne(stream);
    cache_.erase(paperName);
}

void TExInfoBase::StoreInfo(const TExtraPaperInfo& info)
{
    // Storing replaces: any old record of the name goes first, and an empty info only deletes.
    DeleteInfo(info.PaperName);
    if (info.IsEmpty())
        return;
    // Everything must be cached before a new name goes in at the cache's end.
    findStream(QString());
    const QString stream = nextRecordName(names_);
    WriteWholeStream(*storage_, stream, WriteComponentData(info));
    names_.insert(qsizetype(cache_.size()), stream);
    cache(stream, info.Clone());
}

// Reads straight from the stream, bypassing the cache; the index follows names_ order.
std::unique_ptr<TExtraPaperInfo> TExInfoBase::InfoAt(int index)
{
    return readRecord(names_.at(index));
}

// ---------------------------------------------------------------------------

void TImageInfoBase::AttachStorage(std::unique_ptr<TDocStorage> storage)
{
    // The index is dropped and rebuilt on the next lookup; names_ here are sub-storage names.
    storage_ = std::move(storage);
    names_.clear();
    byPaper_.clear();
    indexed_ = false;
    storage_->GetStorageNames(names_);
}

std::unique_ptr<TImagePaperInfo> TImageInfoBase::readAt(const QString& name, bool withFaces) const
{
    TDocStorage sub(storage_.get(), false, name);
    std::unique_ptr<TImagePaperInfo> result =
        RootAs<TImagePaperInfo>(TPapers::ReadStoredComponent(ReadWholeStream(sub, QStringLiteral("ImageInfo"))));
    // Faces are loaded only on request, so building the index reads just each record's head.
    if (result && withFaces)
        result->LoadFacesFromStorage(sub);
    return result;
}

QString TImageInfoBase::findStorage(const QString& paperName)
{
    if (!indexed_) {
        // Merging a catalogue looks up every paper: without the index each
        // lookup would parse every record again.
        std::map<QString, QStringList> byPaper;
        for (const QString& name : std::as_const(names_)) {
            // Records that do not read as TImagePaperInfo are left out of the index; when several
            // storages share a paper name, the first in names_ order is the one found.
            if (const auto info = readAt(name, false))
                byPaper[info->PaperName].append(name);
        }
        byPaper_ = std::move(byPaper);
        indexed_ = true;
    }
    const auto it = byPaper_.find(paperName);
    return it == byPaper_.end() ? QString() : it->second.front();
}

std::unique_ptr<TExtraPaperInfo> TImageInfoBase::FindInfo(const QString& paperName)
{
    const QString name = findStorage(paperName);
    return name.isEmpty() ? nullptr : readAt(name, true);
}

void TImageInfoBase::DeleteInfo(const QString& paperName)
{
    const QString name = findStorage(paperName);
    if (name.isEmpty())
        return;
    storage_->DeleteElement(name);
    names_.removeOne(name);
    // findStorage returned the front entry and built the index, so removing the first entry
    // removes that same storage; other storages of the same name stay findable.
    QStringList& same = byPaper_[paperName];
    same.removeFirst();
    if (same.isEmpty())
        byPaper_.erase(paperName);
}

// A record that is not an image, or is empty, only deletes; DeleteInfo has built the index, so
// appending the new storage to it keeps it complete.
void TImageInfoBase::StoreInfo(const TExtraPaperInfo& info)
{
    DeleteInfo(info.PaperName);
    const auto* image = dynamic_cast<const TImagePaperInfo*>(&info);
    if (!image || image->IsEmpty())
        return;
    const QString name = nextRecordName(names_);
    TDocStorage sub(storage_.get(), true, name);
    image->SaveToStorage(sub);
    names_.append(name);
    byPaper_[image->PaperName].append(name);
}

std::unique_ptr<TExtraPaperInfo> TImageInfoBase::InfoAt(int index)
{
    return readAt(names_.at(index), true);
}

// ---------------------------------------------------------------------------

TPapersV2::TPapersV2(const QString& fileName, bool readOnlyCatalogue, bool startEmpty)
    : TPapers(fileName, readOnlyCatalogue, startEmpty)
{
    // Missing streams are written with empty or default content, so later reads of them find
    // something.
    RegisterClass(TPaperUpdate::StaticClass());
    RegisterExtraPaperClasses();
    if (streamExists(kUpdateInfo)) {
        ReadComponentData(readStream(kUpdateInfo), &update_);
    } else {
        writeStream(kUpdateInfo, WriteComponentData(update_));
    }
    if (streamExists(kGroupList))
        groups_ = readLines(kGroupList);
    else
        writeLines(kGroupList, {});
    if (streamExists(kCompanyList))
        companies_ = readLines(kCompanyList);
    else
        writeLines(kCompanyList, {});
}

TPapersV2::~TPapersV2()
{
    // Errors while saving are swallowed, since a destructor must not throw.
    try {
        Save();
    } catch (...) {
    }
    stores_.clear();  // before the storages they hold go
}

QStringList TPapersV2::readLines(const QString& path) const
{
    return linesOf(readStream(path));
}

void TPapersV2::writeLines(const QString& path, const QStringList& lines)
{
    writeStream(path, bytesOf(lines));
}

TExtraInfoBase* TPapersV2::AddInfoBase(std::unique_ptr<TExtraInfoBase> store)
{
    // Each store gets its own sub-storage under the root, named after the store.
    store->AttachStorage(std::make_unique<TDocStorage>(&RootStorage(), true, store->Name()));
    stores_.push_back(std::move(store));
    return stores_.back().get();
}

TExtraInfoBase* TPapersV2::FindInfoBase(const QString& name) const
{
    // The first store with the name is found; a store added later under the same name is never
    // returned.
    for (const auto& store : stores_) {
        if (store->Name() == name)
            return store.get();
    }
    return nullptr;
}

void TPapersV2::AttachStandardStores()
{
    AddInfoBase(std::make_unique<TExInfoBase>(PaperStores::ExtraInfos));
    AddInfoBase(std::make_unique<TImageInfoBase>(PaperStores::PaperImages));
}

std::unique_ptr<TExtraPaperInfo> TPapersV2::GetExtraInfo(const QString& storeName, const QString& paperName) const
{
    TExtraInfoBase* store = FindInfoBase(storeName);
    return store ? store->FindInfo(paperName) : nullptr;
}

void TPapersV2::StoreExtraInfo(const QString& storeName, const TExtraPaperInfo& info)
{
    // Records without a paper name, or for a store that is not attached, are dropped silently.
    if (info.PaperName.isEmpty())
        return;
    if (TExtraInfoBase* store = FindInfoBase(storeName))
        store->StoreInfo(info);
}

void TPapersV2::DeleteExtraInfo(const QString& storeName, const QString& paperName)
{
    if (TExtraInfoBase* store = FindInfoBase(storeName))
        store->DeleteInfo(paperName);
}

void TPapersV2::DeletePaper(int index)
{
    // The name is taken before the base class removes the paper, and side records go from every
    // store.
    const QString name = Papers(index)->PaperName;
    for (const auto& store : stores_)
        store->DeleteInfo(name);
    TPapers::DeletePaper(index);
}

void TPapersV2::SetUpdateInfo(const TPaperUpdate& info)
{
    update_.Assign(info);
    // The update info, company list and group list are each written to their streams at once when
    // set.
    writeStream(kUpdateInfo, WriteComponentData(update_));
}

void TPapersV2::SetCompanyList(const QStringList& list)
{
    companies_ = list;
    writeLines(kCompanyList, companies_);
}

void TPapersV2::SetGroupList(const QStringList& list)
{
    groups_ = list;
    writeLines(kGroupList, groups_);
}

void TPapersV2::ReadGlobalInfo(const QString& name, QStringList& lines) const
{
    // A missing stream leaves lines as the caller passed it.
    const QString path = kGlobalInfo + QLatin1Char('\\') + name;
    if (streamExists(path))
        lines = readLines(path);
}

void TPapersV2::WriteGlobalInfo(const QString& name, const QStringList& lines)
{
    // The cached genre list is dropped, since the written stream may be the GenreInfo it was read
    // from.
    forgetGenres();
    writeLines(kGlobalInfo + QLatin1Char('\\') + name, lines);
}

void TPapersV2::forgetGenres()
{
    // The mutex guards genres_, which IsDirectPrintPaper fills from a const method.
    std::lock_guard lock(genresMutex_);
    genres_.reset();
}

bool TPapersV2::IsDirectPrintPaper(const TPaperInfo& paper) const
{
    // Only read-only papers can be direct-print papers.
    if (!paper.ReadOnly)
        return false;
    QStringList genres;
    {
        // Listing makers asks this for every paper; the list is read once.
        std::lock_guard lock(genresMutex_);
        if (!genres_) {
            QStringList read;
            ReadGlobalInfo(QStringLiteral("GenreInfo"), read);
            genres_ = std::move(read);
        }
        // A copy is taken under the lock so the lines are searched without holding it.
        genres = *genres_;
    }
    for (const QString& line : std::as_const(genres)) {
        // Lines have the form group=genre; the first line whose key equals the paper's group
        // decides, and lines without "=" are skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq) == paper.GroupName)
            return line.mid(eq + 1).startsWith(QStringLiteral("ダイレクトプリント"));
    }
    return false;
}

void TPapersV2::MergeFrom(TPapersV2& source, bool copyUserPapers, const TProgress& progress, bool copySystemPapers)
{
    const int count = source.Count();
    for (int i = 0; i < count; ++i) {
        // Progress counts from 1 up to the source's paper count, including papers that are
        // skipped.
        if (progress)
            progress(i + 1, count);
        const TPaperInfo& paper = *source.Papers(i);
        // Read-only papers are copied only with copySystemPapers, the others only with
        // copyUserPapers.
        if (!((paper.ReadOnly && copySystemPapers) || (!paper.ReadOnly && copyUserPapers)))
            continue;
        std::unique_ptr<TPaperInfo> copy = paper.Clone();
        // The source name is kept to find the side records in the source after any rename.
        const QString sourceName = copy->PaperName;
        const int existing = IndexOfPaper(copy->PaperName);
        // A user paper colliding with a read-only one is renamed by appending "$" until the name
        // is free. Example: "A" and "A$" taken gives "A$$".
        if (existing >= 0 && Papers(existing)->ReadOnly && !copy->ReadOnly) {
            while (IndexOfPaper(copy->PaperName) >= 0)
                copy->PaperName += QLatin1Char('$');
        }
        AddPaper(*copy);
        for (const auto& sourceStore : source.stores_) {
            TExtraInfoBase* target = FindInfoBase(sourceStore->Name());
            if (!target)
                continue;
            // Each store present in both catalogues gets the source's record under the paper's new
            // name.
            if (std::unique_ptr<TExtraPaperInfo> record = sourceStore->FindInfo(sourceName)) {
                record->PaperName = copy->PaperName;
                target->StoreInfo(*record);
            }
        }
    }
    // A merge of system papers also takes the source's update info, stamped with the current time,
    // its company and group lists, and its whole GlobalInfo storage.
    if (copySystemPapers) {
        TPaperUpdate update;
        update.Assign(source.update_);
        update.LastUpdate = DateTime::Now();
        SetUpdateInfo(update);
        SetCompanyList(source.companies_);
        SetGroupList(source.groups_);
        if (source.RootStorage().StorageExists(kGlobalInfo)) {
            TDocStorage from(&source.RootStorage(), false, kGlobalInfo);
            TDocStorage to(&RootStorage(), true, kGlobalInfo);
            forgetGenres();
            from.CopyTo(&to);
        }
    }
    RootStorage().ResetChanged(true);
}

void TPapersV2::ListCompaniesAndPurposes(QStringList& companies, QStringList& purposes)
{
    // A std::set collects each maker once; papers without a side record count under a fixed
    // placeholder maker.
    std::set<QString> makers;
    for (int i = 0; i < Count(); ++i) {
        const TPaperInfo& paper = *Papers(i);
        if (IsDirectPrintPaper(paper))
            continue;
        const auto record = GetExtraInfo(PaperStores::ExtraInfos, paper.PaperName);
        if (const auto* ex = dynamic_cast<const TExPaperInfo*>(record.get())) {
            makers.insert(ex->Company);
            // Purposes are appended to the caller's list in first-seen order, without duplicates
            // and without clearing it first.
            if (!purposes.contains(ex->Purpose))
                purposes.append(ex->Purpose);
        } else {
            makers.insert(QStringLiteral("未設定"));
        }
    }
    // Makers in the stored company list come first, in its order, followed by the rest in sorted
    // order. Example: companies_ X, Y and makers Y, Z give Y, Z.
    companies.clear();
    for (const QString& maker : companies_) {
        if (makers.erase(maker))
            companies.append(maker);
    }
    for (const QString& maker : makers)
        companies.append(maker);
}

// ---------------------------------------------------------------------------

std::unique_ptr<TPapersV2> OpenApplicationCatalogue(const QString& systemFile, const QString& userFile)
{
    // The system catalogue is opened read-only and gains only the user file's non-read-only papers
    // and their side records.
    auto catalogue = std::make_unique<TPapersV2>(systemFile, true);
    catalogue->AttachStandardStores();
    if (QFileInfo::exists(userFile)) {
        TPapersV2 user(userFile, true);
        user.AttachStandardStores();
        catalogue->MergeFrom(user, true, {}, false);
    }
    catalogue->RootStorage().ResetChanged(false);
    return catalogue;
}

bool UpgradeCatalogueCopy(const QString& shippedFile, const QString& copyFile)
{
    // Nothing is merged unless the shipped PPRNo is strictly greater than the copy's.
    TPapersV2 shipped(shippedFile, true);
    shipped.AttachStandardStores();
    // Opened read-only, so that a merge that fails half-way is never written.
    TPapersV2 copy(copyFile, true);
    copy.AttachStandardStores();
    if (shipped.GetUpdateInfo().PPRNo <= copy.GetUpdateInfo().PPRNo)
        return false;
    // Only read-only papers and the catalogue-wide info are taken, and the result is written by
    // SaveToFile, since the copy was opened read-only.
    copy.MergeFrom(shipped, false, {}, true);
    copy.SaveToFile(copyFile);
    return true;
}

void SaveUserPapers(TPapersV2& catalogue, const QString& userFile)
{
    // The user file is opened writable with startEmpty set, then filled with the catalogue's
    // non-read-only papers and their side records, and saved.
    TPapersV2 user(userFile, false, true);
    user.AttachStandardStores();
    user.MergeFrom(catalogue, true, {}, false);
    user.Save();
}
