/*
 * Presents a TMessageRequest through QMessageBox. Each requested kind becomes a standard button in
 * request order, and the default and escape buttons follow the request's indices when they are in
 * range. The position of the clicked button in that order maps back to the requested kind's modal
 * result. InstallStandardMessagePresenter registers this function as the fallback presenter.
 */
#include "core/windows/StandardMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

int ShowStandardMessageBox(const TMessageRequest& request)
{
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(), request.text);
    QList<QAbstractButton*> buttons;
    for (TMsgButton kind : request.buttons) {
        QMessageBox::StandardButton standard = QMessageBox::Ok;
        switch (kind) {
        case TMsgButton::OK: standard = QMessageBox::Ok; break;
        case TMsgButton::Cancel: standard = QMessageBox::Cancel; break;
        case TMsgButton::Yes: standard = QMessageBox::Yes; break;
        case TMsgButton::No: standard = QMessageBox::No; break;
        }
        buttons.append(box.addButton(standard));
    }
    if (request.defaultIndex >= 0 && request.defaultIndex < buttons.size())
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons[request.defaultIndex]));
    if (request.cancelIndex >= 0 && request.cancelIndex < buttons.size())
        box.setEscapeButton(buttons[request.cancelIndex]);
    if (QWidget* active = QApplication::activeWindow()) {
        active->raise();
        active->activateWindow();
    }
    box.exec();
    // When clickedButton is none of the added buttons, indexOf gives -1 and the request's cancel
    // result is returned.
    const qsizetype clicked = buttons.indexOf(box.clickedButton());
    if (clicked < 0)
        return CancelResult(request);
    return ModalResultOf(request.buttons[clicked]);
}

void InstallStandardMessagePresenter()
{
    SetFallbackMessagePresenter(&ShowStandardMessageBox);
}
