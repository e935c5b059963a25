#pragma once

#include <QString>

#include <memory>

class TLabelData;
class TPaperInfo;
class TPapersV2;
class TProductDB;

// A new, unmodified document on the default paper: the catalogue entry
// named by DefaultPaperName, else the first (none for an empty catalogue);
// turned as DefaultLandScape says; faces designed separately for a free
// paper, else as DefaultDesign says; with its extra and image information.
std::unique_ptr<TLabelData> CreateDefaultDocument(const TPapersV2& catalogue, const TProductDB* productDB);

// Old documents name paper groups that were renamed since: the catalogue's
// list "GroupConvertList" (old=new lines) and the renamed direct-print group
// give the name of today. True when the paper's group was renamed.
bool ConvertGroupName(const TPapersV2& catalogue, TPaperInfo& paper);
