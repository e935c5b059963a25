/*
 * Walks a compound-file storage tree depth first: each element is passed to the visitor with its
 * backslash-joined path and its parent before the walk descends into it, so a storage is always
 * visited before its contents.
 */
#include "core/cfb/StorageWalk.h"

namespace cfb {

void ForEachElement(const Storage& storage, const ElementVisitor& visit, const QString& prefix)
{
    for (const ElementStat& element : storage.children()) {
        const QString path = prefix.isEmpty() ? element.name : prefix + u'\\' + element.name;
        visit(path, element, storage);
        if (element.type == ElementType::Storage)
            ForEachElement(storage.openStorage(element.name, false), visit, path);
    }
}

}  // namespace cfb
