#pragma once

#include "core/Persistent.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>

// The shapes a face can have.
enum class TFaceShape : uint8_t { fsRect, fsDoughnut, fsEllipse, fsRoundRect, fsRectCD, fsBarrelCD };
// The shape of a face's centre hole.
enum class TCenterShape : uint8_t { csEllipse, csBarrel };
// The names of the shapes in the order of their values, as streams and the
// catalogue's source write them.
std::initializer_list<const char*> FaceShapeNames();
std::initializer_list<const char*> CenterShapeNames();
// A set of face shapes: bit n stands for shape n.
using TFaceShapes = uint8_t;
constexpr TFaceShapes FaceShapeBit(TFaceShape s)
{
    return TFaceShapes(1u << unsigned(s));
}

// A named use of a face ("CD", "CDCover", ...) and the shapes it may be
// chosen for.
class TPurposeInfo : public TCollectionItem {
    VELMORA_PERSISTENT(TPurposeInfo)
public:
    QString ID;
    QString DisplayName;
    TFaceShapes ShapeMask = 0;

    void Assign(const TPurposeInfo& other)
    {
        ID = other.ID;
        DisplayName = other.DisplayName;
        ShapeMask = other.ShapeMask;
    }
};

// An ordered list of purposes; the order is the display order.
class TPurposeList : public TOwnedCollection<TPurposeInfo> {
public:
    TPurposeList() = default;

    // Searched from the last item, without regard to case; -1 when absent.
    int IndexOfID(const QString& id) const;
    // Adds a copy when its ID is absent.
    bool AddIfMissing(const TPurposeInfo& purpose);
    // Adds every missing purpose of `other`, then drops retired ones; true
    // when anything was added.
    bool MergePurposes(const TPurposeList& other);
    // Copies every item, then drops retired ones.
    void Assign(const TPurposeList& other);
    void GetDisplayNames(QStringList& names) const;
    void SetDefaults();
    // Reads and writes the list as the component stream of a carrier.
    void LoadFromBytes(QByteArrayView data);
    QByteArray SaveToBytes() const;

    // A stored face purpose as it is used today.
    static QString FacePurposeText(const QString& id);
};

// Carries a purpose list through a component stream.
class TPLStreamer : public TComponent {
    VELMORA_PERSISTENT(TPLStreamer)
public:
    TPurposeList List;
};

// Maps retired purpose identifiers to current ones. One may be installed
// for the whole program.
class TPurposeValidator {
public:
    virtual ~TPurposeValidator() = default;
    virtual bool IsRetired(const QString& id) const = 0;
    virtual QString TranslateID(const QString& id) const = 0;
    virtual void Validate(TPurposeList& list) const;
};

// The program's rules: "MO" and "FD" became "MOSquare", "CDCase" became
// "CDCaseTray".
class TVelmoraPurposeValidator : public TPurposeValidator {
public:
    bool IsRetired(const QString& id) const override;
    QString TranslateID(const QString& id) const override;
};

// The installed validator (none by default).
const TPurposeValidator* PurposeValidator();
void SetPurposeValidator(const TPurposeValidator* validator);

// Installs the program's validator for a scope.
class TPurposeValidatorScope {
public:
    TPurposeValidatorScope() : previous_(PurposeValidator()) { SetPurposeValidator(&validator_); }
    ~TPurposeValidatorScope() { SetPurposeValidator(previous_); }
    TPurposeValidatorScope(const TPurposeValidatorScope&) = delete;
    TPurposeValidatorScope& operator=(const TPurposeValidatorScope&) = delete;

private:
    TVelmoraPurposeValidator validator_;
    const TPurposeValidator* previous_;
};
