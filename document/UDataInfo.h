#pragma once

#include "core/Persistent.h"

class TProductInfo;

// A label document's metadata, stored as the document's "DataInfo" stream:
// its name, the current sheet, when it was last printed and saved, the sheet
// mode, and three product records (the product, and its creator in English
// and in Japanese) that text objects refer to by field.
class TDataInfo : public TComponent {
    VELMORA_PERSISTENT(TDataInfo)
public:
    TDataInfo();
    ~TDataInfo() override;

    int32_t SheetCount = 0;  // never stored
    QString DataName;
    int32_t CurrentSheetNo = 0;
    double LastPrint = 0;  // days since 1899-12-30; 0 = never
    double LastSave = 0;
    bool SheetMode = false;

    TProductInfo& ProductInfo() const { return *product_; }
    TProductInfo& CreatorInfoE() const { return *creatorE_; }
    TProductInfo& CreatorInfoJ() const { return *creatorJ_; }

    // The stream's resource name.
    static QString ResourceName() { return QStringLiteral("DATAINFO"); }

private:
    void adopt(TComponent& child);
    TProductInfo* product_ = nullptr;
    TProductInfo* creatorE_ = nullptr;
    TProductInfo* creatorJ_ = nullptr;
};
