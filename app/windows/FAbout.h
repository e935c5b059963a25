#pragma once

#include <QDialog>

class QTimer;

// The about window, also shown as the splash window while the program
// starts: the program's name, version and licence, and the libraries it is
// built on with theirs.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    // With `splash` the window has no frame and no buttons, shows only the
    // name and version, and closes itself after a moment or on a click.
    explicit TfrmAbout(QWidget* parent = nullptr, bool splash = false);

    bool IsSplash() const { return splash_; }

    // The version line ("バージョン 0.1.0 (0.1.0.0)").
    static QString VersionText();
    // The program's licence and one line per library: name, version, licence.
    static QString LicenceText();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool splash_;
};
