/*
 * Declares how TDataInfo is streamed and keeps its three TProductInfo children consistent while a
 * stream is read. The constructor creates the records as owned components under fixed names. When
 * a stream supplies a child, adopt matches it by name, puts it in the matching field and frees the
 * record it replaces.
 */
#include "document/UDataInfo.h"

#include "paper/UProductInfo.h"

VELMORA_PROPERTIES(TDataInfo, TComponent)
{
    d.Integer("SheetCount", &TDataInfo::SheetCount).Stored(false);
    d.String("DataName", &TDataInfo::DataName);
    d.Integer("CurrentSheetNo", &TDataInfo::CurrentSheetNo);
    d.Float("LastPrint", &TDataInfo::LastPrint);
    d.Float("LastSave", &TDataInfo::LastSave);
    d.Bool("SheetMode", &TDataInfo::SheetMode);
    // The three records are the children, in this order, under their names.
    d.Children([](const TDataInfo& info, const TChildProc& proc) {
        proc(info.product_);
        proc(info.creatorE_);
        proc(info.creatorJ_);
    });
    d.AdoptChild([](TDataInfo& info, TComponent& child) { info.adopt(child); });
}

namespace {

TProductInfo* makeRecord(TDataInfo& owner, const QString& name)
{
    auto record = std::make_unique<TProductInfo>();
    record->SetName(name);
    return static_cast<TProductInfo*>(owner.InsertComponent(std::move(record)));
}

}  // namespace

TDataInfo::TDataInfo()
{
    // Registered before any stream is read, so that children of this class named in a stream can
    // be created.
    RegisterClass(TProductInfo::StaticClass());
    product_ = makeRecord(*this, QStringLiteral("ProductInfo"));
    creatorE_ = makeRecord(*this, QStringLiteral("CreatorInfoE"));
    creatorJ_ = makeRecord(*this, QStringLiteral("CreatorInfoJ"));
}

TDataInfo::~TDataInfo() = default;

void TDataInfo::adopt(TComponent& child)
{
    auto* record = dynamic_cast<TProductInfo*>(&child);
    if (!record)
        return;
    // Names match without regard to case; a child under any other name is left where the reader
    // put it.
    TProductInfo** field = child.Name().compare(QLatin1String("ProductInfo"), Qt::CaseInsensitive) == 0 ? &product_
                           : child.Name().compare(QLatin1String("CreatorInfoE"), Qt::CaseInsensitive) == 0 ? &creatorE_
                           : child.Name().compare(QLatin1String("CreatorInfoJ"), Qt::CaseInsensitive) == 0 ? &creatorJ_
                                                                                                           : nullptr;
    // Adopting the record already held does nothing, so the swap below never frees the record it
    // keeps.
    if (!field || *field == record)
        return;
    // The record read replaces the one the document had.
    TProductInfo* previous = *field;
    *field = record;
    // A child owned by another component is moved into this one's ownership before the old record
    // is freed.
    if (child.Owner() != this && child.Owner())
        InsertComponent(child.Owner()->RemoveComponent(&child));
    if (previous)
        RemoveComponent(previous).reset();
}
