#include "paper/UPapers.h"

#include "core/ComponentStream.h"
#include "core/Format.h"
#include "core/UDocFile.h"

#include <QFileInfo>

#include <algorithm>

namespace {
const QString kPapers = QStringLiteral("Papers");
const QString kPurposeStream = QStringLiteral("PurposeList\\PurposeList");
}  // namespace

QString TPapers::FormatIdentifier(uint32_t number)
{
    return QStringLiteral("$%1").arg(number, 8, 16, QLatin1Char('0'));
}

bool TPapers::ParseIdentifier(const QString& id, uint32_t& number)
{
    if (!id.startsWith(QLatin1Char('$')))
        return false;
    bool ok = false;
    number = id.mid(1).toUInt(&ok, 16);
    return ok;
}

TPapers::TPapers(const QString& fileName, bool readOnlyCatalogue, bool startEmpty)
    : fileName_(fileName), readOnly_(readOnlyCatalogue), root_(std::make_unique<TTemporaryStorage>())
{
    RegisterPaperClasses();
    if (!startEmpty && QFileInfo::exists(fileName_))
        root_->LoadFromFile(fileName_);

    if (root_->StreamExists(kPurposeStream))
        purposes_.LoadFromBytes(readStream(kPurposeStream));
    else
        purposes_.SetDefaults();

    TDocStorage papers(root_.get(), !root_->StorageExists(kPapers) && root_->CanWrite(), kPapers);
    QStringList names;
    papers.GetStreamNames(names);
    for (const QString& name : names) {
        std::unique_ptr<TPaperInfo> paper = ReadPaper(readStream(kPapers + QLatin1Char('\\') + name));
        paper->PurposeList.MergePurposes(purposes_);
        papers_.push_back(Entry{name, std::move(paper)});
    }
    sortEntries();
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
    if (readOnly_ || !root_->IsChanged())
        return;
    root_->SaveToFile(fileName_);
    root_->ResetChanged(false);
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
    std::unique_ptr<TComponent> component = ReadStoredComponent(data);
    auto* paper = dynamic_cast<TPaperInfo*>(component.get());
    if (!paper)
        throw EReadError(Format(StreamMessages::ClassNotFound(), {component ? component->ClassName() : QString()}));
    component.release();
    std::unique_ptr<TPaperInfo> result(paper);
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
    std::sort(papers_.begin(), papers_.end(), [](const Entry& a, const Entry& b) {
        uint32_t x = 0, y = 0;
        const bool okA = ParseIdentifier(a.id, x), okB = ParseIdentifier(b.id, y);
        if (okA && okB && x != y)
            return x < y;
        return a.id < b.id;
    });
}

uint32_t TPapers::nextNumber() const
{
    uint32_t last = 0;
    if (!papers_.empty())
        ParseIdentifier(papers_.back().id, last);
    return last + 1;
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
    if (purposes_.MergePurposes(paper.PurposeList))
        writePurposeList();

    int index = IndexOfPaper(paper.PaperName);
    TDocStorage papers(root_.get(), true, kPapers);
    if (index < 0) {
        papers_.push_back(Entry{FormatIdentifier(nextNumber()), nullptr});
        index = int(papers_.size()) - 1;
    } else {
        papers.DeleteElement(papers_[size_t(index)].id);
    }

    // Catalogues hold papers upright and with their purposes.
    std::unique_ptr<TPaperInfo> stored = paper.Clone();
    stored->Landscape = false;
    stored->StorePurposeList = true;
    writeStream(kPapers + QLatin1Char('\\') + papers_[size_t(index)].id, WriteComponentData(*stored));
    papers_[size_t(index)].paper = paper.Clone();
}

void TPapers::DeletePaper(int index)
{
    TDocStorage papers(root_.get(), true, kPapers);
    papers.DeleteElement(papers_[size_t(index)].id);
    papers_.erase(papers_.begin() + index);
}

void TPapers::ReorderPapers(const QStringList& names)
{
    uint32_t n = nextNumber();
    TDocStorage papers(root_.get(), true, kPapers);
    struct Resort {
        TPapers* self;
        ~Resort() { self->sortEntries(); }
    } resort{this};
    for (const QString& name : names) {
        const int index = IndexOfPaper(name);
        if (index < 0)
            throw EPaperInfo(QStringLiteral("Bad paper name"));
        const QString id = FormatIdentifier(n++);
        papers.MoveElement(papers_[size_t(index)].id, id);
        papers_[size_t(index)].id = id;
    }
}
