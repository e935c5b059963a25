#pragma once

#include "paper/UPapers.h"
#include "paper/UVelmoraCDPapers.h"

#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/UDocFile.h"

// The edition of a catalogue, compared with update files.
class TPaperUpdate : public TComponent {
    VELMORA_PERSISTENT(TPaperUpdate)
public:
    int32_t PPRNo = 0;
    double LastUpdate = 0;  // days since 1899-12-30
    void Assign(const TPaperUpdate& o)
    {
        PPRNo = o.PPRNo;
        LastUpdate = o.LastUpdate;
    }
};

// A store of extra records, one per paper, in a sub-storage of its name.
class TExtraInfoBase {
public:
    explicit TExtraInfoBase(QString name) : name_(std::move(name)) {}
    virtual ~TExtraInfoBase();
    const QString& Name() const { return name_; }

    virtual void AttachStorage(std::unique_ptr<TDocStorage> storage) = 0;
    virtual void DeleteInfo(const QString& paperName) = 0;
    virtual void StoreInfo(const TExtraPaperInfo& info) = 0;
    virtual std::unique_ptr<TExtraPaperInfo> FindInfo(const QString& paperName) = 0;
    virtual std::unique_ptr<TExtraPaperInfo> InfoAt(int index) = 0;
    virtual int InfoCount() const = 0;

protected:
    std::unique_ptr<TDocStorage> storage_;
    QStringList names_;

private:
    QString name_;
};

// One component stream per paper ("$%.8x"), with a cache by paper name.
class TExInfoBase : public TExtraInfoBase {
public:
    using TExtraInfoBase::TExtraInfoBase;
    void AttachStorage(std::unique_ptr<TDocStorage> storage) override;
    void DeleteInfo(const QString& paperName) override;
    void StoreInfo(const TExtraPaperInfo& info) override;
    std::unique_ptr<TExtraPaperInfo> FindInfo(const QString& paperName) override;
    std::unique_ptr<TExtraPaperInfo> InfoAt(int index) override;
    int InfoCount() const override { return int(names_.size()); }

private:
    struct Cached {
        QString stream;
        std::unique_ptr<TExtraPaperInfo> info;
    };
    // The stream of a paper's record, reading uncached streams as needed.
    QString findStream(const QString& paperName);
    void cache(const QString& stream, std::unique_ptr<TExtraPaperInfo> info);
    std::unique_ptr<TExtraPaperInfo> readRecord(const QString& stream) const;

    std::map<QString, Cached> cache_;  // sorted by paper name
};

// One sub-storage per paper ("$%.8x") holding the image layout.
class TImageInfoBase : public TExtraInfoBase {
public:
    using TExtraInfoBase::TExtraInfoBase;
    void AttachStorage(std::unique_ptr<TDocStorage> storage) override;
    void DeleteInfo(const QString& paperName) override;
    void StoreInfo(const TExtraPaperInfo& info) override;
    std::unique_ptr<TExtraPaperInfo> FindInfo(const QString& paperName) override;
    std::unique_ptr<TExtraPaperInfo> InfoAt(int index) override;
    int InfoCount() const override { return int(names_.size()); }

private:
    // The sub-storage of a paper's record, or empty.
    QString findStorage(const QString& paperName);
    std::unique_ptr<TImagePaperInfo> readAt(const QString& name, bool withFaces) const;

    // Paper name -> its sub-storages in list order (the first one counts),
    // built on the first lookup so that each record is parsed once.
    std::map<QString, QStringList> byPaper_;
    bool indexed_ = false;
};

// The catalogue with update information, maker and group orders, global
// lists and extra-information stores.
class TPapersV2 : public TPapers {
public:
    TPapersV2(const QString& fileName, bool readOnlyCatalogue, bool startEmpty = false);
    ~TPapersV2() override;

    TExtraInfoBase* AddInfoBase(std::unique_ptr<TExtraInfoBase> store);
    TExtraInfoBase* FindInfoBase(const QString& name) const;
    // The two stores every catalogue of the program has.
    void AttachStandardStores();

    std::unique_ptr<TExtraPaperInfo> GetExtraInfo(const QString& storeName, const QString& paperName) const;
    void StoreExtraInfo(const QString& storeName, const TExtraPaperInfo& info);
    void DeleteExtraInfo(const QString& storeName, const QString& paperName);

    void DeletePaper(int index) override;

    const TPaperUpdate& GetUpdateInfo() const { return update_; }
    void SetUpdateInfo(const TPaperUpdate& info);
    const QStringList& CompanyList() const { return companies_; }
    void SetCompanyList(const QStringList& list);
    const QStringList& GroupList() const { return groups_; }
    void SetGroupList(const QStringList& list);

    // A list of the storage "GlobalInfo"; the lines are left as they are
    // when the list does not exist.
    void ReadGlobalInfo(const QString& name, QStringList& lines) const;
    void WriteGlobalInfo(const QString& name, const QStringList& lines);

    using TProgress = std::function<void(int position, int count)>;
    void MergeFrom(TPapersV2& source, bool copyUserPapers, const TProgress& progress, bool copySystemPapers);

    // The makers in use, in the catalogue's maker order then sorted, and the
    // uses in order of first appearance; papers printed directly on discs
    // are left out.
    void ListCompaniesAndPurposes(QStringList& companies, QStringList& purposes);

    // A system paper whose group's genre is a direct-print genre.
    bool IsDirectPrintPaper(const TPaperInfo& paper) const;

private:
    QStringList readLines(const QString& path) const;
    void forgetGenres();
    void writeLines(const QString& path, const QStringList& lines);

    // The genre lines, read once; every write to the global lists drops them.
    mutable std::mutex genresMutex_;
    mutable std::optional<QStringList> genres_;

    TPaperUpdate update_;
    QStringList companies_;
    QStringList groups_;
    std::vector<std::unique_ptr<TExtraInfoBase>> stores_;
};

namespace PaperStores {
inline const QString ExtraInfos = QStringLiteral("ExtraInfos");
inline const QString PaperImages = QStringLiteral("PaperImages");
}  // namespace PaperStores

// The program's catalogue: the shipped papers (never written back) with the
// user's own papers merged in.
std::unique_ptr<TPapersV2> OpenApplicationCatalogue(const QString& systemFile, const QString& userFile);
// Brings the user's working copy of the system catalogue up to the edition
// shipped with the program: when the shipped catalogue's update number is
// higher, its system papers with their records, its update information, maker
// and group lists and global lists are merged into the copy, which is then
// written aside and renamed into place. Papers only the copy has stay.
// Returns whether the copy was rewritten; raises on failure, the copy as it was.
bool UpgradeCatalogueCopy(const QString& shippedFile, const QString& copyFile);
// Writes exactly the user papers and their records to the user file; the
// previous file is replaced only once the new one is complete.
void SaveUserPapers(TPapersV2& catalogue, const QString& userFile);
