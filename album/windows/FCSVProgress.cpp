/*
 * Runs one export or import job inside a modal progress window. Execute enters exec, the first
 * showEvent queues run, and run calls the work with a callback that moves the bar and handles
 * pending events. When the work returns or throws, run shows a success or failure message and
 * closes the window; Execute then returns succeeded_.
 */
#include "album/windows/FCSVProgress.h"

#include "core/UAppFrame.h"

#include <QApplication>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

TfrmCSVProgress::TfrmCSVProgress(TDirection direction, TWork work, QWidget* parent)
    : QDialog(parent), direction_(direction), work_(std::move(work))
{
    setObjectName(QStringLiteral("frmCSVProgress"));
    setWindowTitle(Caption(direction));
    auto* layout = new QVBoxLayout(this);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("pbProgress"));
    // A range of 0..1 shows an empty bar until the work reports its first total.
    bar_->setRange(0, 1);
    bar_->setValue(0);
    bar_->setMinimumWidth(320);
    layout->addWidget(bar_);
}

QString TfrmCSVProgress::Caption(TDirection direction)
{
    return direction == Export ? QStringLiteral("CSVファイルへのエクスポート")
                               : QStringLiteral("CSVファイルからのインポート");
}

bool TfrmCSVProgress::Execute()
{
    exec();
    return succeeded_;
}

void TfrmCSVProgress::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!started_) {
        started_ = true;
        // Waits for the event loop so the window is painted before the work starts; started_ keeps
        // a second show from running the work twice.
        QTimer::singleShot(0, this, [this] { run(); });
    }
}

void TfrmCSVProgress::run()
{
    QString reason;
    try {
        work_([this](int done, int total) {
            // A total of 0 would make Qt show a busy indicator, so it is raised to 1.
            bar_->setRange(0, std::max(total, 1));
            bar_->setValue(done);
            // The window stays alive while the work goes on.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        succeeded_ = true;
    } catch (const std::exception& e) {
        succeeded_ = false;
        reason = ExceptionMessage(e);
    }
    QString message;
    if (direction_ == Export)
        message = succeeded_ ? QStringLiteral("正常にCSVファイルへ出力しました") : QStringLiteral("CSVファイルへ出力に失敗しました");
    else
        message = succeeded_ ? QStringLiteral("正常にCSVファイルから入力しました")
                             : QStringLiteral("CSVファイルからの入力に失敗しました");
    // What went wrong goes under the failure, so the user can mend the file.
    // (an argument, so a file name in it is shown as it stands)
    if (!reason.isEmpty() && reason != message)
        ShowMessageBox(message + QStringLiteral("\r\n%s"), {TMsgButton::OK}, 0, 0, {reason});
    else
        ShowMessageBox(message, {TMsgButton::OK}, 0, 0);
    // Accepting or rejecting ends the exec in Execute, which then returns succeeded_.
    succeeded_ ? accept() : reject();
}
