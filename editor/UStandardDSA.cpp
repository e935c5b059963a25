/*
 * Defines the standard edit, stacking, selection, locking, undo, print, text-direction and
 * rotation commands on top of the draw-site command framework. Each constructor sets the caption,
 * the shortcut, the undo type and the group name. MakeList narrows the base list with keepOnly to
 * the objects the command can change, and ExecuteObject changes one of them. The edit commands and
 * undo also serve a focused text field, which takes priority over the site. TStandardActions
 * creates the whole set under one parent and gives each command an object name.
 */
#include "editor/UStandardDSA.h"

#include "core/Format.h"
#include "editor/UAction.h"
#include "editor/UDOClipboard.h"
#include "editor/UDrawSite.h"
#include "objects/UDODesigner.h"
#include "objects/UDOPlacement.h"
#include "objects/UDrawObject.h"

#include <QKeySequence>

#include <algorithm>

namespace {

// Removes every object for which pred is false, keeping the order of the others.
template <class Pred>
void keepOnly(std::vector<TDrawObject*>& list, Pred pred)
{
    std::erase_if(list, [&](TDrawObject* o) { return !pred(*o); });
}

}  // namespace

// ---------------------------------------------------------------- edit commands

TStandardEditDSA::TStandardEditDSA(QObject* parent)
    : TStandardDSA(parent), ClipboardFormat(QString::fromLatin1(DOClipboard::kDefaultFormat))
{
}

// Unlike the base, a focused text field is accepted too, and it takes priority over a site when
// both are present.
bool TStandardEditDSA::HandlesTarget(const TActionTarget& target) const
{
    return target.text || target.site;
}

void TStandardEditDSA::UpdateTarget(const TActionTarget& target)
{
    // With a text target the site is not consulted at all; canEditText alone decides.
    if (target.text)
        setEnabled(canEditText(*target.text));
    else
        TStandardDSA::UpdateTarget(target);
}

void TStandardEditDSA::ExecuteTarget(const TActionTarget& target)
{
    if (target.text) {
        if (canEditText(*target.text))
            editText(*target.text);
        return;
    }
    if (target.site && CanExecute(*target.site))
        run(*target.site);
}

TDSACopy::TDSACopy(QObject* parent) : TStandardEditDSA(parent)
{
    setText(QStringLiteral("コピー(&C)"));
    setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
}

void TDSACopy::ExecuteFirst(TDrawSite&)
{
    // Copies the whole list to the clipboard once, before the per-object loop; with ActionType
    // left at atNone nothing enters the undo history.
    DOClipboard::CopyToClipboard(List, ClipboardFormat);
}

TDSACut::TDSACut(QObject* parent) : TStandardEditDSA(parent)
{
    setText(QStringLiteral("切り取り(&T)"));
    setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    ActionType = TDSAUndoType::atDelete;
    ActionString = QStringLiteral("切り取り");
}

void TDSACut::ExecuteFirst(TDrawSite&)
{
    // Cut copies first and then removes the objects one by one, so the clipboard receives them
    // while they are still on the site.
    DOClipboard::CopyToClipboard(List, ClipboardFormat);
}

void TDSACut::ExecuteObject(TDrawSite& site, TDrawObject& object)
{
    object.Changed();
    // The removed object is moved into Removed, where run hands it to the delete step it has just
    // added.
    Removed = site.RemoveObject(&object);
}

TDSAClear::TDSAClear(QObject* parent) : TStandardEditDSA(parent)
{
    setText(QStringLiteral("クリア(&D)"));
    setShortcut(QKeySequence(Qt::Key_Delete));
    ActionType = TDSAUndoType::atDelete;
    ActionString = QStringLiteral("クリア");
}

void TDSAClear::ExecuteObject(TDrawSite& site, TDrawObject& object)
{
    object.Changed();
    Removed = site.RemoveObject(&object);
}

TDSAPaste::TDSAPaste(QObject* parent) : TStandardEditDSA(parent)
{
    setText(QStringLiteral("貼り付け(&P)"));
    setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    ActionType = TDSAUndoType::atAdd;
    ActionString = QStringLiteral("貼り付け");
}

TDSAPaste::~TDSAPaste() = default;

bool TDSAPaste::CanExecute(TDrawSite&)
{
    // Reads only what kinds of data the clipboard holds, without building any objects, so updating
    // the enabled state stays light.
    return DOClipboard::HasObjects(ClipboardFormat) || DOClipboard::HasPicture() || DOClipboard::HasText();
}

void TDSAPaste::MakeList(TDrawSite& site)
{
    // pasted_ owns the newly read objects and List holds only raw pointers into it; KeepInside
    // shifts them into the site's logical rectangle.
    List.clear();
    pasted_.clear();
    pasted_ = DOClipboard::PasteClipboard(ClipboardFormat);
    std::vector<TDrawObject*> objects;
    for (const auto& object : pasted_)
        objects.push_back(object.get());
    DOPlacement::KeepInside(objects, site.GetLogRect());
    List = objects;
}

void TDSAPaste::ExecuteTarget(const TActionTarget& target)
{
    if (target.text) {
        TStandardEditDSA::ExecuteTarget(target);
        return;
    }
    if (!target.site || !CanExecute(*target.site))
        return;
    TDrawSite& site = *target.site;
    // Objects are read only now; a payload that does not read raises here,
    // before anything on the site changed.
    MakeList(site);
    // Clipboard content that yields no objects (a picture or text) instead makes the designer
    // create a paste object of the named class, with no run and no undo group.
    if (List.empty()) {
        pasted_.clear();
        switch (DOClipboard::FirstOtherContent()) {
        case DOClipboard::TOtherContent::Text:
            TDODesignerList::Instance().CreateObject(&site, QStringLiteral("TLOTextPaste"));
            break;
        case DOClipboard::TOtherContent::Picture:
            TDODesignerList::Instance().CreateObject(&site, QStringLiteral("TLOImagePaste"));
            break;
        case DOClipboard::TOtherContent::None:
            break;
        }
        return;
    }
    // Both after a normal run and after an exception, pasted_ and List are emptied, so no pointer
    // to an object handed to the site or freed by the clear stays behind.
    try {
        run(site);
    } catch (...) {
        pasted_.clear();
        List.clear();
        throw;
    }
    pasted_.clear();
    List.clear();
}

void TDSAPaste::ExecuteFirst(TDrawSite& site)
{
    // Clears the selection first, so that after the paste only the pasted objects are selected.
    site.SetAllSelected(false);
}

void TDSAPaste::ExecuteObject(TDrawSite& site, TDrawObject& object)
{
    // Finds the owning pointer of this object; ownership moves to the site, and an object that is
    // not found is skipped.
    auto it = std::find_if(pasted_.begin(), pasted_.end(), [&](const auto& owned) { return owned.get() == &object; });
    if (it == pasted_.end())
        return;
    // Once the object is on this site, run's atAdd check sees its Site() and records the add step.
    site.AddObject(std::move(*it));
    object.SetSelected(true);
}

// ---------------------------------------------------------------- stacking order

TDSABringToFront::TDSABringToFront(QObject* parent) : TStandardDSA(parent)
{
    setText(QStringLiteral("前面に移動(&W)"));
    setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    ActionType = TDSAUndoType::atLayer;
    ActionString = QStringLiteral("最前面");
}

void TDSABringToFront::ExecuteObject(TDrawSite& site, TDrawObject& object)
{
    site.BringToFront(&object);
}

TDSASendToBack::TDSASendToBack(QObject* parent) : TStandardDSA(parent)
{
    setText(QStringLiteral("背面に移動(&K)"));
    setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    ActionType = TDSAUndoType::atLayer;
    ActionString = QStringLiteral("最背面");
    // Example: with A above B, A is sent back first and then B goes beneath it, so A stays above
    // B; bring to front uses the default bottom-up order for the same reason.
    FromFront = true;
}

void TDSASendToBack::ExecuteObject(TDrawSite& site, TDrawObject& object)
{
    site.SendToBack(&object);
}

// ---------------------------------------------------------------- selection and locking

TDSASelectAll::TDSASelectAll(QObject* parent) : TStandardDSA(parent)
{
    setText(QStringLiteral("すべて選択(&A)"));
    setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // Collects every object on the site, not only the selected ones, and then keeps just the
    // selectable ones.
    SelectedOnly = false;
}

void TDSASelectAll::MakeList(TDrawSite& site)
{
    TStandardDSA::MakeList(site);
    keepOnly(List, [](const TDrawObject& o) { return o.Selectable(); });
}

void TDSASelectAll::ExecuteObject(TDrawSite&, TDrawObject& object)
{
    object.SetSelected(true);
}

TDSALock::TDSALock(QObject* parent) : TStandardDSA(parent)
{
    setText(QStringLiteral("固定する(&O)"));
    ActionType = TDSAUndoType::atChange;
    ActionString = QStringLiteral("オブジェクト固定");
}

void TDSALock::MakeList(TDrawSite& site)
{
    TStandardDSA::MakeList(site);
    // Only movable objects are listed, so the command is disabled when everything selected is
    // already locked.
    keepOnly(List, [](const TDrawObject& o) { return o.Movable(); });
}

void TDSALock::ExecuteObject(TDrawSite&, TDrawObject& object)
{
    object.SetMovable(false);
}

TDSAUnlock::TDSAUnlock(QObject* parent) : TStandardDSA(parent)
{
    setText(QStringLiteral("固定しない(&U)"));
    ActionType = TDSAUndoType::atChange;
    ActionString = QStringLiteral("オブジェクト固定解除");
}

void TDSAUnlock::MakeList(TDrawSite& site)
{
    TStandardDSA::MakeList(site);
    keepOnly(List, [](const TDrawObject& o) { return !o.Movable(); });
}

void TDSAUnlock::ExecuteObject(TDrawSite&, TDrawObject& object)
{
    object.SetMovable(true);
}

// ---------------------------------------------------------------- undo and redo

TDSAUndo::TDSAUndo(QObject* parent) : TStandardDSA(parent)
{
    setText(QStringLiteral("取り消し(&U)"));
    setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
}

bool TDSAUndo::HandlesTarget(const TActionTarget& target) const
{
    return target.text || target.site;
}

void TDSAUndo::UpdateTarget(const TActionTarget& target)
{
    // The history belongs to the whole program, not to the site, so the caption names whatever
    // group is next to undo.
    const TActionList& history = TActionList::Instance();
    if (target.text) {
        setText(QStringLiteral("取り消し(&U)"));
        setEnabled(target.text->CanUndo());
    } else if (history.CanUndo()) {
        setText(Format(QStringLiteral("%sの取り消し(&U)"), {history.UndoCaption()}));
        setEnabled(true);
    } else {
        setText(QStringLiteral("取り消し(&U)"));
        setEnabled(false);
    }
}

void TDSAUndo::ExecuteTarget(const TActionTarget& target)
{
    if (target.text) {
        if (target.text->CanUndo())
            target.text->Undo();
        return;
    }
    if (!target.site || !TActionList::Instance().CanUndo())
        return;
    // The selection is cleared before the history undoes the last group.
    target.site->SetAllSelected(false);
    TActionList::Instance().Undo();
}

TDSARedo::TDSARedo(QObject* parent) : TStandardDSA(parent)
{
    setText(QStringLiteral("やり直し(&R)"));
    setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
}

bool TDSARedo::HandlesTarget(const TActionTarget& target) const
{
    return target.text || target.site;
}

void TDSARedo::UpdateTarget(const TActionTarget& target)
{
    const TActionList& history = TActionList::Instance();
    // Text fields offer no redo, so with one focused the command shows its plain caption,
    // disabled.
    if (!target.text && history.CanRedo()) {
        setText(Format(QStringLiteral("%sのやり直し(&R)"), {history.RedoCaption()}));
        setEnabled(true);
    } else {
        setText(QStringLiteral("やり直し(&R)"));
        setEnabled(false);
    }
}

void TDSARedo::ExecuteTarget(const TActionTarget& target)
{
    if (target.text || !target.site || !TActionList::Instance().CanRedo())
        return;
    target.site->SetAllSelected(false);
    TActionList::Instance().Redo();
}

// ---------------------------------------------------------------- settings of objects

TDSADoPrint::TDSADoPrint(QObject* parent) : TStandardDSA(parent)
{
    setText(QStringLiteral("印刷禁止にしない(&I)"));
    ActionType = TDSAUndoType::atChange;
    ActionString = QStringLiteral("設定変更");
}

void TDSADoPrint::MakeList(TDrawSite& site)
{
    TStandardDSA::MakeList(site);
    keepOnly(List, [](const TDrawObject& o) {
        const auto* label = dynamic_cast<const TLabelObject*>(&o);
        // Only labels that are currently marked not to print are listed, so the command is enabled
        // only when there is something to change.
        return label && label->DontPrint();
    });
}

void TDSADoPrint::ExecuteObject(TDrawSite&, TDrawObject& object)
{
    if (auto* label = dynamic_cast<TLabelObject*>(&object))
        label->SetDontPrint(false);
}

TDSADontPrint::TDSADontPrint(QObject* parent) : TStandardDSA(parent)
{
    setText(QStringLiteral("印刷禁止にする(&N)"));
    ActionType = TDSAUndoType::atChange;
    ActionString = QStringLiteral("設定変更");
}

void TDSADontPrint::MakeList(TDrawSite& site)
{
    TStandardDSA::MakeList(site);
    keepOnly(List, [](const TDrawObject& o) {
        const auto* label = dynamic_cast<const TLabelObject*>(&o);
        return label && !label->DontPrint();
    });
}

void TDSADontPrint::ExecuteObject(TDrawSite&, TDrawObject& object)
{
    if (auto* label = dynamic_cast<TLabelObject*>(&object))
        label->SetDontPrint(true);
}

TDSAEditProperty::TDSAEditProperty(QObject* parent) : TStandardDSA(parent)
{
    setText(QStringLiteral("プロパティ(&O)"));
    ActionType = TDSAUndoType::atChange;
    ActionString = QStringLiteral("設定変更");
    // With MultiSelect off, CanExecute needs exactly one object after filtering: a selected label
    // together with a selected non-label still enables it.
    MultiSelect = false;
}

void TDSAEditProperty::MakeList(TDrawSite& site)
{
    TStandardDSA::MakeList(site);
    keepOnly(List, [](const TDrawObject& o) { return dynamic_cast<const TLabelObject*>(&o) != nullptr; });
}

void TDSAEditProperty::ExecuteObject(TDrawSite&, TDrawObject& object)
{
    TDODesignerList::Instance().EditObject(object);
}

TDSAVertText::TDSAVertText(QObject* parent) : TStandardDSA(parent)
{
    setText(QStringLiteral("縦書き(&V)"));
    ActionType = TDSAUndoType::atChange;
    ActionString = QStringLiteral("設定変更");
}

void TDSAVertText::MakeList(TDrawSite& site)
{
    TStandardDSA::MakeList(site);
    keepOnly(List, [](const TDrawObject& o) {
        // Only objects that support vertical text and are currently horizontal are listed.
        const auto* vertical = Supports<IDOVertical>(&o);
        return vertical && !vertical->GetVertical();
    });
}

void TDSAVertText::ExecuteObject(TDrawSite&, TDrawObject& object)
{
    if (auto* vertical = Supports<IDOVertical>(&object))
        vertical->SetVertical(true);
}

TDSAHorzText::TDSAHorzText(QObject* parent) : TStandardDSA(parent)
{
    setText(QStringLiteral("横書き(&H)"));
    ActionType = TDSAUndoType::atChange;
    ActionString = QStringLiteral("設定変更");
}

void TDSAHorzText::MakeList(TDrawSite& site)
{
    TStandardDSA::MakeList(site);
    keepOnly(List, [](const TDrawObject& o) {
        const auto* vertical = Supports<IDOVertical>(&o);
        return vertical && vertical->GetVertical();
    });
}

void TDSAHorzText::ExecuteObject(TDrawSite&, TDrawObject& object)
{
    if (auto* vertical = Supports<IDOVertical>(&object))
        vertical->SetVertical(false);
}

TDSAOffsetAngle::TDSAOffsetAngle(int offsetAngle, QObject* parent) : TStandardDSA(parent), OffsetAngle(offsetAngle)
{
    ActionType = TDSAUndoType::atChange;
    ActionString = QStringLiteral("設定変更");
}

void TDSAOffsetAngle::MakeList(TDrawSite& site)
{
    TStandardDSA::MakeList(site);
    keepOnly(List, [](const TDrawObject& o) { return Supports<IDORotate>(&o) != nullptr; });
}

void TDSAOffsetAngle::ExecuteObject(TDrawSite&, TDrawObject& object)
{
    // Example: a stored 300 plus an offset of 90 is 390, and 390 % 360 leaves 30.
    if (auto* rotate = Supports<IDORotate>(&object)) {
        // Stored angles may be any 32-bit value: the sum is taken wide and
        // brought back within one turn.
        rotate->SetAngle(int((int64_t(rotate->GetAngle()) + OffsetAngle) % 360));
    }
}

// ---------------------------------------------------------------- the set

TStandardActions::TStandardActions(QObject* parent)
    : actCopy(new TDSACopy(parent)),
      actCut(new TDSACut(parent)),
      actClear(new TDSAClear(parent)),
      actPaste(new TDSAPaste(parent)),
      actBringToFront(new TDSABringToFront(parent)),
      actSendToBack(new TDSASendToBack(parent)),
      actSelectAll(new TDSASelectAll(parent)),
      actLock(new TDSALock(parent)),
      actUnlock(new TDSAUnlock(parent)),
      actUndo(new TDSAUndo(parent)),
      actRedo(new TDSARedo(parent)),
      actDoPrint(new TDSADoPrint(parent)),
      actDontPrint(new TDSADontPrint(parent)),
      actEditProperty(new TDSAEditProperty(parent)),
      actVertText(new TDSAVertText(parent)),
      actHorzText(new TDSAHorzText(parent)),
      actRotate90(new TDSAOffsetAngle(90, parent)),
      actRotate180(new TDSAOffsetAngle(180, parent)),
      actRotate270(new TDSAOffsetAngle(270, parent)),
      actSplitText(new TDrawSiteAction(parent))
{
    actRotate90->setText(QStringLiteral("右に90ﾟ(&I)"));
    actRotate180->setText(QStringLiteral("180ﾟ(&O)"));
    actRotate270->setText(QStringLiteral("左に90ﾟ(&E)"));
    actSplitText->setText(QStringLiteral("文字列の分割"));
    actSplitText->ActionString = QStringLiteral("文字列の分割");
    actSplitText->TargetClassName = QStringLiteral("TLOText");
    // The names pair with All() by index, so the two lists must keep the same order and length.
    const char* names[] = {"actCopy",     "actCut",       "actClear",        "actPaste",     "actBringToFront",
                           "actSendToBack", "actSelectAll", "actLock",        "actUnlock",    "actUndo",
                           "actRedo",     "actDoPrint",   "actDontPrint",    "actEditProperty", "actVertText",
                           "actHorzText", "actRotate90",  "actRotate180",    "actRotate270", "actSplitText"};
    // Every command has the given parent, so Qt frees them together with it; actSplitText has no
    // events set here, so it does nothing when fired until a handler is assigned.
    const std::vector<TDrawSiteActionBase*> all = All();
    for (size_t i = 0; i < all.size(); ++i)
        all[i]->setObjectName(QLatin1String(names[i]));
}

std::vector<TDrawSiteActionBase*> TStandardActions::All() const
{
    return {actCopy,      actCut,       actClear,        actPaste,    actBringToFront, actSendToBack, actSelectAll,
            actLock,      actUnlock,    actUndo,         actRedo,     actDoPrint,      actDontPrint,  actEditProperty,
            actVertText,  actHorzText,  actRotate90,     actRotate180, actRotate270,   actSplitText};
}
