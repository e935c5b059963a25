/*
 * Implements disc placement over a paper catalogue and a printer-name callback. With no catalogue
 * no paper counts as direct-print, with no callback the driver name is empty, and PrintArea never
 * reports an area.
 */
#include "document/UDiscPrintPlacement.h"

#include "paper/UPaperInfoV2.h"

TCatalogueDiscPlacement::TCatalogueDiscPlacement(const TPapersV2* catalogue, std::function<QString()> printerName)
    : catalogue_(catalogue), printerName_(std::move(printerName))
{
}

QString TCatalogueDiscPlacement::PrinterDriverName() const
{
    return printerName_ ? printerName_() : QString();
}

bool TCatalogueDiscPlacement::IsDirectPrintPaper(const TPaperInfo& paper) const
{
    return catalogue_ && catalogue_->IsDirectPrintPaper(paper);
}

bool TCatalogueDiscPlacement::PrintArea(const TPaperInfo&, QPoint&, QSize&) const
{
    return false;
}
