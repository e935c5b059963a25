/*
 * Adapts the line edit that a focused widget edits to the text edit target interface; each call
 * checks that the edit still exists and, before changing text, that it is not read-only.
 */
#include "editor/windows/UTextEditTarget.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>

namespace {

class TLineEditTarget : public ITextEditTarget {
public:
    explicit TLineEditTarget(QLineEdit* edit) : edit_(edit) {}

    bool HasSelection() const override { return edit_ && edit_->hasSelectedText(); }
    bool CanPaste() const override
    {
        // Asks the clipboard on every call, so paste is offered only while it holds text.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return edit_ && !edit_->isReadOnly() && data && data->hasText();
    }
    bool CanUndo() const override { return edit_ && !edit_->isReadOnly() && edit_->isUndoAvailable(); }
    void Copy() override
    {
        if (edit_)
            edit_->copy();
    }
    void Cut() override
    {
        if (edit_ && !edit_->isReadOnly())
            edit_->cut();
    }
    void Clear() override
    {
        if (edit_ && !edit_->isReadOnly())
            edit_->del();
    }
    void Paste() override
    {
        if (edit_ && !edit_->isReadOnly())
            edit_->paste();
    }
    void Undo() override
    {
        if (edit_)
            edit_->undo();
    }

private:
    // A guarded pointer turns null once the line edit is destroyed, so a target that outlives its
    // field does nothing.
    QPointer<QLineEdit> edit_;
};

}  // namespace

std::shared_ptr<ITextEditTarget> TextEditTargetOf(QWidget* focused)
{
    if (auto* edit = qobject_cast<QLineEdit*>(focused))
        return std::make_shared<TLineEditTarget>(edit);
    // A non-editable combo box has no line edit, so it gets no target.
    if (auto* combo = qobject_cast<QComboBox*>(focused); combo && combo->isEditable() && combo->lineEdit())
        return std::make_shared<TLineEditTarget>(combo->lineEdit());
    return nullptr;
}
