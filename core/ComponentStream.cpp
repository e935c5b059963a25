/*
 * Reads and writes component trees in a binary stream that starts with "TPF0". Each component is
 * written as its class name and its name (both short strings), then its property records, then a
 * Null, then its children, then another Null. A property record is a name followed by a value that
 * begins with a TValueType tag byte. TWriter appends to a caller's QByteArray, driven by each
 * class's TClassInfo properties and defined properties. TReader walks a QByteArrayView with a
 * position and creates components through the options or the class registry. It keeps reference
 * records as fixups until the whole tree is read, then adopts children and calls Loaded. The
 * resource functions wrap the same data behind a header that holds a name and the data size.
 */
#include "core/ComponentStream.h"

#include "core/Extended80.h"
#include "core/Format.h"

#include <QHash>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace StreamMessages {
QString InvalidFormat() { return QStringLiteral("不正なストリーム フォーマット"); }
QString ClassNotFound() { return QStringLiteral("クラス %s が見つかりません"); }
QString UnknownProperty() { return QStringLiteral("プロパティが存在しません"); }
QString InvalidPropertyValue() { return QStringLiteral("不正なプロパティの値です"); }
QString InvalidPropertyPath() { return QStringLiteral("不正なプロパティのパスです"); }
QString ReadOnlyProperty() { return QStringLiteral("プロパティは書き込み禁止です"); }
QString ReadError() { return QStringLiteral("ストリームからの読み込みエラー"); }
QString WriteError() { return QStringLiteral("ストリームへの書き込みエラー"); }
}  // namespace StreamMessages

namespace {

using namespace StreamMessages;

// A byte at or above 0x80 may belong to a multibyte character, so only all-ASCII bytes take the
// Latin-1 shortcut.
bool isAscii(const char* p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (uchar(p[i]) >= 0x80)
            return false;
    return true;
}

// Scans for the first character at or above 0x80. If there is none, toLatin1 produces the bytes
// without going through the code page converter; otherwise the whole text is converted by
// CodePage::fromUnicode.
QByteArray encode(const QString& text, int codePage)
{
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && p[i].unicode() < 0x80)
        ++i;
    if (i == n)
        return text.toLatin1();
    return CodePage::fromUnicode(text, codePage);
}

QString decode(const char* p, qsizetype n, int codePage)
{
    if (isAscii(p, n))
        return QString::fromLatin1(p, n);
    return CodePage::toUnicode(QByteArray::fromRawData(p, n), codePage);
}

// Appends without QByteArray::append's general insertion path: records are
// a few bytes each, so the per-call overhead is what counts.
void put(QByteArray& out, const char* p, qsizetype n)
{
    if (n <= 0)  // an empty view may carry no pointer at all
        return;
    const qsizetype at = out.size();
    // Capacity at least doubles, with 1024 bytes of slack on top of the need, so many tiny appends
    // reallocate rarely. Example: with capacity 0, appending 4 bytes reserves max(0, 4 + 1024) =
    // 1028 bytes.
    if (out.capacity() < at + n)
        out.reserve(std::max<qsizetype>(2 * out.capacity(), at + n + 1024));
    // The resize stays within the reserved capacity, so memcpy only fills bytes that are already
    // allocated.
    out.resize(at + n);
    std::memcpy(out.data() + at, p, size_t(n));
}

void put(QByteArray& out, QByteArrayView bytes)
{
    put(out, bytes.data(), bytes.size());
}

void put(QByteArray& out, char c)
{
    put(out, &c, 1);
}

template <class T>
void appendLE(QByteArray& out, T value)
{
    // The bytes go through a stack buffer in little-endian order, so the stream layout does not
    // depend on the host's byte order.
    char buf[sizeof(T)];
    qToLittleEndian<T>(value, buf);
    put(out, buf, sizeof(T));
}

int indexOfElement(const TPropInfo& prop, QByteArrayView name)
{
    // Matching ignores case, and the first matching element wins; -1 tells callers that the name
    // is unknown.
    for (size_t i = 0; i < prop.elements.size(); ++i)
        if (SameNameNoCase(name, prop.elements[i]))
            return int(i);
    return -1;
}

uint64_t load64(const char* p)
{
    // memcpy reads unaligned bytes without alignment or aliasing trouble. The word is in host
    // order, which is enough because it is only ever compared for equality.
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

uint32_t load32(const char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Equality of short names, inline and a word at a time: every property
// record is compared, and a library call costs more than the comparison.
inline bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    const char* p = a.data();
    const char* q = b.data();
    // Whole words are compared while at least one byte remains beyond the word; the last 8 bytes
    // are then compared, overlapping what came before. Example: n = 13 compares bytes 0 to 7, then
    // 5 to 12. Lengths 4 to 7 use two overlapping 4-byte loads the same way.
    if (n >= 8) {
        for (qsizetype i = 0; i + 8 < n; i += 8)
            if (load64(p + i) != load64(q + i))
                return false;
        return load64(p + n - 8) == load64(q + n - 8);
    }
    if (n >= 4)
        return load32(p) == load32(q) && load32(p + n - 4) == load32(q + n - 4);
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] != q[i])
            return false;
    return true;
}

// Whether a record's name is a path ("Font.Color").
inline bool hasDot(QByteArrayView name)
{
    // Eight bytes at a time: a byte of x is zero where the name has a dot.
    auto dotIn = [](uint64_t x) {
        // After the XOR, a '.' byte becomes zero. The subtract-and-mask test is nonzero exactly
        // when some byte of the word is zero.
        x ^= 0x2E2E2E2E2E2E2E2Eull;
        return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
    };
    const char* p = name.data();
    const qsizetype n = name.size();
    // The same overlapping-word scheme as sameBytes: the last 8 bytes may cover bytes already
    // checked, which is harmless for a yes-or-no test.
    if (n >= 8) {
        for (qsizetype i = 0; i + 8 < n; i += 8)
            if (dotIn(load64(p + i)))
                return true;
        return dotIn(load64(p + n - 8));
    }
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] == '.')
            return true;
    return false;
}

// The property at the cursor or a few further on (past defaults left out),
// advancing the cursor past it; records come in declaration order, so this
// is nearly always where the property is.
inline const TPropInfo* nextInOrder(const TClassInfo& info, size_t& cursor, QByteArrayView name)
{
    // At most 8 entries from the cursor are tried. On a miss the cursor stays put and null is
    // returned, and the caller falls back to a full FindProp. Example: cursor 3 with the name at
    // index 6 returns that property and moves the cursor to 7.
    const size_t end = std::min(cursor + 8, info.props.size());
    for (size_t i = cursor; i < end; ++i)
        if (sameBytes(info.props[i]->name, name)) {
            cursor = i + 1;
            return info.props[i];
        }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Writer

void TWriter::WriteValueType(TValueType type)
{
    // The one-byte tag that tells the reader how to interpret the bytes that follow.
    put(out_, char(type));
}

void TWriter::WriteInteger(int64_t value)
{
    // The smallest width that holds the value is chosen. Example: 200 does not fit in Int8, so it
    // becomes the Int16 tag followed by C8 00.
    if (value >= -128 && value <= 127) {
        WriteValueType(TValueType::Int8);
        put(out_, char(value));
    } else if (value >= -32768 && value <= 32767) {
        WriteValueType(TValueType::Int16);
        appendLE<qint16>(out_, qint16(value));
    } else if (value >= INT32_MIN && value <= INT32_MAX) {
        WriteValueType(TValueType::Int32);
        appendLE<qint32>(out_, qint32(value));
    } else {
        WriteValueType(TValueType::Int64);
        appendLE<qint64>(out_, qint64(value));
    }
}

void TWriter::WriteFloat(double value)
{
    // Every float is stored in the Extended form produced by Extended80::FromDouble, whatever its
    // source precision.
    WriteValueType(TValueType::Extended);
    const Extended80::Bytes bytes = Extended80::FromDouble(value);
    put(out_, reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

void TWriter::WriteString(const QString& text, int codePage)
{
    // A code page of 0 means the writer's own code page.
    WriteStringBytes(encode(text, codePage ? codePage : codePage_));
}

void TWriter::WriteStringBytes(const QByteArray& bytes)
{
    // Up to 255 bytes get the String tag and a one-byte length. Longer data gets LString and a
    // 32-bit length. Example: 300 bytes are written as LString, 2C 01 00 00, then the bytes.
    if (bytes.size() < 256) {
        WriteValueType(TValueType::String);
        put(out_, char(bytes.size()));
    } else {
        if (bytes.size() > INT32_MAX)
            throw EWriteError(WriteError());
        WriteValueType(TValueType::LString);
        appendLE<quint32>(out_, quint32(bytes.size()));
    }
    put(out_, bytes);
}

void TWriter::WriteWideString(const QString& text)
{
    // The count is in UTF-16 code units, so a surrogate pair counts as two; each unit is two
    // little-endian bytes.
    WriteValueType(TValueType::WString);
    appendLE<quint32>(out_, quint32(text.size()));
    for (QChar c : text)
        appendLE<quint16>(out_, c.unicode());
}

void TWriter::WriteIdent(QByteArrayView name)
{
    // These four names have tags of their own and carry no text; identView on the reading side
    // maps them back to the same names.
    if (name == "False")
        WriteValueType(TValueType::False);
    else if (name == "True")
        WriteValueType(TValueType::True);
    else if (name == "nil")
        WriteValueType(TValueType::Nil);
    else if (name == "Null")
        WriteValueType(TValueType::Null);
    else {
        WriteValueType(TValueType::Ident);
        WriteShortString(name);
    }
}

void TWriter::WriteBinary(const QByteArray& bytes)
{
    if (bytes.size() > INT32_MAX)
        throw EWriteError(WriteError());
    WriteValueType(TValueType::Binary);
    appendLE<quint32>(out_, quint32(bytes.size()));
    put(out_, bytes);
}

void TWriter::WriteShortString(QByteArrayView bytes)
{
    if (bytes.size() > 255)
        throw EWriteError(WriteError());
    put(out_, char(bytes.size()));
    put(out_, bytes.data(), bytes.size());
}

void TWriter::writeName(const QByteArray& path, const QByteArray& name)
{
    // Written in two parts: building "Path.Name" first would cost an
    // allocation for every property record.
    const qsizetype n = path.size() + name.size();
    // The path already ends with '.', so its length plus the name's length is the record name's
    // length. Example: "Font." and "Color" give 10.
    if (n > 255)
        throw EWriteError(WriteError());
    put(out_, char(n));
    put(out_, path);
    put(out_, name);
}

void TWriter::WriteRootComponent(const TComponent& root)
{
    // referenceName compares against root_ to write "Owner" and to decide when a name needs its
    // owner in front.
    root_ = &root;
    put(out_, "TPF0", 4);
    WriteComponent(root);
}

void TWriter::WriteComponent(const TComponent& component)
{
    // Calling WriteComponent directly makes that component the root for references.
    if (!root_)
        root_ = &component;
    const TClassInfo& info = component.ClassInfo();
    // Record order: class name, name, properties, Null, children, Null. readChildren and
    // readProperties read them back in the same order.
    WriteShortString(info.latinName);
    WriteShortString(encode(component.Name(), codePage_));
    WriteProperties(component);
    WriteListEnd();
    // A class without getChildren writes an empty child list; null children are skipped.
    if (info.getChildren)
        info.getChildren(component, [this](TComponent* child) {
            if (child)
                WriteComponent(*child);
        });
    WriteListEnd();
}

void TWriter::WriteProperties(const TPersistent& object, const QByteArray& path)
{
    const TClassInfo& info = object.ClassInfo();
    // Declared properties come first, then defined properties. Each defined property writes its
    // own record name, followed by its data.
    for (const TPropInfo* prop : info.props)
        if (prop->writable && prop->IsStored(object))
            writeProperty(object, *prop, path);
    for (const TDefinedProp* def : info.defined) {
        if (!def->hasData(object))
            continue;
        writeName(path, def->name);
        // Binary defined properties fill a buffer that is written as one Binary value; the others
        // write their values through the writer itself.
        if (def->binary) {
            QByteArray bytes;
            def->save(object, bytes);
            WriteBinary(bytes);
        } else {
            def->write(object, *this);
        }
    }
}

void TWriter::writeProperty(const TPersistent& object, const TPropInfo& prop, const QByteArray& path)
{
    auto name = [&] { writeName(path, prop.name); };
    switch (prop.kind) {
    case TPropKind::Integer:
    case TPropKind::Char:
    case TPropKind::Enum:
    case TPropKind::Set: {
        int64_t v = prop.getOrd(object);
        int64_t defaultValue = prop.defaultValue;
        if (prop.kind == TPropKind::Integer) {
            // Integers are 32 bits wide: a colour kept unsigned (0x8000000F)
            // is the same colour as the signed value.
            v = int32_t(v);
            defaultValue = int32_t(defaultValue);
        }
        // A value equal to its declared default is left out. On reading, the property is then
        // untouched and keeps the object's own default.
        if (prop.hasDefault && v == defaultValue)
            return;
        if (prop.kind == TPropKind::Integer) {
            name();
            // An integer that the property's ident table can name is written as an identifier
            // instead of a number; readValueInto maps it back through the same table.
            if (const char* ident = prop.idents.NameOf(v)) {
                WriteValueType(TValueType::Ident);
                WriteShortString(ident);
            } else {
                WriteInteger(v);
            }
        } else if (prop.kind == TPropKind::Char) {
            // A Char is written as a one-byte String, which readValueInto requires to be exactly
            // one byte long.
            if (v < 0 || v > 255)
                throw EWriteError(WriteError());
            name();
            WriteStringBytes(QByteArray(1, char(v)));
        } else if (prop.kind == TPropKind::Enum) {
            // The ordinal must index the element names, because the enum is written as the name of
            // its element.
            if (v < 0 || uint64_t(v) >= prop.elements.size())
                throw EWriteError(WriteError());
            name();
            WriteIdent(prop.elements[size_t(v)]);
        } else {
            // With fewer than 64 elements, any bit beyond the last element throws. The name of
            // each set bit follows, then a zero length ends the set. Example: elements A, B, C
            // with bits 5 write "A", "C", 0.
            const uint64_t bits = uint64_t(v);
            if (prop.elements.size() < 64 && (bits >> prop.elements.size()) != 0)
                throw EWriteError(WriteError());
            name();
            WriteValueType(TValueType::Set);
            for (size_t i = 0; i < prop.elements.size() && i < 64; ++i)
                if (bits & (uint64_t(1) << i))
                    WriteShortString(prop.elements[i]);
            put(out_, '\0');
        }
        return;
    }
    case TPropKind::Int64: {
        const int64_t v = prop.getOrd(object);
        // Int64 and Float have no declared default here: zero alone is left out.
        if (v == 0)
            return;
        name();
        WriteInteger(v);
        return;
    }
    case TPropKind::Float: {
        const double v = prop.getFloat(object);
        if (v == 0)
            return;
        name();
        WriteFloat(v);
        return;
    }
    case TPropKind::String:
    case TPropKind::WideString:
    case TPropKind::Method: {
        const QString v = prop.getString(object);
        // Empty text is left out. A method is stored as an identifier, and a plain string uses the
        // property's per-object code page when it has one.
        if (v.isEmpty())
            return;
        name();
        if (prop.kind == TPropKind::WideString)
            WriteWideString(v);
        else if (prop.kind == TPropKind::Method)
            WriteIdent(encode(v, codePage_));
        else
            WriteString(v, prop.codePage ? prop.codePage(object) : codePage_);
        return;
    }
    case TPropKind::Bytes: {
        const QByteArray v = prop.getBytes(object);
        if (v.isEmpty())
            return;
        name();
        WriteStringBytes(v);
        return;
    }
    case TPropKind::Collection: {
        // A collection record is written even when it has no items: the Collection tag followed
        // directly by Null.
        const auto* collection = dynamic_cast<const TCollection*>(prop.getObject(const_cast<TPersistent&>(object)));
        if (!collection)
            return;
        name();
        writeCollection(*collection);
        return;
    }
    case TPropKind::Object: {
        // A nested object has no record of its own. Its properties are written under a dotted
        // prefix such as "Font.", which readProperty resolves back into the object.
        const TPersistent* nested = prop.getObject(const_cast<TPersistent&>(object));
        if (nested)
            WriteProperties(*nested, path + prop.name + '.');
        return;
    }
    case TPropKind::Reference: {
        // References are written by name and looked up again in resolveFixups after reading.
        const QByteArray ref = referenceName(prop.getRef(object));
        if (ref.isEmpty())
            return;  // nil, or a component nobody could find by name
        name();
        WriteValueType(TValueType::Ident);
        WriteShortString(ref);
        return;
    }
    }
}

void TWriter::writeCollection(const TCollection& collection)
{
    // Each item is a List of property records closed by Null, and the whole collection is closed
    // by one more Null; readCollection and SkipValue expect this shape.
    WriteValueType(TValueType::Collection);
    for (int i = 0; i < collection.Count(); ++i) {
        WriteListBegin();
        WriteProperties(*collection.Item(i));
        WriteListEnd();
    }
    WriteListEnd();
}

QByteArray TWriter::referenceName(const TComponent* component) const
{
    // Null, and a component with an empty name, both yield an empty name, which writeProperty
    // leaves out.
    if (!component)
        return {};
    if (component == root_)
        return "Owner";
    const QByteArray name = encode(component->Name(), codePage_);
    if (name.isEmpty())
        return {};
    const TComponent* owner = component->Owner();
    // Components owned by the root or by the root's owner are written by their bare name, because
    // resolveFixups searches those two places for plain names.
    if (owner == root_ || (root_ && owner == root_->Owner()))
        return name;
    // Elsewhere the owner's name goes in front. Example: "Edit1" owned by a component named
    // "Form2" (neither the root nor the root's owner) is written as "Form2.Edit1".
    if (owner && !owner->Name().isEmpty())
        return encode(owner->Name(), codePage_) + '.' + name;
    return name;
}

// ---------------------------------------------------------------------------
// Reader

struct TReader::Fixup {
    // A reference whose target is looked up by name only after the whole tree is read, so that it
    // can name components that appear later in the stream.
    TPersistent* object;
    const TPropInfo* prop;
    QByteArray name;
};

// Only a view is held, so the bytes must stay alive for as long as the reader, and the component
// name views it hands out, are in use.
TReader::TReader(QByteArrayView data, const TStreamOptions& options) : data_(data), options_(options) {}

TReader::~TReader() = default;

void TReader::fail()
{
    throw EReadError(ReadError());
}

void TReader::enter()
{
    // Each recursive read step counts one level, so input nested beyond MaxDepth throws instead of
    // growing the call stack further.
    if (++depth_ > MaxDepth)
        throw EReadError(InvalidFormat());
}


void TReader::ReadListBegin()
{
    if (ReadValueType() != TValueType::List)
        throw EReadError(InvalidPropertyValue());
}

void TReader::ReadListEnd()
{
    if (ReadValueType() != TValueType::Null)
        throw EReadError(InvalidPropertyValue());
}

int64_t TReader::ReadInteger(bool wide)
{
    // Int64 is accepted only when wide is set (Int64 properties and ReadFloat); other integers
    // must fit in 32 bits.
    const TValueType type = ReadValueType();
    int bytes;
    switch (type) {
    case TValueType::Int8: bytes = 1; break;
    case TValueType::Int16: bytes = 2; break;
    case TValueType::Int32: bytes = 4; break;
    case TValueType::Int64:
        if (!wide)
            throw EReadError(InvalidPropertyValue());
        bytes = 8;
        break;
    default: throw EReadError(InvalidPropertyValue());
    }
    // need checks the bytes before they are read. The signed reads sign-extend, so an Int8 byte FF
    // gives -1.
    need(bytes);
    const char* p = data_.data() + pos_;
    pos_ += bytes;
    switch (bytes) {
    case 1: return qint8(*p);
    case 2: return qFromLittleEndian<qint16>(p);
    case 4: return qFromLittleEndian<qint32>(p);
    default: return qFromLittleEndian<qint64>(p);
    }
}

double TReader::ReadFloat()
{
    // NextValue only peeks at the tag, so each case consumes the tag with ++pos_ before reading
    // its payload. A tag none of these cases handles goes to ReadInteger, which consumes it
    // itself.
    switch (NextValue()) {
    case TValueType::Extended: {
        ++pos_;
        need(10);
        const double v = Extended80::ToDouble(reinterpret_cast<const uint8_t*>(data_.data() + pos_));
        pos_ += 10;
        return v;
    }
    case TValueType::Single: {
        ++pos_;
        need(4);
        const uint32_t bits = qFromLittleEndian<quint32>(data_.data() + pos_);
        pos_ += 4;
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    case TValueType::Date: {
        ++pos_;
        need(8);
        const uint64_t bits = qFromLittleEndian<quint64>(data_.data() + pos_);
        pos_ += 8;
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    case TValueType::Currency: {
        ++pos_;
        need(8);
        const int64_t v = qFromLittleEndian<qint64>(data_.data() + pos_);
        pos_ += 8;
        // Currency is a scaled integer: the stored value 12345 reads as 1.2345.
        return double(v) / 10000.0;
    }
    default: return double(ReadInteger(true));
    }
}

bool TReader::ReadBoolean()
{
    const TValueType type = ReadValueType();
    if (type == TValueType::True)
        return true;
    if (type == TValueType::False)
        return false;
    throw EReadError(InvalidPropertyValue());
}

QByteArrayView TReader::shortStringView()
{
    // The view points into the input bytes, with no copy; it stays valid only while those bytes
    // do.
    const int n = byte();
    need(n);
    const QByteArrayView s(data_.data() + pos_, n);
    pos_ += n;
    return s;
}

QByteArray TReader::ReadShortString()
{
    return shortStringView().toByteArray();
}

QByteArray TReader::ReadStringBytes()
{
    const TValueType type = ReadValueType();
    qsizetype n;
    if (type == TValueType::String) {
        n = byte();
    } else if (type == TValueType::LString) {
        need(4);
        n = qsizetype(qFromLittleEndian<quint32>(data_.data() + pos_));
        pos_ += 4;
    } else {
        throw EReadError(InvalidPropertyValue());
    }
    need(n);
    QByteArray s(data_.data() + pos_, n);
    pos_ += n;
    return s;
}

QString TReader::ReadWideString()
{
    if (ReadValueType() != TValueType::WString)
        throw EReadError(InvalidPropertyValue());
    need(4);
    const uint64_t count = qFromLittleEndian<quint32>(data_.data() + pos_);
    pos_ += 4;
    // A count that the remaining bytes could not supply throws before the string is allocated.
    if (count > uint64_t(data_.size() - pos_) / 2)
        throw EReadError(ReadError());
    QString s(qsizetype(count), Qt::Uninitialized);
    QChar* out = s.data();
    for (uint64_t i = 0; i < count; ++i)
        out[i] = QChar(qFromLittleEndian<quint16>(data_.data() + pos_ + 2 * qsizetype(i)));
    pos_ += qsizetype(count) * 2;
    return s;
}

QString TReader::ReadString(int codePage)
{
    // A WString record is accepted for any string property. A code page of 0 means the one in the
    // options.
    const TValueType type = NextValue();
    if (type == TValueType::WString)
        return ReadWideString();
    if (type == TValueType::String) {
        // The common case, without an intermediate copy.
        ++pos_;
        const int n = byte();
        need(n);
        const QString s = decode(data_.data() + pos_, n, codePage ? codePage : options_.codePage);
        pos_ += n;
        return s;
    }
    const QByteArray bytes = ReadStringBytes();
    return decode(bytes.constData(), bytes.size(), codePage ? codePage : options_.codePage);
}

QByteArrayView TReader::identView()
{
    // The four tag-only values are returned as the same names that WriteIdent turned into tags.
    switch (ReadValueType()) {
    case TValueType::Ident: return shortStringView();
    case TValueType::False: return "False";
    case TValueType::True: return "True";
    case TValueType::Nil: return "nil";
    case TValueType::Null: return "Null";
    default: throw EReadError(InvalidPropertyValue());
    }
}

QByteArray TReader::ReadIdent()
{
    return identView().toByteArray();
}

QByteArray TReader::ReadBinary()
{
    if (ReadValueType() != TValueType::Binary)
        throw EReadError(InvalidPropertyValue());
    need(4);
    const qsizetype n = qsizetype(qFromLittleEndian<quint32>(data_.data() + pos_));
    pos_ += 4;
    need(n);
    QByteArray b(data_.data() + pos_, n);
    pos_ += n;
    return b;
}

void TReader::SkipValue()
{
    // Skips exactly one value of any type, recursing into lists and collections. A tag not listed
    // below throws, because its size is unknown.
    enter();
    auto skip = [this](qsizetype n) {
        need(n);
        pos_ += n;
    };
    const TValueType type = ReadValueType();
    switch (type) {
    case TValueType::Null:
    case TValueType::False:
    case TValueType::True:
    case TValueType::Nil: break;
    case TValueType::List:
        // The loop ends at the Null, which ++pos_ then consumes.
        while (NextValue() != TValueType::Null)
            SkipValue();
        ++pos_;
        break;
    case TValueType::Int8: skip(1); break;
    case TValueType::Int16: skip(2); break;
    case TValueType::Int32:
    case TValueType::Single: skip(4); break;
    case TValueType::Extended: skip(10); break;
    case TValueType::Currency:
    case TValueType::Date:
    case TValueType::Int64: skip(8); break;
    case TValueType::String:
    // String and Ident share the layout of a one-byte length followed by the bytes.
    case TValueType::Ident: skip(byte()); break;
    case TValueType::Binary:
    case TValueType::LString:
        need(4);
        pos_ += 4;
        // pos_ has already moved past the 4-byte length, hence the - 4 to read it.
        skip(qsizetype(qFromLittleEndian<quint32>(data_.data() + pos_ - 4)));
        break;
    case TValueType::WString: {
        need(4);
        const uint64_t count = qFromLittleEndian<quint32>(data_.data() + pos_);
        pos_ += 4;
        if (count > uint64_t(data_.size() - pos_) / 2)
            throw EReadError(ReadError());
        pos_ += qsizetype(count) * 2;
        break;
    }
    case TValueType::Set:
        // A set is a run of names that ends with a zero length byte.
        for (int n = byte(); n != 0; n = byte())
            skip(n);
        break;
    case TValueType::Collection:
        // The same layout readCollection accepts: an optional integer index, then a List of name
        // and value pairs closed by Null, then a final Null.
        while (NextValue() != TValueType::Null) {
            const TValueType t = NextValue();
            if (t == TValueType::Int8 || t == TValueType::Int16 || t == TValueType::Int32)
                ReadInteger();
            if (ReadValueType() != TValueType::List)
                throw EReadError(InvalidPropertyValue());
            while (NextValue() != TValueType::Null) {
                shortStringView();
                SkipValue();
            }
            ++pos_;
        }
        ++pos_;
        break;
    default: throw EReadError(InvalidPropertyValue());
    }
    leave();
}

void TReader::ReadSignature()
{
    need(4);
    // Without the signature nothing is read, and the data is reported as being in the wrong
    // format.
    if (std::memcmp(data_.data() + pos_, "TPF0", 4) != 0)
        throw EReadError(InvalidFormat());
    pos_ += 4;
}

void TReader::readPrefix()
{
    // Only a byte whose high four bits are all set is a prefix. Its low bits are flags; the bit
    // with value 2 means an integer follows, which is read and dropped. Any other byte is left for
    // the class name.
    if ((uint8_t(NextValue()) & 0xF0) != 0xF0)
        return;
    const int flags = byte() & 0x0F;
    if (flags & 2)
        ReadInteger();  // the child's position among inherited ones: not used here
}

std::unique_ptr<TComponent> TReader::create(QByteArrayView className)
{
    std::unique_ptr<TComponent> c;
    // A factory in the options takes precedence over the registry.
    if (options_.createComponent) {
        c = options_.createComponent(QString::fromLatin1(className));
    } else {
        // A face holds many objects of few classes: remember the last one.
        if (!lastClass_ || QByteArrayView(lastClass_->latinName) != className)
            lastClass_ = FindClass(className);
        // Only a registered class that can be created and is flagged as a component is accepted;
        // anything else ends in EClassNotFound with the class name.
        if (lastClass_ && lastClass_->create && lastClass_->isComponent)
            c.reset(static_cast<TComponent*>(lastClass_->create().release()));
    }
    if (!c)
        throw EClassNotFound(Format(ClassNotFound(), {QString::fromLatin1(className)}));
    return c;
}

std::unique_ptr<TComponent> TReader::ReadRootComponent(TComponent* instance)
{
    ReadSignature();
    readPrefix();
    const QByteArrayView className = shortStringView();
    const QByteArrayView rawName = shortStringView();

    std::unique_ptr<TComponent> owned;
    // Without an instance, a new root is created and returned; with one, the stream is read into
    // it and null is returned.
    if (!instance)
        owned = create(className);
    root_ = instance ? instance : owned.get();
    created_.clear();
    parents_.clear();
    loaded_.clear();
    fixups_.clear();
    fieldsSet_.clear();
    // Computed once, so readChildren only looks for a matching field when the root class has
    // writable references at all.
    rootFields_ = std::any_of(root_->ClassInfo().props.begin(), root_->ClassInfo().props.end(),
                              [](const TPropInfo* p) { return p->kind == TPropKind::Reference && p->writable; });
    try {
        QString name = decode(rawName.data(), rawName.size(), options_.codePage);
        // When reading into an instance whose name is already taken, "_1", "_2" and so on are
        // appended until nameInUse says no. Example: with "Form" and "Form_1" taken, the name
        // becomes "Form_2".
        if (instance && !name.isEmpty() && options_.nameInUse && options_.nameInUse(name)) {
            const QString base = name;
            for (int i = 1; options_.nameInUse(name); ++i)
                name = Format(QStringLiteral("%s_%d"), {base, i});
        }
        root_->SetName(name);
        // The root is first in loaded_, so it is the first owner told Loaded.
        loaded_.push_back(root_);
        readProperties(*root_);
        readChildren(*root_);
        // References are resolved only once the whole tree exists, so a reference may name a
        // component that appears later in the stream.
        resolveFixups();
    } catch (...) {
        // Nothing half-read survives: children go with the root we made, or
        // are taken back out of the caller's instance, whose fields get back
        // what they held before.
        if (instance) {
            // Undone in reverse order, so a field set twice gets back the value it had before the
            // read. In the other case, owned is destroyed on rethrow and takes its children with
            // it.
            for (auto it = fieldsSet_.rbegin(); it != fieldsSet_.rend(); ++it)
                it->first->setRef(*instance, it->second);
            for (auto it = created_.rbegin(); it != created_.rend(); ++it)
                instance->RemoveComponent(*it).reset();
        }
        fieldsSet_.clear();
        created_.clear();
        fixups_.clear();
        graveyard_.clear();
        throw;
    }
    // Parents are told about their children only after a successful read, in the order the
    // children were created.
    for (const auto& [child, parent] : parents_)
        if (const auto& adopt = parent->ClassInfo().adoptChild)
            adopt(*parent, *child);
    // Collection items hear first: an owner's Loaded may prune its own
    // collections (a paper drops retired purposes), which frees items, so
    // they are sorted out before anyone is told. Items that a later record
    // replaced are no longer part of the tree.
    std::vector<TCollectionItem*> items;
    std::vector<TPersistent*> owners;
    for (TPersistent* object : loaded_) {
        if (auto* item = dynamic_cast<TCollectionItem*>(object))
            items.push_back(item);
        else
            owners.push_back(object);
    }
    loaded_.clear();
    // An item whose Collection() is null was taken out by a later record or a nil, and is not told
    // anything.
    for (TCollectionItem* item : items) {
        if (item->Collection())
            item->Loaded();
    }
    for (TPersistent* object : owners)
        object->Loaded();
    // Replaced items were kept until here, so references resolved to them stayed valid through
    // fixups and the Loaded calls.
    graveyard_.clear();
    return owned;
}

void TReader::readChildren(TComponent& parent)
{
    enter();
    while (NextValue() != TValueType::Null) {
        readPrefix();
        const QByteArrayView className = shortStringView();
        const QByteArrayView rawName = shortStringView();
        // Every child, however deep, is owned by the root. The visual parent is only recorded in
        // parents_ for the later adoptChild call.
        TComponent* child = root_->InsertComponent(create(className));
        created_.push_back(child);
        parents_.emplace_back(child, &parent);
        child->SetName(decode(rawName.data(), rawName.size(), options_.codePage));
        // The root's reference named like the child (a field of a window
        // definition) points to it from now on.
        if (rootFields_ && !rawName.isEmpty())
            if (const TPropInfo* field = root_->ClassInfo().FindProp(rawName);
                field && field->kind == TPropKind::Reference && field->writable) {
                fieldsSet_.emplace_back(field, field->getRef(*root_));
                field->setRef(*root_, child);
            }
        loaded_.push_back(child);
        readProperties(*child);
        readChildren(*child);
    }
    // Consumes the Null that ends the child list.
    ++pos_;
    leave();
}

void TReader::readProperties(TPersistent& object)
{
    enter();
    // A path remembered from another object must not apply here; nested items read through
    // readProperties also clear it.
    path_ = {};
    const TClassInfo& info = object.ClassInfo();
    // The cursor starts at the first declared property, since records follow declaration order.
    size_t cursor = 0;
    while (NextValue() != TValueType::Null)
        readProperty(object, info, cursor);
    ++pos_;
    leave();
}

void TReader::readProperty(TPersistent& object, const TClassInfo& objectInfo, size_t& cursor)
{
    const int n = byte();
    need(n);
    QByteArrayView name(data_.data() + pos_, n);
    pos_ += n;

    // Declared names hold no dots, so a name found in order is never a path.
    TPersistent* target = &object;
    const TPropInfo* prop = nextInOrder(objectInfo, cursor, name);
    if (prop) {
        // A property of the object itself may replace what a path led to.
        path_ = {};
    } else {
        // A nested object's records follow each other ("Font.Charset",
        // "Font.Color", ...): the path of the previous record is tried first.
        size_t* targetCursor = &cursor;
        // The remembered path applies when the record belongs to the same object, starts with the
        // same prefix and has no further dot. Example: after "Font.Color", "Font.Style" goes
        // straight to the same Font object and continues its cursor.
        if (path_.object == &object && name.size() > path_.prefix.size() &&
            sameBytes(name.first(path_.prefix.size()), path_.prefix) && !hasDot(name.sliced(path_.prefix.size()))) {
            target = path_.target;
            targetCursor = &path_.cursor;
            name = name.sliced(path_.prefix.size());
        } else if (hasDot(name)) {
            const QByteArrayView full = name;
            // Each dotted segment must name an Object or Collection property that has a value.
            // Example: "Font.Color" steps into Font, leaving target as the font object and name as
            // "Color".
            for (qsizetype dot = name.indexOf('.'); dot >= 0; dot = name.indexOf('.')) {
                const TPropInfo* step = target->ClassInfo().FindProp(name.first(dot));
                if (!step)
                    throw EReadError(UnknownProperty());
                if (step->kind != TPropKind::Object && step->kind != TPropKind::Collection)
                    throw EReadError(InvalidPropertyPath());
                target = step->getObject(*target);
                if (!target)
                    throw EReadError(InvalidPropertyPath());
                name = name.sliced(dot + 1);
            }
            // The prefix is a view into the input bytes, including the final dot, such as "Font.".
            path_ = {&object, full.first(full.size() - name.size()), target, 0};
            targetCursor = &path_.cursor;
        } else {
            path_ = {};
        }
        // A nested target gets an in-order try with its own cursor; a full search is the fallback
        // for both cases.
        if (target != &object)
            prop = nextInOrder(target->ClassInfo(), *targetCursor, name);
        if (!prop)
            prop = (target == &object ? objectInfo : target->ClassInfo()).FindProp(name);
    }
    if (prop) {
        // A record for a read-only property is a format error, not something to skip.
        if (!prop->writable)
            throw EReadError(ReadOnlyProperty());
        readValueInto(*target, *prop);
        return;
    }
    // Defined properties are looked up on the object that the path reached.
    if (const TDefinedProp* def = target->ClassInfo().FindDefined(name)) {
        if (def->binary)
            def->load(*target, ReadBinary());
        else
            def->read(*target, *this);
        return;
    }
    throw EReadError(UnknownProperty());
}

void TReader::readValueInto(TPersistent& object, const TPropInfo& prop)
{
    switch (prop.kind) {
    case TPropKind::Integer: {
        // The identifier form written by writeProperty is mapped back through the same ident
        // table; an unknown name throws.
        if (NextValue() == TValueType::Ident) {
            ++pos_;
            const int n = byte();
            need(n);
            const QByteArrayView ident(data_.data() + pos_, n);
            pos_ += n;
            int64_t v;
            if (!prop.idents.ValueOf(ident, &v))
                throw EReadError(InvalidPropertyValue());
            prop.setOrd(object, v);
        } else {
            prop.setOrd(object, ReadInteger());
        }
        return;
    }
    case TPropKind::Int64: prop.setOrd(object, ReadInteger(true)); return;
    case TPropKind::Char: {
        // Only the short String form is accepted, and its length must be exactly 1.
        if (NextValue() != TValueType::String)
            throw EReadError(InvalidPropertyValue());
        const QByteArray s = ReadStringBytes();
        if (s.size() != 1)
            throw EReadError(InvalidPropertyValue());
        prop.setOrd(object, uchar(s[0]));
        return;
    }
    case TPropKind::Enum: {
        const int index = indexOfElement(prop, identView());
        if (index < 0)
            throw EReadError(InvalidPropertyValue());
        prop.setOrd(object, index);
        return;
    }
    case TPropKind::Set: {
        if (ReadValueType() != TValueType::Set)
            throw EReadError(InvalidPropertyValue());
        uint64_t bits = 0;
        for (;;) {
            const int n = byte();
            if (n == 0)
                break;
            need(n);
            const int index = indexOfElement(prop, QByteArrayView(data_.data() + pos_, n));
            pos_ += n;
            // Bits are held in 64 bits, so an element at index 64 or beyond cannot be stored and
            // throws.
            if (index < 0 || index >= 64)
                throw EReadError(InvalidPropertyValue());
            bits |= uint64_t(1) << index;
        }
        prop.setOrd(object, int64_t(bits));
        return;
    }
    case TPropKind::Float: prop.setFloat(object, ReadFloat()); return;
    case TPropKind::String:
        // The per-object code page is asked for once per record; 0 falls back to the options.
        prop.setString(object, ReadString(prop.codePage ? prop.codePage(object) : 0));
        return;
    case TPropKind::WideString: prop.setString(object, ReadString()); return;
    case TPropKind::Bytes: prop.setBytes(object, ReadStringBytes()); return;
    case TPropKind::Method: {
        const QByteArrayView ident = identView();
        // A nil method reads as an empty string, which writeProperty in turn leaves out.
        prop.setString(object, ident == "nil" ? QString() : decode(ident.data(), ident.size(), options_.codePage));
        return;
    }
    case TPropKind::Collection: {
        auto* collection = dynamic_cast<TCollection*>(prop.getObject(object));
        const TValueType type = ReadValueType();
        // Nil empties the collection. The items are parked in the graveyard, not freed, until the
        // read ends.
        if (type == TValueType::Nil) {
            if (collection)
                for (auto& item : collection->TakeItems())
                    graveyard_.push_back(std::move(item));
            return;
        }
        if (type != TValueType::Collection || !collection)
            throw EReadError(InvalidPropertyValue());
        readCollection(*collection);
        return;
    }
    case TPropKind::Object:
        // Nested objects are owned for life; "nil" leaves them as they are.
        if (ReadValueType() != TValueType::Nil)
            throw EReadError(InvalidPropertyValue());
        return;
    case TPropKind::Reference: {
        const TValueType type = ReadValueType();
        // Nil clears the reference at once; a name waits for resolveFixups.
        if (type == TValueType::Nil) {
            prop.setRef(object, nullptr);
            return;
        }
        if (type != TValueType::Ident)
            throw EReadError(InvalidPropertyValue());
        fixups_.push_back({&object, &prop, ReadShortString()});
        return;
    }
    }
}

void TReader::readCollection(TCollection& collection)
{
    // Reading a collection replaces all its items rather than merging them.
    enter();
    // Replaced items may still be the target of a pending reference; they
    // are freed only when the read is over.
    for (auto& item : collection.TakeItems())
        graveyard_.push_back(std::move(item));
    while (NextValue() != TValueType::Null) {
        const TValueType t = NextValue();
        if (t == TValueType::Int8 || t == TValueType::Int16 || t == TValueType::Int32)
            ReadInteger();  // an item index some writers put in front: not used
        if (ReadValueType() != TValueType::List)
            throw EReadError(InvalidPropertyValue());
        // Each new item goes into loaded_, so it is told Loaded before any owner is.
        TCollectionItem* item = collection.Add();
        loaded_.push_back(item);
        readProperties(*item);
    }
    // Consumes the Null that ends the collection.
    ++pos_;
    leave();
}

void TReader::resolveFixups()
{
    if (fixups_.empty())
        return;
    // One index of the names in reach, so that a stream full of references
    // costs linear time; the first component of a name wins, as in a search.
    auto index = [](const TComponent* owner) {
        // Components are inserted from last to first, so for names that fold to the same key the
        // first component's entry overwrites the later ones and wins. Unnamed components are not
        // indexed.
        QHash<QString, TComponent*> byName;
        if (owner)
            for (int i = owner->ComponentCount() - 1; i >= 0; --i)
                if (!owner->Component(i)->Name().isEmpty())
                    byName.insert(owner->Component(i)->Name().toCaseFolded(), owner->Component(i));
        return byName;
    };
    const QHash<QString, TComponent*> inRoot = index(root_);
    // The root's owner's components, that is, the root and its siblings, for names written without
    // the root in front.
    const QHash<QString, TComponent*> besideRoot = index(root_->Owner());
    auto key = [this](QByteArrayView name) {
        return decode(name.data(), name.size(), options_.codePage).toCaseFolded();
    };
    for (const Fixup& f : fixups_) {
        const QByteArrayView name(f.name);
        TComponent* target = nullptr;
        const qsizetype dot = name.indexOf('.');
        // "Owner" in any case stands for the root, matching what referenceName writes for it.
        if (SameNameNoCase(name, QByteArrayView("Owner"))) {
            target = root_;
        } else if (dot < 0) {
            target = inRoot.value(key(name), nullptr);
            if (!target)
                target = besideRoot.value(key(name), nullptr);
        } else {
            const QString ownerName = key(name.first(dot));
            const QString inner = key(name.sliced(dot + 1));
            // "RootName.X" is looked up among the root's components; "Other.X" goes through a
            // sibling of the root found by name, using its FindComponent.
            if (ownerName == root_->Name().toCaseFolded())
                target = inRoot.value(inner, nullptr);
            else if (TComponent* owner = besideRoot.value(ownerName, nullptr))
                target = owner->FindComponent(inner);
        }
        if (target)
            f.prop->setRef(*f.object, target);  // a component of the wrong class is left unset
    }
    fixups_.clear();
}

// ---------------------------------------------------------------------------
// Resources

QByteArray ComponentResHeader(const QString& resourceName, uint32_t dataSize)
{
    // Upper-case ASCII letters before encoding, so that the trail bytes of
    // double-byte characters are never touched; at most 63 bytes of name.
    QByteArray name;
    // Lower-case ASCII letters are raised before encoding, and each character is added whole or
    // not at all, so the 63-byte limit never splits a double-byte character. Example: "abc"
    // becomes "ABC".
    for (QChar c : resourceName) {
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
        const QByteArray bytes = encode(QString(c), CodePage::Japanese);
        if (name.size() + bytes.size() > 63)
            break;
        name += bytes;
    }
    QByteArray out;
    // Layout: the byte FF, the 16-bit value 10, the name ending in a zero byte, the 16-bit value
    // 0x1030, then the 32-bit data size, all little-endian.
    out.append(char(0xFF));
    appendLE<quint16>(out, 10);
    out.append(name);
    out.append('\0');
    appendLE<quint16>(out, 0x1030);
    appendLE<quint32>(out, quint32(dataSize));
    return out;
}

namespace {

enum class ResHeaderScan { Complete, Short, NotOne };

// Where the resource name of a header at the start of data ends (its
// terminating zero), or why there is no complete header.
ResHeaderScan scanResHeader(QByteArrayView data, qsizetype& nameEnd)
{
    // A missing FF byte or a different 16-bit value means the data is not such a header (NotOne);
    // running out of bytes before the name's zero plus 6 more bytes means Short.
    if (data.isEmpty())
        return ResHeaderScan::Short;
    if (uchar(data[0]) != 0xFF)
        return ResHeaderScan::NotOne;
    if (data.size() < 3)
        return ResHeaderScan::Short;
    if (qFromLittleEndian<quint16>(data.data() + 1) != 10)
        return ResHeaderScan::NotOne;
    nameEnd = data.indexOf('\0', 3);
    if (nameEnd < 0 || data.size() - (nameEnd + 1) < 6)
        return ResHeaderScan::Short;
    return ResHeaderScan::Complete;
}

}  // namespace

qsizetype ReadComponentResHeader(QByteArrayView data)
{
    qsizetype nameEnd = 0;
    switch (scanResHeader(data, nameEnd)) {
    case ResHeaderScan::Short: throw EReadError(ReadError());
    case ResHeaderScan::NotOne: throw EReadError(InvalidFormat());
    case ResHeaderScan::Complete: break;
    }
    // Example: for the name "ABC" the zero is at offset 6, so the data starts at 6 + 1 + 6 = 13.
    return nameEnd + 1 + 6;  // memory flags and size are not used
}

std::optional<QByteArray> ComponentResName(QByteArrayView data)
{
    qsizetype nameEnd = 0;
    if (scanResHeader(data, nameEnd) != ResHeaderScan::Complete)
        return std::nullopt;
    // The name runs from offset 3 up to its terminating zero.
    return data.sliced(3, nameEnd - 3).toByteArray();
}

bool StartsWithComponentData(QByteArrayView data)
{
    // Data is recognised either by a complete resource header or by the bare signature.
    return ComponentResName(data).has_value() || data.startsWith("TPF0");
}

QByteArray WriteComponentData(const TComponent& component, const TStreamOptions& options)
{
    QByteArray out;
    TWriter writer(out, options.codePage);
    writer.WriteRootComponent(component);
    return out;
}

QByteArray WriteComponentRes(const QString& resourceName, const TComponent& component, const TStreamOptions& options)
{
    // The header first with its size left open, then the data behind it in
    // the same buffer: a face can be large, and this spares a copy of it.
    QByteArray out = ComponentResHeader(resourceName, 0);
    const qsizetype header = out.size();
    TWriter writer(out, options.codePage);
    writer.WriteRootComponent(component);
    const qsizetype size = out.size() - header;
    if (size > INT32_MAX)
        throw EWriteError(WriteError());
    // The size field is the last 4 bytes of the header; it is patched in little-endian once the
    // data length is known.
    for (int i = 0; i < 4; ++i)
        out[header - 4 + i] = char(uint32_t(size) >> (8 * i));
    return out;
}

void WriteComponentRes(QIODevice& stream, const QString& resourceName, const TComponent& component,
                       const TStreamOptions& options)
{
    const QByteArray bytes = WriteComponentRes(resourceName, component, options);
    if (stream.write(bytes) != bytes.size())
        throw EWriteError(WriteError());
}

std::unique_ptr<TComponent> ReadComponentData(QByteArrayView data, TComponent* instance,
                                              const TStreamOptions& options, qsizetype* consumed)
{
    TReader reader(data, options);
    // Position tells how many bytes the component used, so a caller can read whatever follows it.
    std::unique_ptr<TComponent> root = reader.ReadRootComponent(instance);
    if (consumed)
        *consumed = reader.Position();
    return root;
}

std::unique_ptr<TComponent> ReadComponentRes(QByteArrayView data, TComponent* instance,
                                             const TStreamOptions& options, qsizetype* consumed)
{
    const qsizetype header = ReadComponentResHeader(data);
    qsizetype used = 0;
    // The reader sees only the bytes behind the header, so the total used is the header size plus
    // what it reports.
    std::unique_ptr<TComponent> root = ReadComponentData(data.sliced(header), instance, options, &used);
    if (consumed)
        *consumed = header + used;
    return root;
}

std::unique_ptr<TComponent> ReadComponentRes(QIODevice& stream, TComponent* instance, const TStreamOptions& options)
{
    // Everything left in the stream is read at once. A random-access device is then moved back to
    // just past the resource; a sequential one stays at its end.
    const qint64 start = stream.pos();
    const QByteArray bytes = stream.readAll();
    qsizetype used = 0;
    std::unique_ptr<TComponent> root = ReadComponentRes(bytes, instance, options, &used);
    if (!stream.isSequential())
        stream.seek(start + used);
    return root;
}
