#pragma once

#include <QDialog>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class THistoryList;

// The environment settings: program data folder, tooltips and print method;
// the proxy; the picture cache. Values are read when the window opens and
// written on OK.
class TfrmEnvironment : public QDialog {
    Q_OBJECT
public:
    enum TPage { pgEnvironment = 0, pgInternet = 1, pgCache = 2 };

    explicit TfrmEnvironment(QWidget* parent = nullptr, TPage page = pgEnvironment);
    ~TfrmEnvironment() override;

    // Writes the values shown (what OK does before closing).
    void SaveValues();

    QTabWidget* Pages() const { return pages_; }
    QRadioButton* rbAutoPath = nullptr;
    QRadioButton* rbFixedPath = nullptr;
    QComboBox* cmbCDPath = nullptr;
    QCheckBox* cbShowHint = nullptr;
    QButtonGroup* rgBanding = nullptr;
    QRadioButton* rbNoProxy = nullptr;
    QRadioButton* rbProxy = nullptr;
    QLineEdit* edtProxyAddress = nullptr;
    QLineEdit* edtProxyPort = nullptr;
    QCheckBox* cbProxyAccount = nullptr;
    QLineEdit* edtProxyAccount = nullptr;
    QLineEdit* edtProxyPassword = nullptr;
    QCheckBox* cbCacheEnabled = nullptr;
    QRadioButton* rbCacheUnlimited = nullptr;
    QRadioButton* rbCacheLimited = nullptr;
    QSpinBox* spnCacheLimit = nullptr;

    // The proxy the desktop session uses (http_proxy), as address and port;
    // empty when none is set.
    static void SystemProxy(QString& address, QString& port);
    // Deletes the picture cache file; it is made anew when next used.
    static void ClearCache();

    void accept() override;

private:
    void updateStates();
    QWidget* environmentPage();
    QWidget* internetPage();
    QWidget* cachePage();

    QTabWidget* pages_ = nullptr;
    std::unique_ptr<THistoryList> pathHistory_;
    QString initialPassword_;
};
