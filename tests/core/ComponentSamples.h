#pragma once

// Persisted classes used by the component stream tests: one of each kind of
// property, declared the way the program's own classes are. Include it from
// one source file per test program: it defines the classes' tables.

#include "core/ComponentStream.h"
#include "core/PersistentTypes.h"

#include <QByteArray>
#include <QString>

#include <cstring>
#include <vector>

namespace Samples {

enum class TKind { skRect, skEllipse, skRound };

class TGrid : public TPersistent {
    VELMORA_PERSISTENT(TGrid)
public:
    int Size = 0;
    bool Visible = false;
};

class TItem : public TCollectionItem {
    VELMORA_PERSISTENT(TItem)
public:
    int Value = 0;
    QString Caption;
    void Loaded() override { ++loadedCalls; }
    static inline int loadedCalls = 0;
};

class TKid;

// Scalars, a nested object, a reference, an event name and a binary
// defined property. Every property has a default or a fixed rule, except
// Flag, which is always written.
class TObj : public TComponent {
    VELMORA_PERSISTENT(TObj)
public:
    bool Flag = false;  // declared without default
    bool Enabled = true;
    TKind Kind = TKind::skRect;
    int Style = 0;
    int Count = 0;
    double Ratio = 0;
    double When = 0;
    QString Text;
    QString Wide;
    int64_t Big = 0;
    int Letter = 0;
    uint32_t Color = 0xFFFFFF;  // kept unsigned, as colours often are
    int Hidden = 0;  // stored only while Count is odd
    QString Note;    // likewise
    int Fixed = 7;   // readable only
    TGrid Grid;
    TComponent* Link = nullptr;
    TKid* Helper = nullptr;  // set to the child named Helper
    QString OnClick;
    std::vector<int> Points;
    std::vector<TComponent*> Kids;  // children, in writing order
    std::vector<TComponent*> Adopted;
    int LoadedCalls = 0;

    int FixedValue() const { return Fixed; }
    void Loaded() override { ++LoadedCalls; }
};

// A child that counts its instances, to see that failed reads free them.
class TKid : public TComponent {
    VELMORA_PERSISTENT(TKid)
public:
    TKid() { ++alive; }
    ~TKid() override { --alive; }
    int Value = 0;
    TComponent* Buddy = nullptr;
    std::vector<TComponent*> Kids;
    static inline int alive = 0;
};

// A font, a string list, a picture and a collection, and a caption stored
// in the font's code page.
class TRich : public TComponent {
    VELMORA_PERSISTENT(TRich)
public:
    TFont Font;
    TStringList Lines;
    TPicture Picture;
    TOwnedCollection<TItem> Items;
    QString Caption;
};

// Drops the items of negative value once it is read, as owners that prune
// retired entries do.
class TPruned : public TRich {
    VELMORA_PERSISTENT(TPruned)
public:
    void Loaded() override
    {
        for (int i = Items.Count() - 1; i >= 0; --i) {
            if (Items.At(i)->Value < 0)
                Items.Delete(i);
        }
    }
};

// A second class stored under the same name, told apart by its namespace.
namespace Other {
class TObj : public TComponent {
    VELMORA_PERSISTENT(TObj)
public:
    int Count = 0;
};
}  // namespace Other

inline void Register()
{
    RegisterClass(TObj::StaticClass());
    RegisterClass(TKid::StaticClass());
    RegisterClass(TRich::StaticClass());
    RegisterClass(TPruned::StaticClass());
}


VELMORA_PROPERTIES(TGrid, TPersistent)
{
    d.Integer("Size", &TGrid::Size).Default(0);
    d.Bool("Visible", &TGrid::Visible).Default(false);
}

VELMORA_PROPERTIES(TItem, TCollectionItem)
{
    d.Integer("Value", &TItem::Value).Default(0);
    d.String("Caption", &TItem::Caption);
}

VELMORA_PROPERTIES(TObj, TComponent)
{
    d.Bool("Flag", &TObj::Flag);
    d.Bool("Enabled", &TObj::Enabled).Default(true);
    d.Enum("Kind", &TObj::Kind, {"skRect", "skEllipse", "skRound"}).Default(TKind::skRect);
    d.Set("Style", &TObj::Style, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}).Default(0);
    d.Integer("Count", &TObj::Count).Default(0);
    d.Float("Ratio", &TObj::Ratio);
    d.Float("When", &TObj::When);
    d.String("Text", &TObj::Text);
    d.WideString("Wide", &TObj::Wide);
    d.Int64("Big", &TObj::Big);
    d.Char("Letter", &TObj::Letter).Default(0);
    d.Color("Color", &TObj::Color).Default(0xFFFFFF);
    d.Integer("Hidden", &TObj::Hidden).Default(0).Stored([](const TObj& o) { return o.Count % 2 != 0; });
    d.String("Note", &TObj::Note).Stored([](const TObj& o) { return o.Count % 2 != 0; });
    d.Integer("Fixed", &TObj::FixedValue, nullptr);
    d.Object("Grid", &TObj::Grid);
    d.Reference("Link", &TObj::Link);
    d.Reference("Helper", &TObj::Helper).Stored(false);
    d.Method("OnClick", &TObj::OnClick, &TObj::OnClick);
    d.Binary(
        "Points", [](const TObj& o) { return !o.Points.empty(); },
        [](TObj& o, const QByteArray& b) {
            o.Points.resize(size_t(b.size()) / 4);
            if (!o.Points.empty())
                std::memcpy(o.Points.data(), b.constData(), o.Points.size() * 4);
        },
        [](const TObj& o, QByteArray& b) {
            b = QByteArray(reinterpret_cast<const char*>(o.Points.data()), qsizetype(o.Points.size() * 4));
        });
    d.Children([](const TObj& o, const TChildProc& proc) {
        for (TComponent* c : o.Kids)
            proc(c);
    });
    d.AdoptChild([](TObj& o, TComponent& child) {
        o.Adopted.push_back(&child);
        o.Kids.push_back(&child);
    });
}

VELMORA_PROPERTIES_NAMED(Other::TObj, TComponent, "TObj")
{
    d.Integer("Count", &Other::TObj::Count).Default(0);
}

VELMORA_PROPERTIES(TKid, TComponent)
{
    d.Integer("Value", &TKid::Value).Default(0);
    d.Reference("Buddy", &TKid::Buddy);
    d.Children([](const TKid& o, const TChildProc& proc) {
        for (TComponent* c : o.Kids)
            proc(c);
    });
    d.AdoptChild([](TKid& o, TComponent& child) { o.Kids.push_back(&child); });
}

VELMORA_PROPERTIES(TRich, TComponent)
{
    d.Object("Font", &TRich::Font);
    d.Object("Lines", &TRich::Lines);
    d.Object("Picture", &TRich::Picture);
    d.Collection("Items", &TRich::Items);
    d.String("Caption", &TRich::Caption).CodePage([](const TRich& r) { return r.Font.CodePage(); });
}

VELMORA_PROPERTIES(TPruned, TRich) {}

}  // namespace Samples
