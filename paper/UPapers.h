#pragma once

#include "paper/UPaperInfo.h"
#include "paper/UPurposeInfo.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TTemporaryStorage;
class TRootStorage;

// A paper catalogue: paper definitions kept in a compound file, one stream
// per paper in the storage "Papers", named "$" and eight hexadecimal digits;
// the catalogue's order is the order of those identifiers. The file itself
// is written only when the catalogue closes, and only when it changed and is
// not read-only.
class TPapers {
public:
    // Opens the file (a missing file gives an empty catalogue). With
    // startEmpty the file's content is ignored: the catalogue starts empty
    // and replaces the file when it is saved.
    TPapers(const QString& fileName, bool readOnlyCatalogue, bool startEmpty = false);
    virtual ~TPapers();
    TPapers(const TPapers&) = delete;
    TPapers& operator=(const TPapers&) = delete;

    int Count() const { return int(papers_.size()); }
    // The catalogue keeps ownership.
    TPaperInfo* Papers(int index) const { return papers_[size_t(index)].paper.get(); }
    QString Identifier(int index) const { return papers_[size_t(index)].id; }

    // Exact, case-sensitive; -1 when absent.
    virtual int IndexOfPaper(const QString& name) const;
    // Every distinct group name in catalogue order, added when not present.
    virtual void GetGroupNames(QStringList& names) const;
    // Adds the paper, or replaces the one of the same name; stores a clone.
    virtual void AddPaper(const TPaperInfo& paper);
    virtual void DeletePaper(int index);
    // Gives the catalogue the order of `names`.
    virtual void ReorderPapers(const QStringList& names);

    const TPurposeList& PurposeList() const { return purposes_; }
    void SetPurposeList(const TPurposeList& list);

    TRootStorage& RootStorage() const;
    const QString& FileName() const { return fileName_; }
    bool IsReadOnly() const { return readOnly_; }

    // Writes the catalogue to its file now when it changed (done on close).
    void Save();
    // Writes the whole catalogue to a file, whatever its read-only state; the
    // file is replaced only once the new one is complete.
    void SaveToFile(const QString& fileName);

    // Identifier text of a number, and back.
    static QString FormatIdentifier(uint32_t number);
    static bool ParseIdentifier(const QString& id, uint32_t& number);

    // Reads one paper stream (with or without the resource header in front)
    // and refuses damaged geometry.
    static std::unique_ptr<TPaperInfo> ReadPaper(const QByteArray& data);
    // A component stream with or without the resource header in front.
    static std::unique_ptr<TComponent> ReadStoredComponent(const QByteArray& data);

protected:
    bool streamExists(const QString& path) const;
    QByteArray readStream(const QString& path) const;
    void writeStream(const QString& path, const QByteArray& bytes);

private:
    struct Entry {
        QString id;
        std::unique_ptr<TPaperInfo> paper;
    };
    void sortEntries();
    // The identifier a new paper takes; raises when there is none left.
    QString nextIdentifier() const;
    void writePurposeList();

    QString fileName_;
    bool readOnly_;
    std::unique_ptr<TTemporaryStorage> root_;
    std::vector<Entry> papers_;
    TPurposeList purposes_;
};
