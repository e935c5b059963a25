#pragma once

#include "core/cfb/CompoundFile.h"

#include <QString>

#include <functional>

namespace cfb {

// Visits every element below a storage, depth first in directory order. The
// path names the element from the starting storage, with "\" between names
// ("Sheets\$00000001\Info"); `parent` is the storage that holds it.
using ElementVisitor =
    std::function<void(const QString& path, const ElementStat& element, const Storage& parent)>;
void ForEachElement(const Storage& storage, const ElementVisitor& visit, const QString& prefix = {});

}  // namespace cfb
