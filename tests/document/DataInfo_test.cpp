/*
 * Writes a TDataInfo as a component resource and checks the text form of what was stored. It then
 * reads that resource into a fresh object and writes it again to confirm the bytes match exactly.
 */
#include "core/ComponentStream.h"
#include "core/ComponentText.h"
#include "document/UDataInfo.h"
#include "paper/UProductInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(DataInfo, StoredFormAndRoundTrip)
{
    TDataInfo info;
    info.SheetCount = 3;  // never stored
    info.DataName = "夏のアルバム";
    info.CurrentSheetNo = 1;
    info.LastSave = 46000.5;
    info.ProductInfo().SetValue(0, "タイトル");
    const QByteArray bytes = WriteComponentRes(TDataInfo::ResourceName(), info);
    const QString text = ObjectResourceToText(bytes);
    EXPECT_TRUE(text.startsWith("object TDataInfo\n  DataName = '夏のアルバム'\n  CurrentSheetNo = 1\n  LastSave = "))
        << text.toStdString();
    EXPECT_FALSE(text.contains("SheetCount"));
    EXPECT_FALSE(text.contains("LastPrint"));
    EXPECT_TRUE(text.contains("SheetMode = False"));
    // The three product records must come after the plain properties and in this order; p > 0 also
    // rules out a missing ProductInfo, which gives -1.
    const qsizetype p = text.indexOf("object ProductInfo: TProductInfo");
    const qsizetype e = text.indexOf("object CreatorInfoE: TProductInfo");
    const qsizetype j = text.indexOf("object CreatorInfoJ: TProductInfo");
    EXPECT_TRUE(p > 0 && p < e && e < j) << text.toStdString();

    TDataInfo back;
    TProductInfo* before = &back.ProductInfo();
    ReadComponentRes(bytes, &back);
    EXPECT_EQ(back.DataName, info.DataName);
    EXPECT_EQ(back.CurrentSheetNo, 1);
    EXPECT_DOUBLE_EQ(back.LastSave, 46000.5);
    EXPECT_EQ(back.SheetCount, 0);
    // Reading replaces the ProductInfo sub-object rather than filling the existing one, so a
    // pointer taken before the read no longer matches.
    EXPECT_NE(&back.ProductInfo(), before);  // the record read took the field
    EXPECT_EQ(back.ProductInfo().Value(0), QStringLiteral("タイトル"));
    EXPECT_EQ(back.ComponentCount(), 3);
    EXPECT_EQ(WriteComponentRes(TDataInfo::ResourceName(), back), bytes);
}

}  // namespace
