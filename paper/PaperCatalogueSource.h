#pragma once

#include "paper/UPaperInfo.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// The readable description of the papers the program ships (JSON, one
// object per paper) turned into paper definitions.
namespace PaperCatalogueSource {

struct TEntry {
    std::unique_ptr<TPaperInfo> paper;
    QString maker;
    QString product;
    QString genre;
    QString source;
};

// Raises EPaperInfo naming the entry when a field is missing or wrong.
std::vector<TEntry> Parse(const QByteArray& json);

}  // namespace PaperCatalogueSource
