/*
 * Keeps the program's list of object designers and the creator that builds every label object
 * kind. TDODesignerList owns its designers and asks them from the newest to the oldest, stopping
 * at the first that answers. TLOCreator turns a stored class name into a registered class, mapping
 * older names to today's classes. For an editor command it builds the object, applies shared
 * defaults and any preparation set for the kind, and hands it to the site. Depending on the kind
 * it then opens the property dialog, starts a drag ghost, or fits, centres, records and selects
 * it.
 */
#include "objects/UDODesigner.h"

#include "objects/UDOPlacement.h"
#include "objects/UDrawObject.h"

#include <QHash>
#include <QStringList>

// Every base operation answers false or nullptr, so a designer overrides only what it knows and
// the list moves on to the next designer.
bool TDODesigner::CreateObject(IDrawSiteHost*, const QString&)
{
    return false;
}

std::unique_ptr<TComponent> TDODesigner::CreateByClassName(const QString&)
{
    return nullptr;
}

bool TDODesigner::EditObject(TDrawObject&, bool&)
{
    return false;
}

bool TDODesigner::CreatePivots(TDrawObject&)
{
    return false;
}

bool TDODesigner::BeginGhost(TDrawObject&, int)
{
    return false;
}

// A function-local static: one list, built on the first call and kept until the program ends.
TDODesignerList& TDODesignerList::Instance()
{
    static TDODesignerList list;
    return list;
}

// The list takes ownership; the returned pointer stays valid until Unregister and serves as its
// key.
TDODesigner* TDODesignerList::Register(std::unique_ptr<TDODesigner> designer)
{
    designers_.push_back(std::move(designer));
    return designers_.back().get();
}

void TDODesignerList::Unregister(TDODesigner* designer)
{
    // Destroys the matching designer; a pointer that is not in the list changes nothing.
    std::erase_if(designers_, [designer](const auto& d) { return d.get() == designer; });
}

bool TDODesignerList::CreateObject(IDrawSiteHost* site, const QString& kind)
{
    // Newest first, so a later designer can take over a kind an earlier one also knows.
    for (auto it = designers_.rbegin(); it != designers_.rend(); ++it) {
        if ((*it)->CreateObject(site, kind))
            return true;
    }
    return false;
}

std::unique_ptr<TComponent> TDODesignerList::CreateByClassName(const QString& className)
{
    for (auto it = designers_.rbegin(); it != designers_.rend(); ++it) {
        if (auto created = (*it)->CreateByClassName(className))
            return created;
    }
    return nullptr;
}

bool TDODesignerList::EditObject(TDrawObject& object)
{
    // Starts as true, so when no designer handles the object the result is false, as for a
    // cancelled dialog.
    bool cancelled = true;
    for (auto it = designers_.rbegin(); it != designers_.rend(); ++it) {
        if ((*it)->EditObject(object, cancelled)) {
            // Once a designer has handled the object, the site hears of a selection change,
            // whether or not the user cancelled.
            if (object.Site())
                object.Site()->SelectionChanged(object);
            break;
        }
    }
    return !cancelled;
}

bool TDODesignerList::CreatePivots(TDrawObject& object)
{
    for (auto it = designers_.rbegin(); it != designers_.rend(); ++it) {
        if ((*it)->CreatePivots(object))
            return true;
    }
    return false;
}

bool TDODesignerList::BeginGhost(TDrawObject& object, int handle)
{
    for (auto it = designers_.rbegin(); it != designers_.rend(); ++it) {
        if ((*it)->BeginGhost(object, handle))
            return true;
    }
    return false;
}

// For example, "TLOTwain" yields "TLOWizardImage" and "TLOShadeText" yields "TLOText".
QString TLOCreator::MappedClassName(const QString& className)
{
    static const QHash<QString, QString> mapping = {
        {QStringLiteral("TLOImage"), QStringLiteral("TLOWizardImage")},
        {QStringLiteral("TLOImagePaste"), QStringLiteral("TLOWizardImage")},
        {QStringLiteral("TLOBitmapPaste"), QStringLiteral("TLOWizardImage")},
        {QStringLiteral("TLOMetafilePaste"), QStringLiteral("TLOWizardImage")},
        {QStringLiteral("TLOOnePoint"), QStringLiteral("TLOWizardImage")},
        {QStringLiteral("TLOTwain"), QStringLiteral("TLOWizardImage")},
        // The final text class shares its stored name with the first one; the
        // registry resolves "TLOText" to the final class.
        {QStringLiteral("TLOTextPaste"), QStringLiteral("TLOText")},
        {QStringLiteral("TLOShadeText"), QStringLiteral("TLOText")},
        {QStringLiteral("TLOWizardText"), QStringLiteral("TLOText")},
        {QStringLiteral("TLOOLEPaste"), QStringLiteral("TLOOLE")},
    };
    // Names not in the table come back unchanged, e.g. "TLOBackImage".
    return mapping.value(className, className);
}

std::unique_ptr<TComponent> TLOCreator::CreateByClassName(const QString& className)
{
    // The mapped name is looked up as Latin-1; an unknown class or one without a factory gives
    // nullptr.
    const TClassInfo* info = FindClass(MappedClassName(className).toLatin1());
    if (!info || !info->create)
        return nullptr;
    std::unique_ptr<TPersistent> created = info->create();
    // If the product is not a TComponent, `created` still owns it and destroys it on return.
    // Ownership is released only after the cast succeeds, so it is never held twice.
    auto* component = dynamic_cast<TComponent*>(created.get());
    if (!component)
        return nullptr;
    created.release();
    std::unique_ptr<TComponent> result(component);

    // A plain background image is built as the newer kind first and then
    // takes over its properties, so it starts from the newer defaults.
    if (className == QLatin1String("TLOBackImage")) {
        // If the newer class is missing or the result is not a draw object, the object stays as
        // constructed. The temporary `first` is destroyed at the end of the block.
        const TClassInfo* newer = FindClass("TLOBackImage2004");
        auto* target = dynamic_cast<TDrawObject*>(result.get());
        if (newer && newer->create && target) {
            std::unique_ptr<TPersistent> first = newer->create();
            if (auto* source = dynamic_cast<TDrawObject*>(first.get()))
                target->Assign(*source);
        }
    }
    return result;
}

namespace {

// Table from kind to preparation, created on first call; SetPreparation writes it and CreateObject
// reads it.
QHash<QString, TLOCreator::TPreparation>& preparations()
{
    static QHash<QString, TLOCreator::TPreparation> table;
    return table;
}

// Stored cursor numbers the creator sets.
constexpr int kHandPointCursor = -21;
constexpr int kCrossCursor = -3;

}  // namespace

void TLOCreator::SetPreparation(const QString& kind, TPreparation preparation)
{
    // A second preparation for the same kind replaces the first.
    preparations().insert(kind, std::move(preparation));
}

bool TLOCreator::EditedFirst(const QString& kind)
{
    static const QStringList edited = {
        QStringLiteral("TLOJANCode"),  QStringLiteral("TLODecoLine"),      QStringLiteral("TLODecoString"),
        QStringLiteral("TLOAlphaMask"), QStringLiteral("TLOImage"),        QStringLiteral("TLOOnePoint"),
        QStringLiteral("TLOTwain"),     QStringLiteral("TLOText"),         QStringLiteral("TLODate"),
        QStringLiteral("TLOField"),     QStringLiteral("TLOArrangedImage"), QStringLiteral("TLOBackImage"),
        QStringLiteral("TLOQRStd"),
    };
    // Exact, case-sensitive match on the kind name.
    return edited.contains(kind);
}

bool TLOCreator::PlacedByDragging(const QString& kind)
{
    static const QStringList placedWhereSeen = {
        QStringLiteral("TLOJANCode"),     QStringLiteral("TLODecoLine"),      QStringLiteral("TLODecoString"),
        QStringLiteral("TLOAlphaMask"),   QStringLiteral("TLOImage"),         QStringLiteral("TLOImagePaste"),
        QStringLiteral("TLOBitmapPaste"), QStringLiteral("TLOMetafilePaste"), QStringLiteral("TLOOnePoint"),
        QStringLiteral("TLOTwain"),       QStringLiteral("TLOText"),          QStringLiteral("TLOTextPaste"),
        QStringLiteral("TLODate"),        QStringLiteral("TLOOLEPaste"),      QStringLiteral("TLOArrangedImage"),
        QStringLiteral("TLOBackImage"),   QStringLiteral("TLOQRStd"),
    };
    // Fields are edited and then dragged; lines, curves and shapes are only
    // dragged; everything else is placed where the user looks.
    return kind == QLatin1String("TLOField") || !placedWhereSeen.contains(kind);
}

bool TLOCreator::CreateObject(IDrawSiteHost* site, const QString& kind)
{
    // Without a site nothing is created and the answer is false.
    if (!site)
        return false;
    std::unique_ptr<TComponent> created;
    // Construction goes through the whole designer list, not just this creator, so a newer
    // designer may supply the object. An Exception thrown while constructing gives false.
    try {
        created = TDODesignerList::Instance().CreateByClassName(kind);
    } catch (const Exception&) {
        return false;
    }
    auto* object = dynamic_cast<TDrawObject*>(created.get());
    // A component that is not a draw object is destroyed by `created` here.
    if (!object)
        return false;
    created.release();
    std::unique_ptr<TDrawObject> owned(object);

    // What every kind shares; the rest is the kind's own preparation.
    const QSize page = site->LogicalSize();
    // Text-like kinds size themselves to their contents.
    if (kind == QLatin1String("TLOText") || kind == QLatin1String("TLOTextPaste") || kind == QLatin1String("TLODate")) {
        if (auto* autoSize = Supports<IDOAutoSize>(object))
            autoSize->SetAutoSize(true);
    } else if (kind == QLatin1String("TLOArrangedImage") || kind == QLatin1String("TLOBackImage")) {
        // Arranged and background images start covering the whole page, from (0,0) to the site's
        // logical size.
        if (auto* position = Supports<IDOPosition>(object)) {
            position->SetLeft(0);
            position->SetTop(0);
            position->SetWidth(page.width());
            position->SetHeight(page.height());
        }
        if (kind == QLatin1String("TLOBackImage")) {
            // SetSelectable(false) also drops any selection. Because the object is then not
            // selectable, the fitting and selecting steps below skip it and it keeps the full
            // page.
            object->SetEnabled(false);
            object->SetSelectable(false);
        }
    }
    // value() gives an empty function for a kind with no preparation; that tests false and is
    // skipped. A preparation runs after the shared defaults, so it can override them.
    if (const TPreparation& prepare = preparations().value(kind))
        prepare(*object, *site);

    // The site now owns the object; `object` stays a non-owning pointer used below.
    site->AddObject(std::move(owned));
    site->ClearGhosts();
    if (site->ObjectCreated(*object))
        object->SetSelected(false);
    site->SetSiteCursor(0);

    // Only kinds in the edited list open the dialog. If it is cancelled or no designer handles it,
    // the site removes the object and the command fails.
    if (EditedFirst(kind) && !TDODesignerList::Instance().EditObject(*object)) {
        site->RemoveObject(object);  // freed here
        return false;
    }
    object->SetCursor(kHandPointCursor);

    // Dragged kinds stay hidden with a cross cursor while the ghost follows the mouse. They are
    // not fitted, recorded or selected here, and the answer is true.
    if (PlacedByDragging(kind)) {
        object->SetVisible(false);
        site->SetSiteCursor(kCrossCursor);
        object->BeginGhost(-2);
        return true;
    }
    if (object->Selectable())
        DOPlacement::FitAndCentre(*object, page, site->VisibleCentre());
    // The addition is recorded under the label "追加" before the selection changes.
    site->RecordAdd(*object, QStringLiteral("追加"));
    if (object->Selectable()) {
        site->SetAllSelected(false);
        object->SetSelected(true);
    }
    return true;
}

void EnsureCreatorRegistered()
{
    // The static initialiser runs Register once per process; later calls do nothing.
    static TDODesigner* creator = TDODesignerList::Instance().Register(std::make_unique<TLOCreator>());
    (void)creator;
}
