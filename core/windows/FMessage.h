#pragma once

#include "core/UAppFrame.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;

// The program's message window: the text as lines, one to three buttons in
// the order asked for, centred. Escape stands for the cancel button, Enter
// for the default one; closing the window counts as the cancel button.
class TfrmMessage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMessage(const TMessageRequest& request, QWidget* parent = nullptr);

    // The modal result of the clicked button (or the cancel button's).
    int Result() const { return result_; }
    const QList<QPushButton*>& Buttons() const { return buttons_; }
    QLabel* TextLabel() const { return label_; }

    // The caption a button shows: with fewer than three buttons the first
    // reads "はい" and the second "いいえ", whatever their kinds.
    static QString ButtonCaption(const TMessageRequest& request, int index);

    // Shows the window modally and returns the result; the frame's message
    // handler of the running program.
    static int Execute(const TMessageRequest& request);

    // Escape and the window's close button.
    void reject() override;

private:
    TMessageRequest request_;
    QLabel* label_ = nullptr;
    QList<QPushButton*> buttons_;
    int result_ = mrCancel;
};
