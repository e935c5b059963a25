#pragma once

#include "editor/UDrawSiteAction.h"

#include <memory>
#include <vector>

// The standard commands of the draw site: clipboard, stacking order,
// selection, locking, print switch, properties, writing direction, turning,
// undo and redo. The editing windows hold one of each (StandardActions).

class TStandardDSA : public TDrawSiteActionBase {
    Q_OBJECT
public:
    using TDrawSiteActionBase::TDrawSiteActionBase;
};

// A command that also serves a focused text field, and puts objects on the
// clipboard under a registered format name.
class TStandardEditDSA : public TStandardDSA {
    Q_OBJECT
public:
    explicit TStandardEditDSA(QObject* parent = nullptr);
    QString ClipboardFormat;

    bool HandlesTarget(const TActionTarget& target) const override;
    void UpdateTarget(const TActionTarget& target) override;
    void ExecuteTarget(const TActionTarget& target) override;

protected:
    virtual bool canEditText(const ITextEditTarget& text) const = 0;
    virtual void editText(ITextEditTarget& text) = 0;
};

class TDSACopy : public TStandardEditDSA {
    Q_OBJECT
public:
    explicit TDSACopy(QObject* parent = nullptr);
    void ExecuteFirst(TDrawSite& site) override;

protected:
    bool canEditText(const ITextEditTarget& text) const override { return text.HasSelection(); }
    void editText(ITextEditTarget& text) override { text.Copy(); }
};

class TDSACut : public TStandardEditDSA {
    Q_OBJECT
public:
    explicit TDSACut(QObject* parent = nullptr);
    void ExecuteFirst(TDrawSite& site) override;
    void ExecuteObject(TDrawSite& site, TDrawObject& object) override;

protected:
    bool canEditText(const ITextEditTarget& text) const override { return text.HasSelection(); }
    void editText(ITextEditTarget& text) override { text.Cut(); }
};

class TDSAClear : public TStandardEditDSA {
    Q_OBJECT
public:
    explicit TDSAClear(QObject* parent = nullptr);
    void ExecuteObject(TDrawSite& site, TDrawObject& object) override;

protected:
    bool canEditText(const ITextEditTarget& text) const override { return text.HasSelection(); }
    void editText(ITextEditTarget& text) override { text.Clear(); }
};

// Pastes the clipboard's objects, kept on the page; with none there, the
// clipboard's text or picture becomes a new object through the designers
// ("TLOTextPaste", "TLOImagePaste"). Enabled by the types the clipboard
// offers: nothing is read before the command runs.
class TDSAPaste : public TStandardEditDSA {
    Q_OBJECT
public:
    explicit TDSAPaste(QObject* parent = nullptr);
    ~TDSAPaste() override;
    void MakeList(TDrawSite& site) override;
    bool CanExecute(TDrawSite& site) override;
    void ExecuteTarget(const TActionTarget& target) override;
    void ExecuteFirst(TDrawSite& site) override;
    void ExecuteObject(TDrawSite& site, TDrawObject& object) override;

protected:
    bool canEditText(const ITextEditTarget& text) const override { return text.CanPaste(); }
    void editText(ITextEditTarget& text) override { text.Paste(); }

private:
    std::vector<std::unique_ptr<TDrawObject>> pasted_;
};

class TDSABringToFront : public TStandardDSA {
    Q_OBJECT
public:
    explicit TDSABringToFront(QObject* parent = nullptr);
    void ExecuteObject(TDrawSite& site, TDrawObject& object) override;
};

class TDSASendToBack : public TStandardDSA {
    Q_OBJECT
public:
    explicit TDSASendToBack(QObject* parent = nullptr);
    void ExecuteObject(TDrawSite& site, TDrawObject& object) override;
};

class TDSASelectAll : public TStandardDSA {
    Q_OBJECT
public:
    explicit TDSASelectAll(QObject* parent = nullptr);
    void MakeList(TDrawSite& site) override;
    void ExecuteObject(TDrawSite& site, TDrawObject& object) override;
};

class TDSALock : public TStandardDSA {
    Q_OBJECT
public:
    explicit TDSALock(QObject* parent = nullptr);
    void MakeList(TDrawSite& site) override;
    void ExecuteObject(TDrawSite& site, TDrawObject& object) override;
};

class TDSAUnlock : public TStandardDSA {
    Q_OBJECT
public:
    explicit TDSAUnlock(QObject* parent = nullptr);
    void MakeList(TDrawSite& site) override;
    void ExecuteObject(TDrawSite& site, TDrawObject& object) override;
};

// Undo and redo of the program's history; with a text field focused, undo
// takes back the field's last edit and redo is off.
class TDSAUndo : public TStandardDSA {
    Q_OBJECT
public:
    explicit TDSAUndo(QObject* parent = nullptr);
    bool HandlesTarget(const TActionTarget& target) const override;
    void UpdateTarget(const TActionTarget& target) override;
    void ExecuteTarget(const TActionTarget& target) override;
};

class TDSARedo : public TStandardDSA {
    Q_OBJECT
public:
    explicit TDSARedo(QObject* parent = nullptr);
    bool HandlesTarget(const TActionTarget& target) const override;
    void UpdateTarget(const TActionTarget& target) override;
    void ExecuteTarget(const TActionTarget& target) override;
};

class TDSADoPrint : public TStandardDSA {
    Q_OBJECT
public:
    explicit TDSADoPrint(QObject* parent = nullptr);
    void MakeList(TDrawSite& site) override;
    void ExecuteObject(TDrawSite& site, TDrawObject& object) override;
};

class TDSADontPrint : public TStandardDSA {
    Q_OBJECT
public:
    explicit TDSADontPrint(QObject* parent = nullptr);
    void MakeList(TDrawSite& site) override;
    void ExecuteObject(TDrawSite& site, TDrawObject& object) override;
};

class TDSAEditProperty : public TStandardDSA {
    Q_OBJECT
public:
    explicit TDSAEditProperty(QObject* parent = nullptr);
    void MakeList(TDrawSite& site) override;
    void ExecuteObject(TDrawSite& site, TDrawObject& object) override;
};

class TDSAVertText : public TStandardDSA {
    Q_OBJECT
public:
    explicit TDSAVertText(QObject* parent = nullptr);
    void MakeList(TDrawSite& site) override;
    void ExecuteObject(TDrawSite& site, TDrawObject& object) override;
};

class TDSAHorzText : public TStandardDSA {
    Q_OBJECT
public:
    explicit TDSAHorzText(QObject* parent = nullptr);
    void MakeList(TDrawSite& site) override;
    void ExecuteObject(TDrawSite& site, TDrawObject& object) override;
};

// Turns the selected objects by a fixed angle (kept within one turn).
class TDSAOffsetAngle : public TStandardDSA {
    Q_OBJECT
public:
    TDSAOffsetAngle(int offsetAngle, QObject* parent = nullptr);
    int OffsetAngle;
    void MakeList(TDrawSite& site) override;
    void ExecuteObject(TDrawSite& site, TDrawObject& object) override;
};

// One of each standard command with its caption and shortcut, as the
// editing windows show them.
struct TStandardActions {
    explicit TStandardActions(QObject* parent);

    TDSACopy* actCopy;
    TDSACut* actCut;
    TDSAClear* actClear;
    TDSAPaste* actPaste;
    TDSABringToFront* actBringToFront;
    TDSASendToBack* actSendToBack;
    TDSASelectAll* actSelectAll;
    TDSALock* actLock;
    TDSAUnlock* actUnlock;
    TDSAUndo* actUndo;
    TDSARedo* actRedo;
    TDSADoPrint* actDoPrint;
    TDSADontPrint* actDontPrint;
    TDSAEditProperty* actEditProperty;
    TDSAVertText* actVertText;
    TDSAHorzText* actHorzText;
    TDSAOffsetAngle* actRotate90;
    TDSAOffsetAngle* actRotate180;
    TDSAOffsetAngle* actRotate270;
    // Splitting a text into its lines; the layout window gives it its work.
    TDrawSiteAction* actSplitText;

    std::vector<TDrawSiteActionBase*> All() const;
};
