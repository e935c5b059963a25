/*
 * Writes and reads a face's objects as one named component stream under a TLDObjects root. Write
 * wraps the caller's list in a temporary root, and the root's child enumerator emits the objects.
 * Read decompresses when needed and lets the reader build the root, whose AdoptChild hook records
 * each child it receives. TakeObjects then detaches the draw objects from their owners and hands
 * them to the caller.
 */
#include "objects/ULDObjects.h"

#include "core/ComponentStream.h"
#include "core/Format.h"
#include "graphics/UZLIB.h"
#include "objects/UDOReader.h"
#include "objects/UDrawObject.h"

VELMORA_PROPERTIES(TLDObjects, TComponent)
{
    d.Children([](const TLDObjects& root, const TChildProc& proc) {
        // Children are written from last to first and blank backgrounds are left out, so reading
        // back yields the list reversed.
        for (auto it = root.List.rbegin(); it != root.List.rend(); ++it) {
            if (!(*it)->IsBlankBackground())
                proc(*it);
        }
    });
    d.AdoptChild([](TLDObjects& root, TComponent& child) { root.read_.push_back(&child); });
}

std::vector<std::unique_ptr<TDrawObject>> TLDObjects::TakeObjects()
{
    std::vector<std::unique_ptr<TDrawObject>> objects;
    for (TComponent* child : read_) {
        TComponent* owner = child->Owner();
        // Each recorded child is removed from its owner. A child without an owner is skipped, and
        // a removed child that is not a TDrawObject is destroyed when taken goes out of scope.
        std::unique_ptr<TComponent> taken = owner ? owner->RemoveComponent(child) : nullptr;
        if (auto* object = dynamic_cast<TDrawObject*>(taken.get())) {
            // Ownership is released from the component pointer before the draw-object pointer
            // takes it, so exactly one owner holds the object.
            taken.release();
            objects.emplace_back(object);
        }
    }
    read_.clear();
    return objects;
}

namespace FaceStream {

QByteArray Write(const std::vector<TDrawObject*>& objects)
{
    // A lone blank background would be skipped by the child enumerator anyway, so empty bytes are
    // returned instead of a root with no children.
    if (objects.empty() || (objects.size() == 1 && objects.front()->IsBlankBackground()))
        return {};
    TLDObjects root;
    root.List = objects;
    return WriteComponentRes(QStringLiteral("LABELDATA"), root);
}

std::vector<std::unique_ptr<TDrawObject>> Read(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    // TLDObjects is registered before parsing so the reader knows the root's class.
    RegisterClass(TLDObjects::StaticClass());
    const QByteArray stream = UZLIB::IsCompressed(bytes) ? UZLIB::DecompressBytes(bytes) : bytes;
    const std::unique_ptr<TComponent> root = DOReader::ReadObjectRes(stream);
    auto* objects = dynamic_cast<TLDObjects*>(root.get());
    if (!objects)
        throw EInvalidCast();
    // The root is destroyed on return, after its draw objects have been moved out.
    return objects->TakeObjects();
}

}  // namespace FaceStream
