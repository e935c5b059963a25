/*
 * Keeps the history as numbered string values of one settings key and re-reads the key on every
 * access. Add and Remove load the current list through Items, edit it and pass it to write, which
 * rewrites the slots and then calls OnChange. The key path is expanded each time; an empty
 * expansion makes Items return nothing and write skip the key, though OnChange still runs.
 */
#include "core/UHistoryList.h"

#include "core/Registry.h"
#include "core/UAppFrame.h"

namespace {

// Values "1" .. "n" in list order; anything else in the key is left alone.
QString valueName(int index)
{
    return QString::number(index + 1);
}

}  // namespace

THistoryList::THistoryList(QString keyPath, int limit, Qt::CaseSensitivity sensitivity)
    : keyPath_(std::move(keyPath)), limit_(std::max(1, limit)), sensitivity_(sensitivity)
{
}

QStringList THistoryList::Items() const
{
    QStringList items;
    const QString path = ExpandMacros(keyPath_);
    if (path.isEmpty())
        return items;
    TRegistryKey key(path);
    for (int i = 0; i < limit_; ++i) {
        const QString value = key.ReadString(valueName(i));
        // The first empty or missing slot ends the list, so any values stored after a gap are not
        // read.
        if (value.isEmpty())
            break;
        // Entries equal under the list's case rule are dropped after the first, so a hand-edited
        // key with duplicates reads as one entry.
        if (!items.contains(value, sensitivity_))
            items.append(value);
    }
    return items;
}

void THistoryList::Add(const QString& name)
{
    if (name.isEmpty())
        return;
    QStringList items = Items();
    // Example with limit 3 and items a, b, c: Add("b") gives b, a, c; Add("d") gives d, a, b, c
    // and then drops c.
    items.removeIf([&](const QString& item) { return item.compare(name, sensitivity_) == 0; });
    items.prepend(name);
    while (items.size() > limit_)
        items.removeLast();
    write(items);
}

void THistoryList::Remove(const QString& name)
{
    QStringList items = Items();
    // When nothing matched, nothing is written and OnChange is not called.
    if (items.removeIf([&](const QString& item) { return item.compare(name, sensitivity_) == 0; }) == 0)
        return;
    write(items);
}

void THistoryList::Clear()
{
    write({});
}

void THistoryList::write(const QStringList& items)
{
    const QString path = ExpandMacros(keyPath_);
    if (!path.isEmpty()) {
        TRegistryKey key(path);
        // Slots past the new list are deleted up to the limit, so a shorter list leaves no old
        // tail behind.
        for (int i = 0; i < limit_; ++i) {
            if (i < items.size())
                key.WriteString(valueName(i), items[i]);
            else if (key.ValueExists(valueName(i)))
                key.DeleteValue(valueName(i));
        }
        key.Commit();
    }
    if (OnChange)
        OnChange();
}
