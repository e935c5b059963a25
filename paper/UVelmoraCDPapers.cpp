/*
 * Implements the extra records kept per paper. There are two kinds: a purpose, company and
 * corner-size record, and an image record holding one drawing-object list per face. Equality and
 * cloning rest on component streaming: SameAs compares the written streams, and Clone creates a
 * new object through the runtime class. Image records also store each face list as its own stream
 * in a storage, beside the "ImageInfo" stream of their properties.
 */
#include "paper/UVelmoraCDPapers.h"

#include "core/ComponentStream.h"
#include "core/UDocFile.h"
#include "objects/UDOReader.h"
#include "objects/UDrawObject.h"
#include "paper/UPapers.h"

VELMORA_PROPERTIES(TExtraPaperInfo, TComponent)
{
    d.String("PaperName", &TExtraPaperInfo::PaperName);
}

bool TExtraPaperInfo::SameAs(const TExtraPaperInfo& other) const
{
    // Compares every streamed property, so any difference in a published field, or in class, makes
    // the records unequal.
    return WriteComponentData(*this) == WriteComponentData(other);
}

std::unique_ptr<TExtraPaperInfo> TExtraPaperInfo::Clone() const
{
    // The new object is created from the runtime class, so cloning a TImagePaperInfo yields an
    // image record. If the created object is not an extra-paper record, created frees it and the
    // result is null.
    std::unique_ptr<TPersistent> created = ClassInfo().create();
    auto* info = dynamic_cast<TExtraPaperInfo*>(created.get());
    if (!info)
        return nullptr;
    created.release();
    std::unique_ptr<TExtraPaperInfo> clone(info);
    clone->Assign(*this);
    return clone;
}

VELMORA_PROPERTIES(TExPaperInfo, TExtraPaperInfo)
{
    d.String("Purpose", &TExPaperInfo::Purpose);
    d.String("Company", &TExPaperInfo::Company);
    d.Integer("RoundSize", &TExPaperInfo::RoundSize);
}

void TExPaperInfo::Assign(const TExtraPaperInfo& source)
{
    TExtraPaperInfo::Assign(source);
    // A source of another kind contributes only PaperName.
    if (const auto* s = dynamic_cast<const TExPaperInfo*>(&source)) {
        Purpose = s->Purpose;
        Company = s->Company;
        RoundSize = s->RoundSize;
    }
}

VELMORA_PROPERTIES(TImagePaperInfo, TExtraPaperInfo)
{
    d.Bool("SeparatelyDesign", &TImagePaperInfo::SeparatelyDesign);
    d.Integer("LabelCount", &TImagePaperInfo::LabelCount);
}

TImagePaperInfo::TImagePaperInfo() = default;
TImagePaperInfo::~TImagePaperInfo() = default;

TDOList& TImagePaperInfo::FaceList(int face)
{
    // Grows the vector to face + 1 lists. For example, FaceList(2) on an empty record creates
    // three empty lists.
    while (int(faces_.size()) <= face)
        faces_.push_back(std::make_unique<TDOList>());
    return *faces_[size_t(face)];
}

const TDOList* TImagePaperInfo::FaceListAt(int face) const
{
    // Never creates lists; out-of-range faces give null.
    return face >= 0 && face < int(faces_.size()) ? faces_[size_t(face)].get() : nullptr;
}

bool TImagePaperInfo::IsEmpty() const
{
    // Only the face lists count. A record without lists is empty whatever its LabelCount or
    // PaperName.
    for (const auto& list : faces_) {
        if (!list->Items.empty())
            return false;
    }
    return true;
}

bool TImagePaperInfo::SameAs(const TExtraPaperInfo& other) const
{
    const auto* o = dynamic_cast<const TImagePaperInfo*>(&other);
    // The base comparison covers the streamed SeparatelyDesign and LabelCount. The face lists are
    // compared by their saved bytes below.
    if (!o || !TExtraPaperInfo::SameAs(other) || o->faces_.size() != faces_.size())
        return false;
    for (size_t i = 0; i < faces_.size(); ++i) {
        if (faces_[i]->Save() != o->faces_[i]->Save())
            return false;
    }
    return true;
}

void TImagePaperInfo::Assign(const TExtraPaperInfo& source)
{
    TExtraPaperInfo::Assign(source);
    const auto* s = dynamic_cast<const TImagePaperInfo*>(&source);
    if (!s)
        return;
    SeparatelyDesign = s->SeparatelyDesign;
    LabelCount = s->LabelCount;
    // Each list is copied by saving and reloading it, so the two records share no object lists.
    faces_.clear();
    for (const auto& list : s->faces_) {
        auto copy = std::make_unique<TDOList>();
        copy->Load(list->Save());
        faces_.push_back(std::move(copy));
    }
}

void TImagePaperInfo::Clear()
{
    faces_.clear();
    // Reset to false, not to the initial value of true.
    SeparatelyDesign = false;
    LabelCount = 0;
}

void TImagePaperInfo::SaveToStorage(TDocStorage& storage) const
{
    WriteWholeStream(storage, QStringLiteral("ImageInfo"), WriteComponentData(*this));
    SaveFacesToStorage(storage);
}

void TImagePaperInfo::SaveFacesToStorage(TDocStorage& storage) const
{
    // Old face streams are removed first, so saving fewer faces than before leaves no stale ones.
    // "ImageInfo" is kept for SaveToStorage.
    QStringList streams;
    storage.GetStreamNames(streams);
    for (const QString& name : streams) {
        if (name != QLatin1String("ImageInfo"))
            storage.DeleteElement(name);
    }
    for (size_t i = 0; i < faces_.size(); ++i)
        WriteWholeStream(storage, TPapers::FormatIdentifier(uint32_t(i + 1)), faces_[i]->Save());
}

void TImagePaperInfo::LoadFacesFromStorage(TDocStorage& storage)
{
    faces_.clear();
    QStringList streams;
    storage.GetStreamNames(streams);
    // Sorting restores face order. Every stream other than "ImageInfo" becomes a face list,
    // whatever its name.
    streams.sort();
    for (const QString& name : streams) {
        if (name == QLatin1String("ImageInfo"))
            continue;
        auto list = std::make_unique<TDOList>();
        list->Load(ReadWholeStream(storage, name));
        faces_.push_back(std::move(list));
    }
}

void RegisterExtraPaperClasses()
{
    RegisterClass(TExPaperInfo::StaticClass());
    RegisterClass(TImagePaperInfo::StaticClass());
}
