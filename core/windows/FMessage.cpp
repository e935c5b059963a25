/*
 * Builds the program's own message dialog from a TMessageRequest: a plain-text label and up to
 * three buttons whose captions, icons, default and modal results come from the request. A click on
 * a button stores that button's modal result and ends the dialog with it. Escape and the close
 * button go through reject, which uses the request's cancel result instead. Execute brings the
 * active window forward, runs the dialog modally with that window as parent, and returns Result().
 */
#include "core/windows/FMessage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Maps a button kind to its caption; a value outside the four cases falls through to an empty
// string.
QString kindCaption(TMsgButton kind)
{
    switch (kind) {
    case TMsgButton::OK: return QStringLiteral("OK");
    case TMsgButton::Cancel: return QStringLiteral("キャンセル");
    case TMsgButton::Yes: return QStringLiteral("はい");
    case TMsgButton::No: return QStringLiteral("いいえ");
    }
    return {};
}

}  // namespace

QString TfrmMessage::ButtonCaption(const TMessageRequest& request, int index)
{
    // With one or two buttons the captions are fixed by position, so a request for OK and Cancel
    // still shows the yes and no captions. With three buttons, or for any index from 2 up, the
    // kind's own caption is used; an index out of range gives an empty string.
    if (request.buttons.size() < 3) {
        if (index == 0)
            return QStringLiteral("はい");
        if (index == 1)
            return QStringLiteral("いいえ");
    }
    return index >= 0 && index < request.buttons.size() ? kindCaption(request.buttons[index]) : QString();
}

TfrmMessage::TfrmMessage(const TMessageRequest& request, QWidget* parent) : QDialog(parent), request_(request)
{
    setObjectName(QStringLiteral("frmMessage"));
    setWindowTitle(QApplication::applicationDisplayName());
    setModal(true);
    // Set before any button exists, so a dialog that closes without a click still reports the
    // cancel result.
    result_ = CancelResult(request_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(18);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("lblMessage"));
    // The texts break their lines with CR LF; show each line as one.
    label_->setText(QString(request_.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    label_->setTextFormat(Qt::PlainText);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label_);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    // Kinds past the third stay in request_ but get no button.
    for (int i = 0; i < request_.buttons.size() && i < 3; ++i) {
        const TMsgButton kind = request_.buttons[i];
        auto* button = new QPushButton(ButtonCaption(request_, i), this);
        button->setObjectName(QStringLiteral("btn%1").arg(i + 1));
        button->setMinimumWidth(88);
        // Auto-default is off so focus moving to another button does not make that button the
        // Enter target; only the requested default index answers Enter.
        button->setAutoDefault(false);
        // Only the agreeing buttons carry a picture.
        if (kind == TMsgButton::OK)
            button->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
        else if (kind == TMsgButton::Yes)
            button->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
        if (i == request_.defaultIndex) {
            button->setDefault(true);
            button->setFocus();
        }
        const int result = ModalResultOf(kind);
        connect(button, &QPushButton::clicked, this, [this, result] {
            result_ = result;
            done(result);
        });
        buttons_.append(button);
        row->addWidget(button);
    }
    row->addStretch(1);
    layout->addLayout(row);
    // The dialog takes the size its label and buttons need and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmMessage::reject()
{
    result_ = CancelResult(request_);
    done(result_);
}

int TfrmMessage::Execute(const TMessageRequest& request)
{
    // The active window becomes the owner, so the dialog sits over it; when no window is active
    // the dialog has no parent.
    QWidget* owner = QApplication::activeWindow();
    if (owner) {
        owner->raise();
        owner->activateWindow();
    }
    TfrmMessage window(request, owner);
    window.exec();
    return window.Result();
}
