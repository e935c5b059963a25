#pragma once

#include "document/ULabelData.h"

#include <QString>

#include <functional>

class TPapersV2;

// How discs are placed while no disc printer can be driven directly: the
// catalogue tells which papers are printed on discs, the printer in use is
// part of the effective paper's key, and the printable area stays unknown,
// so every disc face keeps the geometry its paper defines.
class TCatalogueDiscPlacement : public IDiscPrintPlacement {
public:
    // The catalogue must outlive the placement.
    TCatalogueDiscPlacement(const TPapersV2* catalogue, std::function<QString()> printerName);

    QString PrinterDriverName() const override;
    bool IsDirectPrintPaper(const TPaperInfo& paper) const override;
    bool PrintArea(const TPaperInfo& paper, QPoint& centre, QSize& size) const override;

private:
    const TPapersV2* catalogue_;
    std::function<QString()> printerName_;
};
