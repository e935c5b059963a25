/*
 * Rewrites every stored text value that contains "$(" in a component tree. expandComponent handles
 * a component and then, recursively, each component it owns. expandObject goes through the class's
 * property list: it rewrites string properties, descends into nested objects and collections, and
 * expands a string list's whole text. One set of visited objects is shared across the whole walk,
 * so an object reachable by two routes is expanded once and cycles end. Each rewrite goes through
 * tryExpand, so a macro error leaves only that one value unchanged.
 */
#include "core/ComponentMacros.h"

#include "core/Mcrstr.h"
#include "core/PersistentTypes.h"
#include "core/UAppFrame.h"

#include <QSet>

namespace {

using Expand = std::function<QString(const QString&)>;

const QString kMacroStart = QStringLiteral("$(");

// Runs the expansion; a macro error keeps the old value.
template <class Apply>
void tryExpand(const QString& value, const Expand& expand, Apply apply)
{
    // Text without "$(" never reaches the expansion, so plain values are not rewritten.
    if (!value.contains(kMacroStart))
        return;
    QString expanded;
    try {
        expanded = expand(value);
    } catch (const EMacroString&) {
        return;
    }
    apply(expanded);
}

void expandObject(TPersistent& object, const Expand& expand, QSet<const TPersistent*>& seen)
{
    // Without this guard, a nested object reachable from two properties would be expanded twice,
    // and a cycle would recurse forever.
    if (seen.contains(&object))
        return;
    seen.insert(&object);
    for (const TPropInfo* prop : object.ClassInfo().props) {
        // Read-only properties cannot be set back, and unstored ones are not part of the saved
        // definition.
        if (!prop->writable || !prop->IsStored(object))
            continue;
        switch (prop->kind) {
        case TPropKind::String:
        case TPropKind::WideString:
            tryExpand(prop->getString(object), expand,
                      [&](const QString& v) { prop->setString(object, v); });
            break;
        case TPropKind::Object:
        case TPropKind::Collection:
            if (TPersistent* nested = prop->getObject(object)) {
                expandObject(*nested, expand, seen);
                // The object's own properties come first; then all lines of a string list are
                // expanded together as one text.
                if (auto* list = dynamic_cast<TStringList*>(nested))
                    tryExpand(list->Text(), expand, [&](const QString& v) { list->SetText(v); });
            }
            break;
        default:
            // References lead to components that are expanded where they are
            // owned (or belong to someone else); other kinds hold no text.
            break;
        }
    }
}

void expandComponent(TComponent& component, const Expand& expand, QSet<const TPersistent*>& seen)
{
    expandObject(component, expand, seen);
    // Owned components come after their owner and share the same visited set.
    for (int i = 0; i < component.ComponentCount(); ++i)
        expandComponent(*component.Component(i), expand, seen);
}

}  // namespace

void ExpandComponentMacros(TComponent& component, const Expand& expand)
{
    QSet<const TPersistent*> seen;
    expandComponent(component, expand, seen);
}

void ExpandComponentMacros(TComponent& component)
{
    ExpandComponentMacros(component, [](const QString& text) { return ExpandMacros(text); });
}
