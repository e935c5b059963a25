/*
 * Implements the reflection side of persisted classes: name lookup in the colour and charset
 * identifier tables, property lookup on a finished TClassInfo, the component and collection
 * ownership rules, and a mutex-guarded registry of classes by name. FinishClassInfo is the step
 * that turns a class's own declarations into the flattened `props` and `defined` lists plus the
 * hashed `propIndex` that FindProp probes. It copies the parent's lists, so the parent must
 * already be finished. The registry holds only pointers and compares names in lower case.
 */
#include "core/Persistent.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <string>
#include <unordered_map>

namespace {

// FNV-1a: names are a few ASCII letters, and this is all the hashing they need.
uint32_t nameHash(QByteArrayView name)
{
    // FNV-1a 32-bit offset basis; each byte is XORed in and then multiplied by the FNV prime,
    // wrapping modulo 2^32.
    uint32_t h = 2166136261u;
    for (char c : name)
        h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

}  // namespace

// ---------------------------------------------------------------------------
// Identifiers

const char* TIdentMap::NameOf(int64_t value) const
{
    // Linear scan; when two entries share a value, the earlier one names it.
    for (int i = 0; i < count; ++i)
        if (entries[i].value == value)
            return entries[i].name;
    return nullptr;
}

// The length test rejects most entries before the case-insensitive compare; `*value` is written
// only on a match.
bool TIdentMap::ValueOf(QByteArrayView name, int64_t* value) const
{
    for (int i = 0; i < count; ++i)
        if (entries[i].length == name.size() &&
            SameNameNoCase(name, QByteArrayView(entries[i].name, entries[i].length))) {
            *value = entries[i].value;
            return true;
        }
    return false;
}

namespace {

// The system colours go through int32_t, so int32_t(0x80000000) is stored as the negative int64_t
// -2147483648, not as 2147483648.
const TIdentEntry colorEntries[] = {
    {0x000000, "clBlack"},           {0x000080, "clMaroon"},         {0x008000, "clGreen"},
    {0x008080, "clOlive"},           {0x800000, "clNavy"},           {0x800080, "clPurple"},
    {0x808000, "clTeal"},            {0x808080, "clGray"},           {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},             {0x00FF00, "clLime"},           {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},            {0xFF00FF, "clFuchsia"},        {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},           {int32_t(0x80000000), "clScrollBar"},
    {int32_t(0x80000001), "clBackground"},      {int32_t(0x80000002), "clActiveCaption"},
    {int32_t(0x80000003), "clInactiveCaption"}, {int32_t(0x80000004), "clMenu"},
    {int32_t(0x80000005), "clWindow"},          {int32_t(0x80000006), "clWindowFrame"},
    {int32_t(0x80000007), "clMenuText"},        {int32_t(0x80000008), "clWindowText"},
    {int32_t(0x80000009), "clCaptionText"},     {int32_t(0x8000000A), "clActiveBorder"},
    {int32_t(0x8000000B), "clInactiveBorder"},  {int32_t(0x8000000C), "clAppWorkSpace"},
    {int32_t(0x8000000D), "clHighlight"},       {int32_t(0x8000000E), "clHighlightText"},
    {int32_t(0x8000000F), "clBtnFace"},         {int32_t(0x80000010), "clBtnShadow"},
    {int32_t(0x80000011), "clGrayText"},        {int32_t(0x80000012), "clBtnText"},
    {int32_t(0x80000013), "clInactiveCaptionText"}, {int32_t(0x80000014), "clBtnHighlight"},
    {int32_t(0x80000015), "cl3DDkShadow"},      {int32_t(0x80000016), "cl3DLight"},
    {int32_t(0x80000017), "clInfoText"},        {int32_t(0x80000018), "clInfoBk"},
    {0x1FFFFFFF, "clNone"},
};

const TIdentEntry charsetEntries[] = {
    {0, "ANSI_CHARSET"},         {1, "DEFAULT_CHARSET"},    {2, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"},         {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"},
    {130, "JOHAB_CHARSET"},      {134, "GB2312_CHARSET"},   {136, "CHINESEBIG5_CHARSET"},
    {161, "GREEK_CHARSET"},      {162, "TURKISH_CHARSET"},  {177, "HEBREW_CHARSET"},
    {178, "ARABIC_CHARSET"},     {186, "BALTIC_CHARSET"},   {204, "RUSSIAN_CHARSET"},
    {222, "THAI_CHARSET"},       {238, "EASTEUROPE_CHARSET"}, {255, "OEM_CHARSET"},
};

}  // namespace

// Counts come from std::size, so adding a table entry needs no other change.
const TIdentMap ColorIdents{colorEntries, int(std::size(colorEntries))};
const TIdentMap CharsetIdents{charsetEntries, int(std::size(charsetEntries))};

// ---------------------------------------------------------------------------
// Class information

bool TClassInfo::InheritsFrom(const TClassInfo& other) const
{
    // The walk starts at this class, so a class inherits from itself; classes are compared by
    // address, not by name.
    for (const TClassInfo* c = this; c; c = c->parent)
        if (c == &other)
            return true;
    return false;
}

const TPropInfo* TClassInfo::FindProp(QByteArrayView name) const
{
    // Stored names are matched without regard to case; the exact spelling
    // is by far the common case and costs one probe.
    if (!propIndex.empty()) {
        // Only an exact byte match succeeds here; a probe stops at the first empty slot, and
        // FinishClassInfo always leaves empty slots, so the loop ends.
        const uint32_t h = nameHash(name);
        const size_t mask = propIndex.size() - 1;
        for (size_t i = h & mask; propIndex[i].prop; i = (i + 1) & mask)
            if (propIndex[i].hash == h && QByteArrayView(propIndex[i].prop->name) == name)
                return propIndex[i].prop;
    }
    // Fallback for other spellings: "left" hashes differently from a stored "Left", misses the
    // probe and is found here.
    for (const TPropInfo* p : props)
        if (SameNameNoCase(name, p->name))
            return p;
    return nullptr;
}

const TDefinedProp* TClassInfo::FindDefined(QByteArrayView name) const
{
    // Two passes so that an exact spelling wins over a name that differs only in case.
    for (const TDefinedProp* p : defined)
        if (QByteArrayView(p->name) == name)
            return p;
    for (const TDefinedProp* p : defined)
        if (SameNameNoCase(name, p->name))
            return p;
    return nullptr;
}

void FinishClassInfo(TClassInfo& info)
{
    // Cleared first so that running this twice does not duplicate entries.
    info.props.clear();
    info.defined.clear();
    if (info.parent) {
        info.props = info.parent->props;
        info.defined = info.parent->defined;
    }
    for (const auto& p : info.ownProps) {
        // A class may redeclare an inherited property (to give it another
        // default or stored condition); it keeps its inherited position.
        auto same = std::find_if(info.props.begin(), info.props.end(),
                                 [&](const TPropInfo* q) { return SameNameNoCase(q->name, p->name); });
        // The redeclaration replaces the inherited pointer in place, so stream order still lists
        // the property at its ancestor's position.
        if (same != info.props.end())
            *same = p.get();
        else
            info.props.push_back(p.get());
    }
    // Defined properties are not merged by name; a class's own ones come after every inherited
    // one.
    for (const auto& p : info.ownDefined)
        info.defined.push_back(p.get());
    // The table is at least twice the property count, at least 8: 3 properties give 8 slots, 5
    // give 16 (8 < 10, then 16).
    size_t slots = 8;
    while (slots < info.props.size() * 2)
        slots *= 2;
    info.propIndex.assign(slots, {});
    for (const TPropInfo* p : info.props) {
        const uint32_t h = nameHash(p->name);
        size_t i = h & (slots - 1);
        // Linear probing, the same sequence FindProp follows.
        while (info.propIndex[i].prop)
            i = (i + 1) & (slots - 1);
        info.propIndex[i] = {h, p};
    }
}

// ---------------------------------------------------------------------------
// Base classes

const TClassInfo& TPersistent::StaticClass()
{
    // The root class has no parent and no `create`, so it can never be instantiated by name; the
    // lambda runs once on first use.
    static const std::unique_ptr<TClassInfo> info = [] {
        auto i = std::make_unique<TClassInfo>();
        i->name = QStringLiteral("TPersistent");
        i->latinName = "TPersistent";
        FinishClassInfo(*i);
        return i;
    }();
    return *info;
}

VELMORA_PROPERTIES(TComponent, TPersistent)
{
    // With a default of 0, a zero Tag is left out of the stream.
    d.Integer("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
}

TComponent::~TComponent()
{
    // Owned components go first, last created first.
    while (!components_.empty()) {
        // The child is taken off the list before it dies, so the list never holds a component
        // being destroyed; its own destructor then frees its children.
        std::unique_ptr<TComponent> last = std::move(components_.back());
        components_.pop_back();
        last->owner_ = nullptr;
    }
}

TComponent* TComponent::InsertComponent(std::unique_ptr<TComponent> component)
{
    TComponent* raw = component.get();
    if (!raw)
        return nullptr;
    if (raw->owner_)
        (void)raw->owner_->RemoveComponent(raw).release();  // it is ours below
    raw->owner_ = this;
    components_.push_back(std::move(component));
    return raw;
}

std::unique_ptr<TComponent> TComponent::RemoveComponent(TComponent* component)
{
    // From the end: the newest components are the ones most often taken back
    // (a failed read removes what it added, last first).
    for (auto it = components_.rbegin(); it != components_.rend(); ++it)
        if (it->get() == component) {
            std::unique_ptr<TComponent> out = std::move(*it);
            // std::next(it).base() is the forward iterator to the element `it` refers to.
            components_.erase(std::next(it).base());
            out->owner_ = nullptr;
            return out;
        }
    // Not owned here: the component and its owner are left unchanged.
    return nullptr;
}

TComponent* TComponent::FindComponent(const QString& name) const
{
    // An empty name never matches, not even unnamed components.
    if (name.isEmpty())
        return nullptr;
    for (const auto& c : components_)
        if (c->name_.compare(name, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

VELMORA_PROPERTIES(TCollectionItem, TPersistent) {}

int TCollectionItem::Index() const
{
    // -1 both when the item has no collection and when the collection does not list it.
    if (!collection_)
        return -1;
    for (int i = 0; i < collection_->Count(); ++i)
        if (collection_->Item(i) == this)
            return i;
    return -1;
}

VELMORA_PROPERTIES(TCollection, TPersistent) {}

TCollection::TCollection(const TClassInfo& itemClass) : itemClass_(&itemClass) {}

TCollectionItem* TCollection::Add()
{
    // An item class without `create`, or one not derived from TCollectionItem, throws; `created`
    // still owns the object then, so nothing leaks.
    std::unique_ptr<TPersistent> created = itemClass_->create ? itemClass_->create() : nullptr;
    auto* item = dynamic_cast<TCollectionItem*>(created.get());
    if (!item)
        throw Exception(QStringLiteral("%1 is not a collection item class").arg(itemClass_->name));
    // Ownership passes to the new unique_ptr only after the type check succeeded.
    created.release();
    Insert(Count(), std::unique_ptr<TCollectionItem>(item));
    return item;
}

void TCollection::Insert(int index, std::unique_ptr<TCollectionItem> item)
{
    item->collection_ = this;
    // Out-of-range indexes are clamped: -1 inserts at the front, anything past Count() appends.
    items_.insert(items_.begin() + std::clamp(index, 0, Count()), std::move(item));
}

std::vector<std::unique_ptr<TCollectionItem>> TCollection::TakeItems()
{
    std::vector<std::unique_ptr<TCollectionItem>> out = std::move(items_);
    // A moved-from vector has no guaranteed state; clearing makes the collection empty for
    // certain.
    items_.clear();
    for (auto& item : out)
        item->collection_ = nullptr;
    return out;
}

void TCollection::Delete(int index)
{
    items_.erase(items_.begin() + index);
}

// ---------------------------------------------------------------------------
// Registry

namespace {

struct Registry {
    QMutex mutex;
    std::unordered_map<std::string, const TClassInfo*> byName;  // lower-case names
};

std::string lowerKey(QByteArrayView name)
{
    // Only ASCII letters are lowered, matching the rule SameNameNoCase applies.
    std::string key(name.data(), size_t(name.size()));
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}

Registry& registry()
{
    static Registry r;
    return r;
}

}  // namespace

void RegisterClass(const TClassInfo& info)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // emplace keeps an existing entry, so the first class registered under a name stays; ancestors
    // are registered with the same rule.
    for (const TClassInfo* c = &info; c; c = c->parent)
        r.byName.emplace(lowerKey(c->latinName), c);
}

void UnregisterClass(const TClassInfo& info)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = r.byName.find(lowerKey(info.latinName));
    // Erased only when the entry is this very class, and only its own name; ancestors stay
    // registered.
    if (it != r.byName.end() && it->second == &info)
        r.byName.erase(it);
}

const TClassInfo* FindClass(QByteArrayView name)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = r.byName.find(lowerKey(name));
    return it == r.byName.end() ? nullptr : it->second;
}
