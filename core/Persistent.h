#pragma once

// Persisted classes and their reflection.
//
// Everything the program stores (sheet headers, papers, label objects,
// products, albums) is a TPersistent whose class declares, once and next to
// the class, what goes into a component stream: the published properties in
// stream order (inherited ones come first automatically), the defined
// properties that a class writes in its own way, its children and how a
// child read back is adopted. The component stream writer and reader
// (core/ComponentStream.h) walk these tables; nothing else is stored.
//
//   // Shape.h
//   class TShape : public TComponent {
//       VELMORA_PERSISTENT(TShape)
//   public:
//       int Left() const { return left_; }           void SetLeft(int v);
//       TBrushStyle Style() const { return style_; } void SetStyle(TBrushStyle v);
//       TFont& Font() { return font_; }
//       QString Caption;                              // a plain field works too
//   private:
//       bool HasPoints() const;                       // private members may be named
//       void LoadPoints(const QByteArray& bytes);
//       void SavePoints(QByteArray& bytes) const;
//       int left_ = 0; TBrushStyle style_ = bsSolid; TColor color_ = clWhite;
//       TFont font_; TStringList lines_; TOwnedCollection<TStop> stops_;
//       TShape* partner_ = nullptr; std::vector<TShape*> parts_;
//   };
//
//   // Shape.cpp
//   VELMORA_PROPERTIES(TShape, TComponent)
//   {
//       d.Integer("Left", &TShape::Left, &TShape::SetLeft).Default(0);
//       d.Enum("Style", &TShape::Style, &TShape::SetStyle, {"bsSolid", "bsClear"}).Default(bsSolid);
//       d.Color("Color", &TShape::color_).Default(clWhite);
//       d.Object("Font", &TShape::Font);              // Font.Charset, Font.Color, ...
//       d.String("Caption", &TShape::Caption)         // after Font: read in the font's code page
//           .CodePage([](const TShape& s) { return s.font_.CodePage(); })
//           .Stored([](const TShape& s) { return s.style_ != bsClear; });
//       d.Object("Lines", &TShape::lines_);           // Lines.Strings = ( ... )
//       d.Collection("Stops", &TShape::stops_);       // Stops = < item ... end >
//       d.Reference("Partner", &TShape::partner_);    // stored by component name
//       d.Binary("Points", &TShape::HasPoints, &TShape::LoadPoints, &TShape::SavePoints);
//       d.Children([](const TShape& s, const TChildProc& proc) { for (auto* p : s.parts_) proc(p); });
//       d.AdoptChild([](TShape& s, TComponent& c) { s.parts_.push_back(static_cast<TShape*>(&c)); });
//   }
//
// Accessors are a getter and a setter (member functions, or any callables
// taking the object), or a single pointer to a data member; a setter of
// nullptr declares a property that is only read (never written, and refused
// when a stream holds it). Properties start without a default, which means
// "always written"; Default(v) makes a value equal to v be left out.
// Floating-point, string, 64-bit and object properties follow the fixed
// rules of the format instead (0, empty, nil). Ordinary defined properties
// (d.Defined) read and write one value through TReader / TWriter.
//
// Children read back are owned by the root of the read (as TComponent
// owners) and handed to their parent's AdoptChild in stream order once the
// whole tree has been read. A reference property of the root named like a
// child is set to that child as it is read (declare it Stored(false) when it
// is a field rather than a stored property). A class that is created by name
// is registered once at start-up with RegisterClass(TShape::StaticClass());
// the label-object reader creates objects through
// TStreamOptions::createComponent instead.

#include "core/Exception.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

class TPersistent;
class TComponent;
class TCollection;
class TReader;
class TWriter;
struct TClassInfo;
template <class C>
class TClassDecl;

// ---------------------------------------------------------------------------
// Property tables

enum class TPropKind {
    Integer,     // 32-bit integer, optionally with identifiers (colours, charsets)
    Int64,
    Char,        // one byte
    Enum,        // enumerations, Boolean included
    Set,         // bit i = element i
    Float,       // every floating-point width and date-times
    String,      // text stored in an 8-bit code page
    Bytes,       // 8-bit text the class decodes itself (a font-dependent code page)
    WideString,  // UTF-16
    Method,      // an event handler, stored by name
    Collection,
    Object,      // an owned nested persistent object: written as Name.Inner records
    Reference,   // a reference to a component elsewhere in the tree
};

// Stored names (properties, identifiers, classes) are ASCII and match
// without regard to case. The reader compares every record's name, so this
// stays inline.
inline bool SameNameNoCase(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char x = a[i], y = b[i];
        if (x != y) {
            const char lower = char(x | 0x20);
            if (lower != char(y | 0x20) || lower < 'a' || lower > 'z')
                return false;
        }
    }
    return true;
}

inline bool SameNameNoCase(QByteArrayView a, const QByteArray& b)
{
    return SameNameNoCase(a, QByteArrayView(b));
}

// A named value of an integer property ("clRed" = 0x0000FF).
struct TIdentEntry {
    constexpr TIdentEntry(int64_t v, const char* n) : value(v), name(n), length(0)
    {
        while (n[length])
            ++length;
    }
    int64_t value;
    const char* name;
    qsizetype length;
};

struct TIdentMap {
    const TIdentEntry* entries = nullptr;
    int count = 0;

    const char* NameOf(int64_t value) const;                     // nullptr when unnamed
    bool ValueOf(QByteArrayView name, int64_t* value) const;     // case-insensitive
};

struct TPropInfo {
    QByteArray name;
    TPropKind kind = TPropKind::Integer;
    bool hasDefault = false;
    int64_t defaultValue = 0;
    bool writable = true;  // false: skipped when writing, an error when met in a stream
    std::vector<QByteArray> elements;  // Enum and Set element names, by ordinal
    TIdentMap idents;                  // Integer: values written as identifiers
    std::function<bool(const TPersistent&)> stored;     // empty: always stored
    std::function<int(const TPersistent&)> codePage;    // String: empty = the stream's code page

    std::function<int64_t(const TPersistent&)> getOrd;
    std::function<void(TPersistent&, int64_t)> setOrd;
    std::function<double(const TPersistent&)> getFloat;
    std::function<void(TPersistent&, double)> setFloat;
    std::function<QString(const TPersistent&)> getString;
    std::function<void(TPersistent&, QString)> setString;
    std::function<QByteArray(const TPersistent&)> getBytes;
    std::function<void(TPersistent&, const QByteArray&)> setBytes;
    std::function<TPersistent*(TPersistent&)> getObject;       // Object, Collection
    std::function<TComponent*(const TPersistent&)> getRef;
    std::function<bool(TPersistent&, TComponent*)> setRef;     // false: wrong class

    bool IsStored(const TPersistent& obj) const { return !stored || stored(obj); }
};

// A property the class writes and reads itself, after the published ones.
struct TDefinedProp {
    QByteArray name;
    bool binary = false;
    std::function<bool(const TPersistent&)> hasData;
    // Ordinary: one value through the filer.
    std::function<void(TPersistent&, TReader&)> read;
    std::function<void(const TPersistent&, TWriter&)> write;
    // Binary: the bytes of one binary value.
    std::function<void(TPersistent&, const QByteArray&)> load;
    std::function<void(const TPersistent&, QByteArray&)> save;
};

using TChildProc = std::function<void(TComponent*)>;

struct TClassInfo {
    QString name;
    QByteArray latinName;
    const TClassInfo* parent = nullptr;
    // Empty for abstract classes.
    std::function<std::unique_ptr<TPersistent>()> create;
    // Inherited entries first, then the class's own, in declaration order.
    std::vector<const TPropInfo*> props;
    std::vector<const TDefinedProp*> defined;
    // The children written after the properties, in writing order.
    std::function<void(const TPersistent&, const TChildProc&)> getChildren;
    // Called for every child read back, in stream order, once the whole tree
    // has been read successfully.
    std::function<void(TPersistent&, TComponent&)> adoptChild;
    bool isComponent = false;

    bool InheritsFrom(const TClassInfo& other) const;
    const TPropInfo* FindProp(QByteArrayView name) const;
    const TDefinedProp* FindDefined(QByteArrayView name) const;

    // Storage behind the pointers above.
    std::vector<std::unique_ptr<TPropInfo>> ownProps;
    std::vector<std::unique_ptr<TDefinedProp>> ownDefined;
    // Open-addressed table over `props` by exact name (size a power of two);
    // the reader looks up every property record here.
    struct Slot {
        uint32_t hash = 0;
        const TPropInfo* prop = nullptr;
    };
    std::vector<Slot> propIndex;
};

// ---------------------------------------------------------------------------
// Base classes

class TPersistent {
public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = default;
    TPersistent& operator=(const TPersistent&) = default;
    virtual ~TPersistent() = default;

    static const TClassInfo& StaticClass();
    virtual const TClassInfo& ClassInfo() const { return StaticClass(); }
    QString ClassName() const { return ClassInfo().name; }
    bool InheritsFrom(const TClassInfo& info) const { return ClassInfo().InheritsFrom(info); }

    // Called once the object and everything around it has been read.
    virtual void Loaded() {}
};

#define VELMORA_PERSISTENT(Class)                                               \
public:                                                                         \
    static const TClassInfo& StaticClass();                                     \
    const TClassInfo& ClassInfo() const override { return StaticClass(); }      \
                                                                                \
private:                                                                        \
    static void DeclareProperties(TClassDecl<Class>& d);                        \
                                                                                \
private:

// Defines Class::StaticClass() with the stored class name StreamName; the
// braced block that follows declares the properties through `d`. It is a
// member of the class, so private accessors and fields may be named.
#define VELMORA_PROPERTIES_NAMED(Class, Parent, StreamName)                                     \
    const TClassInfo& Class::StaticClass()                                                      \
    {                                                                                           \
        static const std::unique_ptr<TClassInfo> info =                                         \
            TClassDecl<Class>::Build(StreamName, &Parent::StaticClass(), &Class::DeclareProperties); \
        return *info;                                                                           \
    }                                                                                           \
    void Class::DeclareProperties([[maybe_unused]] TClassDecl<Class>& d)

#define VELMORA_PROPERTIES(Class, Parent) VELMORA_PROPERTIES_NAMED(Class, Parent, #Class)

// A component: a persistent object with a name, an owner that frees it and
// the components it owns itself.
class TComponent : public TPersistent {
    VELMORA_PERSISTENT(TComponent)
public:
    TComponent() = default;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    ~TComponent() override;

    const QString& Name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    TComponent* Owner() const { return owner_; }
    // Takes ownership; the component leaves its previous owner.
    TComponent* InsertComponent(std::unique_ptr<TComponent> component);
    // Gives up ownership (nullptr when not owned here).
    std::unique_ptr<TComponent> RemoveComponent(TComponent* component);
    int ComponentCount() const { return int(components_.size()); }
    TComponent* Component(int index) const { return components_[size_t(index)].get(); }
    // Case-insensitive, among the directly owned components.
    TComponent* FindComponent(const QString& name) const;

private:
    QString name_;
    int tag_ = 0;
    TComponent* owner_ = nullptr;
    std::vector<std::unique_ptr<TComponent>> components_;
};

class TCollectionItem : public TPersistent {
    VELMORA_PERSISTENT(TCollectionItem)
public:
    TCollection* Collection() const { return collection_; }
    int Index() const;

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
};

// An owned list of items of one class, stored as a collection value.
class TCollection : public TPersistent {
    VELMORA_PERSISTENT(TCollection)
public:
    explicit TCollection(const TClassInfo& itemClass = TCollectionItem::StaticClass());
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    const TClassInfo& ItemClass() const { return *itemClass_; }
    int Count() const { return int(items_.size()); }
    TCollectionItem* Item(int index) const { return items_[size_t(index)].get(); }
    // A new item of the item class at the end.
    TCollectionItem* Add();
    void Insert(int index, std::unique_ptr<TCollectionItem> item);
    void Delete(int index);
    void Clear() { items_.clear(); }
    // Hands all items over to the caller, leaving the collection empty.
    std::vector<std::unique_ptr<TCollectionItem>> TakeItems();

private:
    const TClassInfo* itemClass_;
    std::vector<std::unique_ptr<TCollectionItem>> items_;
};

// A collection whose items are all of class ItemT.
template <class ItemT>
class TOwnedCollection : public TCollection {
public:
    TOwnedCollection() : TCollection(ItemT::StaticClass()) {}
    ItemT* Add() { return static_cast<ItemT*>(TCollection::Add()); }
    ItemT* At(int index) const { return static_cast<ItemT*>(TCollection::Item(index)); }
};

// ---------------------------------------------------------------------------
// The class registry: classes created by name when a stream is read.

// Registers the class and every ancestor not yet registered.
void RegisterClass(const TClassInfo& info);
void UnregisterClass(const TClassInfo& info);
// Case-insensitive; nullptr when unknown.
const TClassInfo* FindClass(QByteArrayView name);

// ---------------------------------------------------------------------------
// Declaring properties

namespace PersistDetail {

template <class V>
int64_t ToOrd(const V& v)
{
    if constexpr (requires { v.toInt(); })
        return int64_t(v.toInt());
    else
        return static_cast<int64_t>(v);
}

template <class V>
V FromOrd(int64_t v)
{
    if constexpr (requires { V::fromInt(0); })
        return V::fromInt(static_cast<decltype(V().toInt())>(v));
    else
        return static_cast<V>(v);
}

template <class C, class G>
using GetResult = std::remove_cvref_t<std::invoke_result_t<G, const C&>>;

template <class C, class S, class V>
void Assign(S setter, C& obj, V&& value)
{
    if constexpr (std::is_null_pointer_v<S>)
        return;  // read-only: the reader refuses before getting here
    else if constexpr (std::is_member_object_pointer_v<S>)
        std::invoke(setter, obj) = std::forward<V>(value);
    else
        std::invoke(setter, obj, std::forward<V>(value));
}

template <class C, class G>
TPersistent* ObjectOf(G getter, C& obj)
{
    decltype(auto) r = std::invoke(getter, obj);
    if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(r)>>)
        return r;
    else
        return &r;
}

}  // namespace PersistDetail

template <class C>
class TClassDecl {
public:
    using Declare = void (*)(TClassDecl<C>&);

    static std::unique_ptr<TClassInfo> Build(const char* name, const TClassInfo* parent, Declare declare)
    {
        TClassDecl<C> d(name, parent);
        declare(d);
        return d.Finish();
    }

    // Ordinals -------------------------------------------------------------
    template <class G, class S>
    TClassDecl& Integer(const char* name, G get, S set) { return ordinal(TPropKind::Integer, name, get, set); }
    template <class V>
    TClassDecl& Integer(const char* name, V C::*field) { return ordinal(TPropKind::Integer, name, field, field); }
    // An integer whose named values are written as identifiers (colours, charsets).
    template <class G, class S>
    TClassDecl& Integer(const char* name, G get, S set, const TIdentMap& idents)
    {
        ordinal(TPropKind::Integer, name, get, set);
        last().idents = idents;
        return *this;
    }
    template <class G, class S>
    TClassDecl& Color(const char* name, G get, S set);
    template <class V>
    TClassDecl& Color(const char* name, V C::*field) { return Color(name, field, field); }
    template <class G, class S>
    TClassDecl& Charset(const char* name, G get, S set);
    template <class V>
    TClassDecl& Charset(const char* name, V C::*field) { return Charset(name, field, field); }
    template <class G, class S>
    TClassDecl& Int64(const char* name, G get, S set) { return ordinal(TPropKind::Int64, name, get, set); }
    template <class V>
    TClassDecl& Int64(const char* name, V C::*field) { return ordinal(TPropKind::Int64, name, field, field); }
    template <class G, class S>
    TClassDecl& Char(const char* name, G get, S set) { return ordinal(TPropKind::Char, name, get, set); }
    template <class V>
    TClassDecl& Char(const char* name, V C::*field) { return ordinal(TPropKind::Char, name, field, field); }
    template <class G, class S>
    TClassDecl& Bool(const char* name, G get, S set) { return Enum(name, get, set, {"False", "True"}); }
    template <class V>
    TClassDecl& Bool(const char* name, V C::*field) { return Enum(name, field, field, {"False", "True"}); }
    template <class G, class S>
    TClassDecl& Enum(const char* name, G get, S set, std::initializer_list<const char*> elements)
    {
        ordinal(TPropKind::Enum, name, get, set);
        for (const char* e : elements)
            last().elements.emplace_back(e);
        return *this;
    }
    template <class V>
    TClassDecl& Enum(const char* name, V C::*field, std::initializer_list<const char*> elements)
    {
        return Enum(name, field, field, elements);
    }
    // Bit i of the value is element i.
    template <class G, class S>
    TClassDecl& Set(const char* name, G get, S set, std::initializer_list<const char*> elements)
    {
        ordinal(TPropKind::Set, name, get, set);
        for (const char* e : elements)
            last().elements.emplace_back(e);
        return *this;
    }
    template <class V>
    TClassDecl& Set(const char* name, V C::*field, std::initializer_list<const char*> elements)
    {
        return Set(name, field, field, elements);
    }

    // Floating point, text --------------------------------------------------
    template <class G, class S>
    TClassDecl& Float(const char* name, G get, S set)
    {
        TPropInfo& p = add(TPropKind::Float, name);
        p.getFloat = [get](const TPersistent& o) { return double(std::invoke(get, cast(o))); };
        p.setFloat = [set](TPersistent& o, double v) {
            PersistDetail::Assign(set, cast(o), static_cast<PersistDetail::GetResult<C, G>>(v));
        };
        p.writable = !std::is_null_pointer_v<S>;
        return *this;
    }
    template <class V>
    TClassDecl& Float(const char* name, V C::*field) { return Float(name, field, field); }
    template <class G, class S>
    TClassDecl& String(const char* name, G get, S set) { return text(TPropKind::String, name, get, set); }
    template <class V>
    TClassDecl& String(const char* name, V C::*field) { return text(TPropKind::String, name, field, field); }
    template <class G, class S>
    TClassDecl& WideString(const char* name, G get, S set) { return text(TPropKind::WideString, name, get, set); }
    template <class V>
    TClassDecl& WideString(const char* name, V C::*field) { return text(TPropKind::WideString, name, field, field); }
    template <class G, class S>
    TClassDecl& Method(const char* name, G get, S set) { return text(TPropKind::Method, name, get, set); }
    template <class G, class S>
    TClassDecl& Bytes(const char* name, G get, S set)
    {
        TPropInfo& p = add(TPropKind::Bytes, name);
        p.getBytes = [get](const TPersistent& o) { return QByteArray(std::invoke(get, cast(o))); };
        p.setBytes = [set](TPersistent& o, const QByteArray& v) { PersistDetail::Assign(set, cast(o), v); };
        p.writable = !std::is_null_pointer_v<S>;
        return *this;
    }
    template <class V>
    TClassDecl& Bytes(const char* name, V C::*field) { return Bytes(name, field, field); }

    // Objects ----------------------------------------------------------------
    // An owned nested object; the getter returns a reference or a pointer
    // (nullptr: nothing is written, and a path through it is an error). The
    // owner keeps its nested objects for life, so "nil" in a stream leaves
    // the object as it is.
    template <class G>
    TClassDecl& Object(const char* name, G get)
    {
        TPropInfo& p = add(TPropKind::Object, name);
        p.getObject = [get](TPersistent& o) -> TPersistent* { return PersistDetail::ObjectOf(get, cast(o)); };
        return *this;
    }
    template <class G>
    TClassDecl& Collection(const char* name, G get)
    {
        TPropInfo& p = add(TPropKind::Collection, name);
        p.getObject = [get](TPersistent& o) -> TPersistent* { return PersistDetail::ObjectOf(get, cast(o)); };
        return *this;
    }
    // A reference to a component of the tree, stored by name.
    template <class G, class S>
    TClassDecl& Reference(const char* name, G get, S set)
    {
        using Target = std::remove_pointer_t<PersistDetail::GetResult<C, G>>;
        TPropInfo& p = add(TPropKind::Reference, name);
        p.getRef = [get](const TPersistent& o) -> TComponent* {
            return const_cast<std::remove_const_t<Target>*>(std::invoke(get, cast(o)));
        };
        p.setRef = [set](TPersistent& o, TComponent* v) {
            auto* target = dynamic_cast<std::remove_const_t<Target>*>(v);
            if (v && !target)
                return false;
            PersistDetail::Assign(set, cast(o), target);
            return true;
        };
        return *this;
    }
    template <class V>
    TClassDecl& Reference(const char* name, V* C::*field) { return Reference(name, field, field); }

    // Modifiers of the property declared last ---------------------------------
    TClassDecl& Default(int64_t value)
    {
        last().hasDefault = true;
        last().defaultValue = value;
        return *this;
    }
    template <class V>
        requires(!std::is_integral_v<V>)
    TClassDecl& Default(V value)
    {
        return Default(PersistDetail::ToOrd(value));
    }
    TClassDecl& Stored(bool stored)
    {
        last().stored = [stored](const TPersistent&) { return stored; };
        return *this;
    }
    template <class F>
        requires(!std::is_same_v<F, bool>)
    TClassDecl& Stored(F test)
    {
        last().stored = [test](const TPersistent& o) { return bool(std::invoke(test, cast(o))); };
        return *this;
    }
    // Text of this property in a code page of its own (a font's character set).
    template <class F>
    TClassDecl& CodePage(F codePageOf)
    {
        last().codePage = [codePageOf](const TPersistent& o) { return int(std::invoke(codePageOf, cast(o))); };
        return *this;
    }
    // Readable only: never written, and an error when a stream holds it.
    TClassDecl& ReadOnly()
    {
        last().writable = false;
        return *this;
    }

    // Defined properties -------------------------------------------------------
    template <class H, class R, class W>
    TClassDecl& Defined(const char* name, H hasData, R read, W write)
    {
        auto p = std::make_unique<TDefinedProp>();
        p->name = name;
        p->hasData = [hasData](const TPersistent& o) { return bool(std::invoke(hasData, cast(o))); };
        p->read = [read](TPersistent& o, TReader& r) { std::invoke(read, cast(o), r); };
        p->write = [write](const TPersistent& o, TWriter& w) { std::invoke(write, cast(o), w); };
        info_->ownDefined.push_back(std::move(p));
        return *this;
    }
    template <class H, class L, class S>
    TClassDecl& Binary(const char* name, H hasData, L load, S save)
    {
        auto p = std::make_unique<TDefinedProp>();
        p->name = name;
        p->binary = true;
        p->hasData = [hasData](const TPersistent& o) { return bool(std::invoke(hasData, cast(o))); };
        p->load = [load](TPersistent& o, const QByteArray& b) { std::invoke(load, cast(o), b); };
        p->save = [save](const TPersistent& o, QByteArray& b) { std::invoke(save, cast(o), b); };
        info_->ownDefined.push_back(std::move(p));
        return *this;
    }

    // Children -----------------------------------------------------------------
    // proc(child) for each child to write, in writing order.
    template <class F>
    TClassDecl& Children(F children)
    {
        info_->getChildren = [children](const TPersistent& o, const TChildProc& proc) {
            std::invoke(children, cast(o), proc);
        };
        return *this;
    }
    // Receives each child read back, in stream order.
    template <class F>
    TClassDecl& AdoptChild(F adopt)
    {
        info_->adoptChild = [adopt](TPersistent& o, TComponent& child) { std::invoke(adopt, cast(o), child); };
        return *this;
    }

private:
    TClassDecl(const char* name, const TClassInfo* parent) : info_(std::make_unique<TClassInfo>())
    {
        info_->name = QString::fromLatin1(name);
        info_->latinName = name;
        info_->parent = parent;
        if (parent) {
            info_->getChildren = parent->getChildren;
            info_->adoptChild = parent->adoptChild;
        }
        if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>)
            info_->create = [] { return std::unique_ptr<TPersistent>(std::make_unique<C>()); };
    }

    static const C& cast(const TPersistent& o) { return static_cast<const C&>(o); }
    static C& cast(TPersistent& o) { return static_cast<C&>(o); }

    TPropInfo& add(TPropKind kind, const char* name)
    {
        auto p = std::make_unique<TPropInfo>();
        p->name = name;
        p->kind = kind;
        info_->ownProps.push_back(std::move(p));
        return *info_->ownProps.back();
    }
    TPropInfo& last() { return *info_->ownProps.back(); }

    template <class G, class S>
    TClassDecl& ordinal(TPropKind kind, const char* name, G get, S set)
    {
        using V = PersistDetail::GetResult<C, G>;
        TPropInfo& p = add(kind, name);
        p.getOrd = [get](const TPersistent& o) { return PersistDetail::ToOrd(std::invoke(get, cast(o))); };
        p.setOrd = [set](TPersistent& o, int64_t v) { PersistDetail::Assign(set, cast(o), PersistDetail::FromOrd<V>(v)); };
        p.writable = !std::is_null_pointer_v<S>;
        return *this;
    }
    template <class G, class S>
    TClassDecl& text(TPropKind kind, const char* name, G get, S set)
    {
        TPropInfo& p = add(kind, name);
        p.getString = [get](const TPersistent& o) { return QString(std::invoke(get, cast(o))); };
        p.setString = [set](TPersistent& o, QString v) { PersistDetail::Assign(set, cast(o), std::move(v)); };
        p.writable = !std::is_null_pointer_v<S>;
        return *this;
    }

    std::unique_ptr<TClassInfo> Finish();

    std::unique_ptr<TClassInfo> info_;
};

// Completes the flattened lists and the name indexes of a declared class.
void FinishClassInfo(TClassInfo& info);

template <class C>
std::unique_ptr<TClassInfo> TClassDecl<C>::Finish()
{
    info_->isComponent = std::is_base_of_v<TComponent, C>;
    FinishClassInfo(*info_);
    return std::move(info_);
}

// Colour and charset identifiers, and the declarations that use them.
extern const TIdentMap ColorIdents;
extern const TIdentMap CharsetIdents;

template <class C>
template <class G, class S>
TClassDecl<C>& TClassDecl<C>::Color(const char* name, G get, S set)
{
    return Integer(name, get, set, ColorIdents);
}

template <class C>
template <class G, class S>
TClassDecl<C>& TClassDecl<C>::Charset(const char* name, G get, S set)
{
    return Integer(name, get, set, CharsetIdents);
}
