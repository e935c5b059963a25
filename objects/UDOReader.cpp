#include "objects/UDOReader.h"

#include "core/ComponentStream.h"
#include "objects/UDODesigner.h"
#include "objects/UDrawObject.h"

#include <QtEndian>

namespace DOReader {
namespace {

// Every component, the root as well as its children: first through the
// designers by its stored name (older kinds become today's classes), else
// the registered class of that name, through the designers again when the
// registry knows it by another name.
std::unique_ptr<TComponent> createComponent(const QString& className)
{
    TDODesignerList& designers = TDODesignerList::Instance();
    if (auto created = designers.CreateByClassName(className))
        return created;
    const TClassInfo* info = FindClass(className.toLatin1());
    if (!info)
        return nullptr;
    if (auto created = designers.CreateByClassName(info->name))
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

TStreamOptions readOptions()
{
    EnsureCreatorRegistered();
    TStreamOptions options;
    options.createComponent = createComponent;
    return options;
}

}  // namespace

std::unique_ptr<TComponent> ReadObject(QByteArrayView data, TComponent* root, qsizetype* consumed)
{
    return ReadComponentData(data, root, readOptions(), consumed);
}

std::unique_ptr<TComponent> ReadObjectRes(QByteArrayView data, TComponent* root, qsizetype* consumed)
{
    return ReadComponentRes(data, root, readOptions(), consumed);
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
