#pragma once

#include "paper/UPaperInfo.h"

#include <QByteArray>
#include <QDate>
#include <QStringList>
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
    QString use;
    QString source;
};

struct TCatalogue {
    int update = 0;
    QDate date;
    QStringList companies;     // maker display order
    QStringList groups;        // group display order
    QStringList genreInfo;     // group=genre lines
    QStringList directPrinter; // the disc printers as an XML settings text
    std::vector<TEntry> papers;
};

// Raises EPaperInfo naming the entry when a field is missing or wrong.
TCatalogue Parse(const QByteArray& json);

}  // namespace PaperCatalogueSource
