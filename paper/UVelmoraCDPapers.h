#pragma once

#include "core/Persistent.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class TDOList;
class TDocStorage;

// Records kept beside a paper's geometry, keyed by the paper's name.
class TExtraPaperInfo : public TComponent {
    VELMORA_PERSISTENT(TExtraPaperInfo)
public:
    QString PaperName;

    virtual bool IsEmpty() const = 0;
    // True when both write byte-identical streams.
    virtual bool SameAs(const TExtraPaperInfo& other) const;
    virtual void Assign(const TExtraPaperInfo& source) { PaperName = source.PaperName; }
    virtual void Clear() = 0;
    // A new record of the same class with the same content.
    std::unique_ptr<TExtraPaperInfo> Clone() const;
};

// The maker, the use and the corner size of a paper.
class TExPaperInfo : public TExtraPaperInfo {
    VELMORA_PERSISTENT(TExPaperInfo)
public:
    QString Purpose;
    QString Company;
    int32_t RoundSize = 0;

    bool IsEmpty() const override { return Purpose.isEmpty() && Company.isEmpty() && RoundSize == 0; }
    void Assign(const TExtraPaperInfo& source) override;
    void Clear() override
    {
        Purpose.clear();
        Company.clear();
        RoundSize = 0;
    }
};

// The paper's own printed design: one list of objects per face.
class TImagePaperInfo : public TExtraPaperInfo {
    VELMORA_PERSISTENT(TImagePaperInfo)
public:
    TImagePaperInfo();
    ~TImagePaperInfo() override;

    bool SeparatelyDesign = true;
    int32_t LabelCount = 0;

    int FaceListCount() const { return int(faces_.size()); }
    // The list of a face; created (with empty lists before it) when asked for.
    TDOList& FaceList(int face);
    const TDOList* FaceListAt(int face) const;

    bool IsEmpty() const override;
    bool SameAs(const TExtraPaperInfo& other) const override;
    void Assign(const TExtraPaperInfo& source) override;
    void Clear() override;

    // The layout in a storage: "ImageInfo" and one object-list stream per face
    // ("$%.8x" of face + 1).
    void SaveToStorage(TDocStorage& storage) const;
    // Only the face lists: every other stream but "ImageInfo" goes first.
    void SaveFacesToStorage(TDocStorage& storage) const;
    // Reads the face lists (not "ImageInfo") from a storage.
    void LoadFacesFromStorage(TDocStorage& storage);

private:
    std::vector<std::unique_ptr<TDOList>> faces_;
};

void RegisterExtraPaperClasses();
