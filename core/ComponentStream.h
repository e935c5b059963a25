#pragma once

// Component streams: the one binary form in which every persisted object
// tree is stored (see core/Persistent.h for how a class declares what is
// written). A stream is a small resource header, the signature "TPF0" and
// one component record for the root: class name, component name, property
// records, the end byte, child records, the end byte.

#include "core/CodePage.h"
#include "core/Exception.h"
#include "core/Persistent.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;

VELMORA_DECLARE_EXCEPTION(EStreamError, Exception);
VELMORA_DECLARE_EXCEPTION(EFilerError, EStreamError);
VELMORA_DECLARE_EXCEPTION(EReadError, EFilerError);
VELMORA_DECLARE_EXCEPTION(EWriteError, EFilerError);
VELMORA_DECLARE_EXCEPTION(EClassNotFound, EFilerError);

// The messages of the failures, as users see them.
namespace StreamMessages {
QString InvalidFormat();       // not a stream of this format
QString ClassNotFound();       // "%s": the class name
QString UnknownProperty();
QString InvalidPropertyValue();
QString InvalidPropertyPath();
QString ReadOnlyProperty();
QString ReadError();           // the stream ended early
QString WriteError();          // a value that cannot be written
}  // namespace StreamMessages

// The type byte in front of every value.
enum class TValueType : uint8_t {
    Null = 0,
    List = 1,
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5,
    String = 6,
    Ident = 7,
    False = 8,
    True = 9,
    Binary = 10,
    Set = 11,
    LString = 12,
    Nil = 13,
    Collection = 14,
    Single = 15,
    Currency = 16,
    Date = 17,
    WString = 18,
    Int64 = 19,
};

// How text is encoded, and how the reader creates the objects it meets.
struct TStreamOptions {
    // Code page of 8-bit text; a property may declare its own.
    int codePage = CodePage::Japanese;
    // Creates a child (or, without an instance, the root) by class name;
    // nullptr means "unknown class". When empty, the class registry is used.
    std::function<std::unique_ptr<TComponent>(const QString& className)> createComponent;
    // True when a component name is already taken by a window or data module
    // of the program; the root read into an instance then gets "%s_%d".
    std::function<bool(const QString& name)> nameInUse;
};

// Writes values and components. Classes with ordinary defined properties
// write their value through it.
class TWriter {
public:
    explicit TWriter(QByteArray& out, int codePage = CodePage::Japanese) : out_(out), codePage_(codePage) {}

    int CodePage() const { return codePage_; }

    void WriteValueType(TValueType type);
    void WriteListBegin() { WriteValueType(TValueType::List); }
    void WriteListEnd() { WriteValueType(TValueType::Null); }
    // The smallest of int8, int16 and int32, or int64 beyond 32 bits.
    void WriteInteger(int64_t value);
    void WriteFloat(double value);  // extended
    void WriteBoolean(bool value) { WriteValueType(value ? TValueType::True : TValueType::False); }
    // Text in the code page (the writer's when 0); a long string from 256 bytes on.
    void WriteString(const QString& text, int codePage = 0);
    void WriteStringBytes(const QByteArray& bytes);
    void WriteWideString(const QString& text);
    // An identifier; False, True, nil and Null become their own type bytes.
    void WriteIdent(QByteArrayView name);
    void WriteBinary(const QByteArray& bytes);

    // A short string without type byte (names); longer than 255 bytes fails.
    void WriteShortString(QByteArrayView bytes);

    // The signature and the root component record.
    void WriteRootComponent(const TComponent& root);
    // One full component record.
    void WriteComponent(const TComponent& component);
    // The property records of an object (published, then defined), each
    // name prefixed with `path` ("Font." for a nested font).
    void WriteProperties(const TPersistent& object, const QByteArray& path = {});

private:
    void writeName(const QByteArray& path, const QByteArray& name);
    void writeProperty(const TPersistent& object, const TPropInfo& prop, const QByteArray& path);
    void writeCollection(const TCollection& collection);
    QByteArray referenceName(const TComponent* component) const;

    QByteArray& out_;
    int codePage_;
    const TComponent* root_ = nullptr;
};

// Reads values and components. Classes with ordinary defined properties read
// their value through it.
class TReader {
public:
    // Component trees in real files are a few levels deep; the limit only
    // keeps a hostile stream from exhausting the stack.
    static constexpr int MaxDepth = 100;

    TReader(QByteArrayView data, const TStreamOptions& options = {});
    ~TReader();

    int CodePage() const { return options_.codePage; }
    qsizetype Position() const { return pos_; }
    qsizetype Size() const { return data_.size(); }

    TValueType NextValue() const  // without consuming it
    {
        need(1);
        return TValueType(uint8_t(data_[pos_]));
    }
    TValueType ReadValueType() { return TValueType(byte()); }
    bool EndOfList() const { return NextValue() == TValueType::Null; }
    void ReadListBegin();
    void ReadListEnd();
    // int8/16/32 (and int64 when wide is true).
    int64_t ReadInteger(bool wide = false);
    double ReadFloat();  // extended, single, currency, date or any integer form
    bool ReadBoolean();
    QString ReadString(int codePage = 0);  // string, long string or wide string
    QByteArray ReadStringBytes();          // string or long string, undecoded
    QString ReadWideString();
    QByteArray ReadIdent();                // identifier, or False/True/nil/Null
    QByteArray ReadBinary();
    void SkipValue();

    QByteArray ReadShortString();
    void ReadSignature();
    // Reads the root record into the instance, or creates the root when
    // instance is null. On failure everything created is freed.
    std::unique_ptr<TComponent> ReadRootComponent(TComponent* instance);

private:
    struct Fixup;
    void need(qsizetype count) const
    {
        if (count < 0 || count > data_.size() - pos_) [[unlikely]]
            fail();
    }
    uint8_t byte()
    {
        need(1);
        return uint8_t(data_[pos_++]);
    }
    [[noreturn]] static void fail();
    void readPrefix();
    void readProperties(TPersistent& object);
    void readProperty(TPersistent& object, const TClassInfo& objectInfo, size_t& cursor);
    void readValueInto(TPersistent& object, const TPropInfo& prop);
    void readCollection(TCollection& collection);
    void readChildren(TComponent& parent);
    std::unique_ptr<TComponent> create(QByteArrayView className);
    // Views into the data, valid for the whole read.
    QByteArrayView shortStringView();
    QByteArrayView identView();
    void enter();
    void leave() { --depth_; }
    void resolveFixups();

    QByteArrayView data_;
    qsizetype pos_ = 0;
    TStreamOptions options_;
    int depth_ = 0;
    TComponent* root_ = nullptr;
    const TClassInfo* lastClass_ = nullptr;
    bool rootFields_ = false;  // the root has writable references named like children
    // The nested object the previous record's path led to.
    struct Path {
        const TPersistent* object = nullptr;
        QByteArrayView prefix;  // "Font." (with the dot)
        TPersistent* target = nullptr;
        size_t cursor = 0;
    } path_;
    std::vector<TComponent*> created_;  // children in stream order, owned by the root
    std::vector<std::pair<TComponent*, TComponent*>> parents_;  // child, parent
    std::vector<TPersistent*> loaded_;
    // Root fields set to a child while reading, with what they held before.
    std::vector<std::pair<const TPropInfo*, TComponent*>> fieldsSet_;
    std::vector<Fixup> fixups_;
    std::vector<std::unique_ptr<TCollectionItem>> graveyard_;  // replaced collection items
};

// Writes the resource header, the component data of the component and its
// children, and fills in the header's size. The resource name is upper-cased
// and cut to 63 characters.
QByteArray WriteComponentRes(const QString& resourceName, const TComponent& component,
                             const TStreamOptions& options = {});
void WriteComponentRes(QIODevice& stream, const QString& resourceName, const TComponent& component,
                       const TStreamOptions& options = {});

// The resource header of a stream holding `dataSize` bytes of component data.
QByteArray ComponentResHeader(const QString& resourceName, uint32_t dataSize);
// The length of the resource header at the start of data; fails with the
// format message when it is not one.
qsizetype ReadComponentResHeader(QByteArrayView data);
// The resource name of a complete resource header at the start of data, or
// nothing when data does not start with one. Says nothing about the rest.
std::optional<QByteArray> ComponentResName(QByteArrayView data);
// Whether data starts like component data, with or without a resource
// header: a sniff for tools that meet streams of every kind.
bool StartsWithComponentData(QByteArrayView data);

// Reads the header and the component tree. With an instance the root's
// properties and children go into it and nullptr is returned; without one the
// root is created by class name and returned. `consumed`, when given,
// receives the bytes used.
std::unique_ptr<TComponent> ReadComponentRes(QByteArrayView data, TComponent* instance,
                                             const TStreamOptions& options = {}, qsizetype* consumed = nullptr);
// The same from the stream's current position; the stream is left after the
// component data.
std::unique_ptr<TComponent> ReadComponentRes(QIODevice& stream, TComponent* instance,
                                             const TStreamOptions& options = {});

// Component data without resource header ("TPF0" and the root record).
QByteArray WriteComponentData(const TComponent& component, const TStreamOptions& options = {});
std::unique_ptr<TComponent> ReadComponentData(QByteArrayView data, TComponent* instance,
                                              const TStreamOptions& options = {}, qsizetype* consumed = nullptr);

// The root of a component tree read back as class T; null, with the root
// freed, when it is of another class or missing.
template <class T>
std::unique_ptr<T> RootAs(std::unique_ptr<TComponent> root)
{
    auto* typed = dynamic_cast<T*>(root.get());
    if (!typed)
        return nullptr;
    root.release();
    return std::unique_ptr<T>(typed);
}

// The same for a root that must be of class T: anything else raises `error`.
template <class T, class E = EInvalidCast>
std::unique_ptr<T> ReadRoot(std::unique_ptr<TComponent> root, const E& error = E())
{
    std::unique_ptr<T> typed = RootAs<T>(std::move(root));
    if (!typed)
        throw error;
    return typed;
}
