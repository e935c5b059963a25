/*
 * Loads a whole paper catalogue file into a temporary storage when constructed, then keeps an
 * in-memory list of identifier and paper pairs sorted by identifier, mirroring the streams under
 * "Papers". The purpose list lives in its own stream. Adding, deleting and reordering papers
 * change that storage at once. The file itself is written only by Save or the destructor, and only
 * when the storage reports a change and the catalogue is not read-only. Reordering renames streams
 * to fresh identifiers instead of moving data between them.
 */
#include "paper/UPapers.h"

#include "core/ComponentStream.h"
#include "core/Format.h"
#include "core/SerialName.h"
#include "core/UDocFile.h"

#include <QFileInfo>

#include <algorithm>

namespace {
const QString kPapers = QStringLiteral("Papers");
const QString kPurposeStream = QStringLiteral("PurposeList\\PurposeList");
}  // namespace

QString TPapers::FormatIdentifier(uint32_t number)
{
    return FormatSerialName(number);
}

bool TPapers::ParseIdentifier(const QString& id, uint32_t& number)
{
    return ParseSerialName(id, number);
}

TPapers::TPapers(const QString& fileName, bool readOnlyCatalogue, bool startEmpty)
    : fileName_(fileName), readOnly_(readOnlyCatalogue), root_(std::make_unique<TTemporaryStorage>())
{
    // Classes are registered before any stream below is read.
    RegisterPaperClasses();
    if (!startEmpty && QFileInfo::exists(fileName_))
        root_->LoadFromFile(fileName_);

    // A catalogue with no purpose stream starts from the default purposes, and nothing is written
    // until a purpose changes.
    if (root_->StreamExists(kPurposeStream))
        purposes_.LoadFromBytes(readStream(kPurposeStream));
    else
        purposes_.SetDefaults();

    TDocStorage papers(root_.get(), !root_->StorageExists(kPapers) && root_->CanWrite(), kPapers);
    QStringList names;
    papers.GetStreamNames(names);
    for (const QString& name : names) {
        // ReadPaper raises on a stream that is not a paper or has bad geometry, so one damaged
        // stream makes the whole constructor fail.
        std::unique_ptr<TPaperInfo> paper = ReadPaper(readStream(kPapers + QLatin1Char('\\') + name));
        // Each paper's own purpose list gains the catalogue's purposes as it is loaded.
        paper->PurposeList.MergePurposes(purposes_);
        papers_.push_back(Entry{name, std::move(paper)});
    }
    sortEntries();
    // Loading, and possibly creating "Papers", should not count as a change; otherwise a catalogue
    // that was only opened would be rewritten on close.
    root_->ResetChanged(false);
}

TPapers::~TPapers()
{
    try {
        Save();
    } catch (...) {
        // Closing must not throw; a caller that needs to know saves first.
    }
}

TRootStorage& TPapers::RootStorage() const
{
    return *root_;
}

void TPapers::Save()
{
    // Nothing is written for a read-only or unchanged catalogue.
    if (readOnly_ || !root_->IsChanged())
        return;
    root_->SaveToFile(fileName_);
    root_->ResetChanged(false);
}

void TPapers::SaveToFile(const QString& fileName)
{
    // The changed flag is left alone here, so a later Save still writes the catalogue's own file.
    root_->SaveToFile(fileName);
}

std::unique_ptr<TComponent> TPapers::ReadStoredComponent(const QByteArray& data)
{
    // A stream may start with the resource header or directly with the
    // component signature; both are read.
    const bool hasHeader = !data.isEmpty() && uint8_t(data[0]) == 0xFF;
    return hasHeader ? ReadComponentRes(data, nullptr) : ReadComponentData(data, nullptr);
}

bool TPapers::streamExists(const QString& path) const
{
    return root_->StreamExists(path);
}

std::unique_ptr<TPaperInfo> TPapers::ReadPaper(const QByteArray& data)
{
    std::unique_ptr<TPaperInfo> result = RootAs<TPaperInfo>(ReadStoredComponent(data));
    if (!result)
        throw EInvalidCast();
    result->CheckSane();
    return result;
}

QByteArray TPapers::readStream(const QString& path) const
{
    return ReadWholeStream(*root_, path);
}

void TPapers::writeStream(const QString& path, const QByteArray& bytes)
{
    WriteWholeStream(*root_, path, bytes);
}

void TPapers::sortEntries()
{
    std::sort(papers_.begin(), papers_.end(), [](const Entry& a, const Entry& b) { return SerialNameLess(a.id, b.id); });
}

QString TPapers::nextIdentifier() const
{
    QStringList ids;
    for (const Entry& e : papers_)
        ids.append(e.id);
    // When no identifier follows those in use, the message shows the last identifier, or nothing
    // for an empty catalogue.
    if (std::optional<QString> next = NextSerialNameAfter(ids))
        return *next;
    // Any other identifier could be one in use, and writing the paper would
    // replace that paper.
    throw EPaperInfo(Format(QStringLiteral("用紙を追加できません（%s）"), {ids.isEmpty() ? QString() : ids.back()}));
}

int TPapers::IndexOfPaper(const QString& name) const
{
    for (size_t i = 0; i < papers_.size(); ++i) {
        if (papers_[i].paper->PaperName == name)
            return int(i);
    }
    return -1;
}

void TPapers::GetGroupNames(QStringList& names) const
{
    for (const Entry& e : papers_) {
        // Names already in the caller's list stay where they are; only new ones are appended. The
        // comparison is case-sensitive.
        if (!names.contains(e.paper->GroupName))
            names.append(e.paper->GroupName);
    }
}

void TPapers::writePurposeList()
{
    writeStream(kPurposeStream, purposes_.SaveToBytes());
}

void TPapers::SetPurposeList(const TPurposeList& list)
{
    purposes_.Assign(list);
    writePurposeList();
}

void TPapers::AddPaper(const TPaperInfo& paper)
{
    // The catalogue list is rewritten only when the merge reports that the paper brought in
    // something new.
    if (purposes_.MergePurposes(paper.PurposeList))
        writePurposeList();

    int index = IndexOfPaper(paper.PaperName);
    TDocStorage papers(root_.get(), true, kPapers);
    if (index < 0) {
        // After every numbered paper; streams of other names keep sorting
        // last, as they will when the catalogue is opened again.
        Entry entry{nextIdentifier(), nullptr};
        // The new identifier follows all numbered ones, so upper_bound puts the entry just after
        // them and the vector stays sorted.
        const auto at = std::upper_bound(papers_.begin(), papers_.end(), entry,
                                         [](const Entry& a, const Entry& b) { return SerialNameLess(a.id, b.id); });
        index = int(at - papers_.begin());
        papers_.insert(at, std::move(entry));
    } else {
        // A replaced paper keeps its identifier and its place; only its old stream is removed
        // before the new one is written.
        papers.DeleteElement(papers_[size_t(index)].id);
    }

    // Catalogues hold papers upright and with their purposes.
    std::unique_ptr<TPaperInfo> stored = paper.Clone();
    stored->Landscape = false;
    stored->StorePurposeList = true;
    writeStream(kPapers + QLatin1Char('\\') + papers_[size_t(index)].id, WriteComponentData(*stored));
    // The in-memory copy keeps the caller's Landscape and StorePurposeList values, which differ
    // from the stored copy until the catalogue is reopened.
    papers_[size_t(index)].paper = paper.Clone();
}

void TPapers::DeletePaper(int index)
{
    TDocStorage papers(root_.get(), true, kPapers);
    // The index must be within 0..Count()-1.
    papers.DeleteElement(papers_[size_t(index)].id);
    papers_.erase(papers_.begin() + index);
}

void TPapers::ReorderPapers(const QStringList& names)
{
    // Every new identifier is settled before the first stream moves, so
    // running out of numbers leaves the catalogue as it was.
    QStringList ids;
    // The new identifiers run on from the first free one, after all identifiers in use, so no
    // stream moved here can land on an existing one.
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i == 0) {
            ids.append(nextIdentifier());
        } else if (std::optional<QString> next = NextSerialName(ids.back())) {
            ids.append(*next);
        } else {
            throw EPaperInfo(Format(QStringLiteral("用紙を追加できません（%s）"), {ids.back()}));
        }
    }
    qsizetype n = 0;
    TDocStorage papers(root_.get(), true, kPapers);
    struct Resort {
        TPapers* self;
        // The guard re-sorts entries even when a move raises, so the vector matches the streams
        // already renamed.
        ~Resort() { self->sortEntries(); }
    } resort{this};
    for (const QString& name : names) {
        const int index = IndexOfPaper(name);
        // An unknown name raises after the earlier names have already moved. Papers not named keep
        // their identifiers and so sort before the moved ones.
        if (index < 0)
            throw EPaperInfo(QStringLiteral("Bad paper name"));
        const QString id = ids[n++];
        papers.MoveElement(papers_[size_t(index)].id, id);
        papers_[size_t(index)].id = id;
    }
}
