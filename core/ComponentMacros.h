#pragma once

#include "core/Persistent.h"

#include <QString>

#include <functional>

// Expands "$(...)" macros in the stored text properties of a component and of
// every component it owns, recursively: string properties, the properties of
// nested objects and the whole text of string lists. A macro error while
// expanding one property leaves that property as it was; other errors pass.
// Windows run this on themselves when they are created, so captions, hints
// and filters in window definitions may use macros.
void ExpandComponentMacros(TComponent& component);

// The same with another expansion (ExpandMacros is the program's).
void ExpandComponentMacros(TComponent& component, const std::function<QString(const QString&)>& expand);
