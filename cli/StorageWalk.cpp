/*
 * Walks a compound-file storage depth first. It visits each element before descending into it, and
 * hands the visitor a backslash-joined path plus the storage that holds the element.
 */
#include "cli/StorageWalk.h"

void ForEachElement(const cfb::Storage& storage, const ElementVisitor& visit, const QString& prefix)
{
    for (const cfb::ElementStat& element : storage.children()) {
        const QString path = prefix.isEmpty() ? element.name : prefix + u'\\' + element.name;
        visit(path, element, storage);
        if (element.type == cfb::ElementType::Storage)
            ForEachElement(storage.openStorage(element.name, false), visit, path);
    }
}
