#pragma once

#include "album/UCsvUtil.h"

#include <QDialog>

#include <functional>

class QProgressBar;

// Runs an export or an import of album CSV data as soon as it is on screen,
// advancing its bar as the work tells it, then says how it went and closes.
class TfrmCSVProgress : public QDialog {
    Q_OBJECT
public:
    enum TDirection { Export, Import };
    using TWork = std::function<void(const AlbumCSV::TProgress& progress)>;

    TfrmCSVProgress(TDirection direction, TWork work, QWidget* parent = nullptr);

    // Shows the window modally and runs the work; true when it succeeded.
    bool Execute();
    bool Succeeded() const { return succeeded_; }
    QProgressBar* Bar() const { return bar_; }

    static QString Caption(TDirection direction);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void run();

    TDirection direction_;
    TWork work_;
    QProgressBar* bar_ = nullptr;
    bool started_ = false;
    bool succeeded_ = false;
};
