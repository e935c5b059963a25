#include "objects/UDOReader.h"

#include "core/ComponentStream.h"
#include "core/Format.h"
#include "objects/UDODesigner.h"
#include "objects/UDrawObject.h"

#include <QtEndian>

namespace DOReader {
namespace {

// Children: a registered class, constructed through the designers.
std::unique_ptr<TComponent> createChild(const QString& className)
{
    const TClassInfo* info = FindClass(className.toLatin1());
    if (!info)
        return nullptr;
    if (auto created = TDODesignerList::Instance().CreateByClassName(info->name))
        return created;
    if (!info->create)
        return nullptr;
    std::unique_ptr<TPersistent> object = info->create();
    if (auto* component = dynamic_cast<TComponent*>(object.get())) {
        object.release();
        return std::unique_ptr<TComponent>(component);
    }
    return nullptr;
}

// The root: first through the designers by its stored name, else the
// registered class of that name.
std::unique_ptr<TComponent> createRoot(const QString& className)
{
    EnsureCreatorRegistered();
    if (auto created = TDODesignerList::Instance().CreateByClassName(className))
        return created;
    if (auto created = createChild(className))
        return created;
    throw EClassNotFound(Format(StreamMessages::ClassNotFound(), {className}));
}

}  // namespace

QString RootClassName(QByteArrayView data)
{
    auto fail = [] { throw EReadError(StreamMessages::InvalidFormat()); };
    if (data.size() < 5 || data.first(4) != QByteArrayView("TPF0"))
        fail();
    qsizetype pos = 4;
    const uint8_t prefix = uint8_t(data[pos]);
    if ((prefix & 0xF0) == 0xF0) {
        ++pos;
        if (prefix & 0x02) {  // the child position follows
            if (pos >= data.size())
                fail();
            const uint8_t type = uint8_t(data[pos++]);
            const qsizetype width = type == 2 ? 1 : type == 3 ? 2 : type == 4 ? 4 : -1;
            if (width < 0)
                fail();
            pos += width;
        }
    }
    if (pos >= data.size())
        fail();
    const qsizetype length = uint8_t(data[pos++]);
    if (length > data.size() - pos)
        fail();
    return QString::fromLatin1(data.sliced(pos, length));
}

std::unique_ptr<TComponent> ReadObject(QByteArrayView data, TComponent* root, qsizetype* consumed)
{
    EnsureCreatorRegistered();
    TStreamOptions options;
    options.createComponent = createChild;
    if (root)
        return ReadComponentData(data, root, options, consumed);
    std::unique_ptr<TComponent> created = createRoot(RootClassName(data));
    ReadComponentData(data, created.get(), options, consumed);
    return created;
}

std::unique_ptr<TComponent> ReadObjectRes(QByteArrayView data, TComponent* root, qsizetype* consumed)
{
    const qsizetype header = ReadComponentResHeader(data);
    qsizetype used = 0;
    auto result = ReadObject(data.sliced(header), root, &used);
    if (consumed)
        *consumed = header + used;
    return result;
}

}  // namespace DOReader

QByteArray TDOList::Save() const
{
    QByteArray out(4, Qt::Uninitialized);
    qToLittleEndian<qint32>(qint32(Items.size()), out.data());
    for (const auto& item : Items)
        out.append(WriteComponentData(*item));
    return out;
}

void TDOList::Load(QByteArrayView data)
{
    Items.clear();
    if (data.size() < 4)
        throw EReadError(StreamMessages::ReadError());
    const qint32 count = qFromLittleEndian<qint32>(data.data());
    // The smallest component stream: signature, class name, name and the two
    // list ends.
    constexpr qsizetype kSmallestComponent = 8;
    if (count < 0 || count > (data.size() - 4) / kSmallestComponent)
        throw EReadError(StreamMessages::ReadError());
    qsizetype pos = 4;
    try {
        for (qint32 i = 0; i < count; ++i) {
            qsizetype used = 0;
            std::unique_ptr<TComponent> component = DOReader::ReadObject(data.sliced(pos), nullptr, &used);
            pos += used;
            if (auto* object = dynamic_cast<TDrawObject*>(component.get())) {
                component.release();
                Items.emplace_back(object);
            }
        }
    } catch (...) {
        Items.clear();
        throw;
    }
}
