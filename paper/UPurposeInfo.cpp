/*
 * Implements purpose lists: case-insensitive lookup by ID, merging and copying, a built-in default
 * set, and conversion to and from bytes through a TPLStreamer carrier. Merge, Assign and
 * LoadFromBytes all finish by passing the list to the installed validator, which drops retired
 * IDs. The validator is one program-wide pointer, read by validate and FacePurposeText. With none
 * installed, lists keep every ID and IDs are returned unchanged.
 */
#include "paper/UPurposeInfo.h"

#include "core/ComponentStream.h"

#include <atomic>

namespace {
// Atomic, so installing and reading the validator from different threads is well defined. Nothing
// here deletes the pointed-to object.
std::atomic<const TPurposeValidator*> gValidator{nullptr};

// Does nothing while no validator is installed.
void validate(TPurposeList& list)
{
    if (const TPurposeValidator* v = PurposeValidator())
        v->Validate(list);
}
}  // namespace

// The names are held in a static list, so the returned view stays valid after the call.
std::initializer_list<const char*> FaceShapeNames()
{
    static const std::initializer_list<const char*> names = {"fsRect",      "fsDoughnut", "fsEllipse",
                                                             "fsRoundRect", "fsRectCD",   "fsBarrelCD"};
    return names;
}

std::initializer_list<const char*> CenterShapeNames()
{
    static const std::initializer_list<const char*> names = {"csEllipse", "csBarrel"};
    return names;
}

VELMORA_PROPERTIES(TPurposeInfo, TCollectionItem)
{
    d.String("ID", &TPurposeInfo::ID);
    d.String("DisplayName", &TPurposeInfo::DisplayName);
    // Bit n of the mask is streamed as FaceShapeNames entry n. For example, fsDoughnut|fsEllipse
    // (0b0110) writes "fsDoughnut" and "fsEllipse".
    d.Set("ShapeMask", &TPurposeInfo::ShapeMask, FaceShapeNames());
}

VELMORA_PROPERTIES(TPLStreamer, TComponent)
{
    d.Collection("List", &TPLStreamer::List);
}

int TPurposeList::IndexOfID(const QString& id) const
{
    // Searching from the end returns the last match when an ID repeats.
    for (int i = Count() - 1; i >= 0; --i) {
        if (At(i)->ID.compare(id, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool TPurposeList::AddIfMissing(const TPurposeInfo& purpose)
{
    if (IndexOfID(purpose.ID) >= 0)
        return false;
    Add()->Assign(purpose);
    return true;
}

bool TPurposeList::MergePurposes(const TPurposeList& other)
{
    bool added = false;
    // Adding happens before validation. An incoming retired ID such as "MO" is therefore added,
    // then removed, yet still makes the result true.
    for (int i = 0; i < other.Count(); ++i)
        added |= AddIfMissing(*other.At(i));
    validate(*this);
    return added;
}

void TPurposeList::Assign(const TPurposeList& other)
{
    // Without this guard, Clear would empty the source before it is copied.
    if (&other == this)
        return;
    Clear();
    for (int i = 0; i < other.Count(); ++i)
        Add()->Assign(*other.At(i));
    validate(*this);
}

void TPurposeList::GetDisplayNames(QStringList& names) const
{
    for (int i = 0; i < Count(); ++i)
        names.append(At(i)->DisplayName);
}

void TPurposeList::SetDefaults()
{
    Clear();
    struct Default {
        const char* id;
        TFaceShapes mask;
    };
    const Default defaults[] = {
        {"CD", TFaceShapes(FaceShapeBit(TFaceShape::fsDoughnut) | FaceShapeBit(TFaceShape::fsEllipse))},
        {"CDCover", TFaceShapes(FaceShapeBit(TFaceShape::fsRect) | FaceShapeBit(TFaceShape::fsRoundRect))},
        {"CDCaseTray", TFaceShapes(FaceShapeBit(TFaceShape::fsRect) | FaceShapeBit(TFaceShape::fsRoundRect))},
        {"MOSquare", TFaceShapes(FaceShapeBit(TFaceShape::fsRect) | FaceShapeBit(TFaceShape::fsRoundRect))},
        {"", 0},
    };
    // Every row becomes an item, including the last one with an empty ID and no shapes, so the
    // list holds five purposes. Each display name starts as the ID.
    for (const Default& d : defaults) {
        TPurposeInfo* p = Add();
        p->ID = QString::fromLatin1(d.id);
        p->DisplayName = p->ID;
        p->ShapeMask = d.mask;
    }
}

void TPurposeList::LoadFromBytes(QByteArrayView data)
{
    TPLStreamer streamer;
    ReadComponentData(data, &streamer);
    // Goes through Assign, so loaded lists are validated like copies.
    Assign(streamer.List);
}

QByteArray TPurposeList::SaveToBytes() const
{
    TPLStreamer streamer;
    // Items are copied one by one rather than through Assign, so the saved list is not passed to
    // the validator.
    for (int i = 0; i < Count(); ++i)
        streamer.List.Add()->Assign(*At(i));
    return WriteComponentData(streamer);
}

QString TPurposeList::FacePurposeText(const QString& id)
{
    const TPurposeValidator* v = PurposeValidator();
    return v ? v->TranslateID(id) : id;
}

void TPurposeValidator::Validate(TPurposeList& list) const
{
    // Deleting from the end leaves the indices of the items not yet visited unchanged.
    for (int i = list.Count() - 1; i >= 0; --i) {
        if (IsRetired(list.At(i)->ID))
            list.Delete(i);
    }
}

bool TVelmoraPurposeValidator::IsRetired(const QString& id) const
{
    // Compares case-sensitively, unlike IndexOfID.
    return id == QLatin1String("MO") || id == QLatin1String("FD") || id == QLatin1String("CDCase");
}

QString TVelmoraPurposeValidator::TranslateID(const QString& id) const
{
    if (id == QLatin1String("MO") || id == QLatin1String("FD"))
        return QStringLiteral("MOSquare");
    if (id == QLatin1String("CDCase"))
        return QStringLiteral("CDCaseTray");
    return id;
}

const TPurposeValidator* PurposeValidator()
{
    return gValidator.load();
}

void SetPurposeValidator(const TPurposeValidator* validator)
{
    gValidator.store(validator);
}
