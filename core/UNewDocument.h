#pragma once

#include <QString>

#include <memory>

class TExPaperInfo;
class TImagePaperInfo;
class TLabelData;
class TPaperInfo;
class TPapersV2;
class TProductDB;

// The paper a new document starts on, as the settings ask for it.
struct TDefaultPaper {
    std::unique_ptr<TPaperInfo> paper;  // null only for an empty catalogue
    bool separately = true;
    std::unique_ptr<TExPaperInfo> extra;
    std::unique_ptr<TImagePaperInfo> image;
};

// The catalogue entry named by DefaultPaperName, else the first; turned as
// DefaultLandScape says; faces designed separately for a free paper, else
// as DefaultDesign says; with its extra and image information.
TDefaultPaper ChooseDefaultPaper(const TPapersV2& catalogue);

// A new, unmodified document on the default paper.
std::unique_ptr<TLabelData> CreateDefaultDocument(const TPapersV2& catalogue, const TProductDB* productDB);

// Old documents name paper groups that were renamed since: the catalogue's
// list "GroupConvertList" (old=new lines) and the renamed direct-print group
// give the name of today. True when the paper's group was renamed.
bool ConvertGroupName(const TPapersV2& catalogue, TPaperInfo& paper);
