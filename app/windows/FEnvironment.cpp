/*
 * Builds the three-page environment dialog, fills each control from the stored settings, and
 * writes them all back when OK is pressed. The constructor creates the path history before the
 * environment page, which fills its combo box from it. It calls updateStates only after all three
 * pages exist, because updateStates touches controls on every page. Toggling the radio buttons and
 * check boxes reruns updateStates; accept runs SaveValues before closing, and Cancel closes
 * without writing anything.
 */
#include "app/windows/FEnvironment.h"

#include "core/ProxyPassword.h"
#include "core/Settings.h"
#include "core/UAppFrame.h"
#include "core/UHistoryList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

TfrmEnvironment::TfrmEnvironment(QWidget* parent, TPage page) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEnvironment"));
    setWindowTitle(QStringLiteral("環境設定"));
    pathHistory_ = std::make_unique<THistoryList>(QStringLiteral("$(CDPathHistory)"));
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->addTab(environmentPage(), QStringLiteral("環境設定"));
    pages_->addTab(internetPage(), QStringLiteral("インターネット設定"));
    pages_->addTab(cachePage(), QStringLiteral("キャッシュ設定"));
    // The page's enum value is used as the tab index, so those values must follow the order of the
    // addTab calls above.
    pages_->setCurrentIndex(int(page));
    pages_->setUsesScrollButtons(false);
    layout->addWidget(pages_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    // This connects to the overridden accept so that OK saves; rejected goes straight to
    // QDialog::reject.
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmEnvironment::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    updateStates();
}

TfrmEnvironment::~TfrmEnvironment() = default;

QWidget* TfrmEnvironment::environmentPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* pathBox = new QGroupBox(QStringLiteral("プログラムパス"), page);
    auto* pathLayout = new QVBoxLayout(pathBox);
    rbAutoPath = new QRadioButton(QStringLiteral("自動検索"), pathBox);
    rbFixedPath = new QRadioButton(QStringLiteral("ドライブ・フォルダを指定"), pathBox);
    auto* pathRow = new QHBoxLayout;
    cmbCDPath = new QComboBox(pathBox);
    cmbCDPath->setEditable(true);
    cmbCDPath->setMinimumContentsLength(28);
    cmbCDPath->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbCDPath->addItems(pathHistory_->Items());
    auto* browse = new QPushButton(QStringLiteral("参照..."), pathBox);
    pathRow->addWidget(cmbCDPath, 1);
    pathRow->addWidget(browse);
    pathLayout->addWidget(rbAutoPath);
    pathLayout->addWidget(rbFixedPath);
    pathLayout->addLayout(pathRow);
    // An empty stored path means automatic search; any other value checks the fixed-path button
    // and is shown in the editable box.
    const QString cdPath = ReadSetting(Setting::CDPath);
    (cdPath.isEmpty() ? rbAutoPath : rbFixedPath)->setChecked(true);
    cmbCDPath->setEditText(cdPath);
    connect(rbFixedPath, &QRadioButton::toggled, this, &TfrmEnvironment::updateStates);
    connect(browse, &QPushButton::clicked, this, [this] {
        // The chooser opens at the text currently typed; a cancelled chooser returns an empty
        // string, which leaves that text unchanged.
        const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("フォルダの選択"), cmbCDPath->currentText());
        if (!dir.isEmpty())
            cmbCDPath->setEditText(dir);
    });
    layout->addWidget(pathBox);

    cbShowHint = new QCheckBox(QStringLiteral("ツールヒントを表示する"), page);
    cbShowHint->setChecked(ReadSetting(Setting::DefaultShowHint));
    layout->addWidget(cbShowHint);

    auto* printBox = new QGroupBox(QStringLiteral("印刷方法"), page);
    auto* printLayout = new QHBoxLayout(printBox);
    // The button ids 0, 1 and 2 are the stored Banding values for 高速, 標準 and 高品質.
    rgBanding = new QButtonGroup(this);
    const QStringList methods{QStringLiteral("高速"), QStringLiteral("標準"), QStringLiteral("高品質")};
    for (int i = 0; i < methods.size(); ++i) {
        auto* radio = new QRadioButton(methods[i], printBox);
        rgBanding->addButton(radio, i);
        printLayout->addWidget(radio);
    }
    const int banding = ReadSetting(Setting::Banding);
    // A stored value outside 0–2 checks 標準 (id 1): a stored 5 shows 標準 and is written back as 1 on
    // OK.
    if (QAbstractButton* button = rgBanding->button(banding >= 0 && banding <= 2 ? banding : 1))
        button->setChecked(true);
    layout->addWidget(printBox);
    layout->addStretch(1);
    return page;
}

void TfrmEnvironment::SystemProxy(QString& address, QString& port)
{
    address.clear();
    port.clear();
    // Lower-case names are read before upper-case and http before https; the first variable with a
    // host wins, and the rest are not read.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"}) {
        const QString value = qEnvironmentVariable(name);
        if (value.isEmpty())
            continue;
        const QUrl url = QUrl::fromUserInput(value);
        if (url.host().isEmpty())
            continue;
        address = url.host();
        port = url.port() > 0 ? QString::number(url.port()) : QStringLiteral("80");
        return;
    }
}

QWidget* TfrmEnvironment::internetPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    rbNoProxy = new QRadioButton(QStringLiteral("プロキシを使用しない"), page);
    rbProxy = new QRadioButton(QStringLiteral("プロキシを使用する"), page);
    layout->addWidget(rbNoProxy);
    layout->addWidget(rbProxy);
    auto* form = new QFormLayout;
    edtProxyAddress = new QLineEdit(page);
    edtProxyPort = new QLineEdit(page);
    cbProxyAccount = new QCheckBox(QStringLiteral("認証が必要"), page);
    edtProxyAccount = new QLineEdit(page);
    edtProxyPassword = new QLineEdit(page);
    edtProxyPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("アドレス"), edtProxyAddress);
    form->addRow(QStringLiteral("ポート"), edtProxyPort);
    form->addRow(cbProxyAccount);
    form->addRow(QStringLiteral("アカウント"), edtProxyAccount);
    form->addRow(QStringLiteral("パスワード"), edtProxyPassword);
    layout->addLayout(form);
    layout->addStretch(1);

    (ReadSetting(Setting::ProxyUse) ? rbNoProxy : rbProxy)->setChecked(true);
    QString address = ReadSetting(Setting::ProxyAddress);
    QString port = ReadSetting(Setting::ProxyPort);
    // The environment is read only when neither an address nor a port was stored, so a stored
    // entry takes precedence.
    if (address.isEmpty() && port.isEmpty())
        SystemProxy(address, port);
    edtProxyAddress->setText(address);
    edtProxyPort->setText(port);
    cbProxyAccount->setChecked(ReadSetting(Setting::ProxyUseAccount));
    edtProxyAccount->setText(ReadSetting(Setting::ProxyAccount));
    // The keyring is asked only when an account is in use: it may be slow
    // to answer or absent.
    // A keyring that refuses is reported; the rest of the settings can
    // still be edited, and the password is only written when it is changed.
    if (cbProxyAccount->isChecked()) {
        try {
            // If the keyring fails, initialPassword_ stays empty, so the field starts empty and
            // nothing is written unless the user types a password.
            initialPassword_ = ProxyPassword::Read();
        } catch (const Exception& e) {
            ShowError(e.message());
        }
    }
    edtProxyPassword->setText(initialPassword_);
    connect(rbProxy, &QRadioButton::toggled, this, &TfrmEnvironment::updateStates);
    connect(cbProxyAccount, &QCheckBox::toggled, this, &TfrmEnvironment::updateStates);
    return page;
}

void TfrmEnvironment::ClearCache()
{
    // Only the cache file is removed and its folder stays; a file that is already gone causes no
    // message.
    QFile::remove(ExpandMacros(QStringLiteral("$(ImageCacheFile)")));
}

QWidget* TfrmEnvironment::cachePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    cbCacheEnabled = new QCheckBox(QStringLiteral("キャッシュを使用する"), page);
    layout->addWidget(cbCacheEnabled);
    rbCacheUnlimited = new QRadioButton(QStringLiteral("無制限"), page);
    rbCacheLimited = new QRadioButton(QStringLiteral("最大"), page);
    spnCacheLimit = new QSpinBox(page);
    // The limit runs from 10 to 9999 MB in steps of 10.
    spnCacheLimit->setRange(10, 9999);
    spnCacheLimit->setSingleStep(10);
    spnCacheLimit->setSuffix(QStringLiteral(" MB"));
    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(rbCacheLimited);
    limitRow->addWidget(spnCacheLimit);
    limitRow->addStretch(1);
    layout->addWidget(rbCacheUnlimited);
    layout->addLayout(limitRow);
    auto* clear = new QPushButton(QStringLiteral("キャッシュのクリア"), page);
    clear->setObjectName(QStringLiteral("btnClearCache"));
    connect(clear, &QPushButton::clicked, this, [] { ClearCache(); });
    layout->addWidget(clear, 0, Qt::AlignLeft);
    layout->addStretch(1);

    cbCacheEnabled->setChecked(ReadSetting(Setting::CacheEnabl));
    const int limit = ReadSetting(Setting::CacheLimit);
    (limit <= 0 ? rbCacheUnlimited : rbCacheLimited)->setChecked(true);
    // A stored limit of 0 or less means unlimited; the spin box then shows 100, so choosing 最大
    // starts from a usable value.
    spnCacheLimit->setValue(limit <= 0 ? 100 : limit);
    connect(cbCacheEnabled, &QCheckBox::toggled, this, &TfrmEnvironment::updateStates);
    connect(rbCacheLimited, &QRadioButton::toggled, this, &TfrmEnvironment::updateStates);
    return page;
}

void TfrmEnvironment::updateStates()
{
    // Each control's enabled state follows the buttons that govern it; the function is rerun on
    // every relevant toggle.
    cmbCDPath->setEnabled(rbFixedPath->isChecked());
    const bool proxy = rbProxy->isChecked();
    edtProxyAddress->setEnabled(proxy);
    edtProxyPort->setEnabled(proxy);
    cbProxyAccount->setEnabled(proxy);
    // The account name and password need both the proxy and the account box checked.
    edtProxyAccount->setEnabled(proxy && cbProxyAccount->isChecked());
    edtProxyPassword->setEnabled(proxy && cbProxyAccount->isChecked());
    const bool cache = cbCacheEnabled->isChecked();
    rbCacheUnlimited->setEnabled(cache);
    rbCacheLimited->setEnabled(cache);
    // The limit box is active only while the cache is on and 最大 is chosen.
    spnCacheLimit->setEnabled(cache && rbCacheLimited->isChecked());
}

void TfrmEnvironment::SaveValues()
{
    // Automatic search is stored as an empty path, which environmentPage reads back as 自動検索; only
    // a non-empty path enters the history.
    const QString path = rbFixedPath->isChecked() ? cmbCDPath->currentText().trimmed() : QString();
    WriteSetting(Setting::CDPath, path);
    if (!path.isEmpty())
        pathHistory_->Add(path);
    WriteSetting(Setting::DefaultShowHint, cbShowHint->isChecked());
    // checkedId is -1 when no button is checked, and max turns that into 0.
    WriteSetting(Setting::Banding, std::max(0, rgBanding->checkedId()));

    // The ProxyUse setting holds whether "no proxy" is chosen, which is the sense in which
    // internetPage reads it.
    WriteSetting(Setting::ProxyUse, rbNoProxy->isChecked());
    WriteSetting(Setting::ProxyAddress, edtProxyAddress->text().trimmed());
    WriteSetting(Setting::ProxyPort, edtProxyPort->text().trimmed());
    WriteSetting(Setting::ProxyUseAccount, cbProxyAccount->isChecked());
    WriteSetting(Setting::ProxyAccount, edtProxyAccount->text());
    // Comparing with the value read at open means an untouched password field never writes to the
    // keyring.
    if (edtProxyPassword->text() != initialPassword_)
        ProxyPassword::Write(edtProxyPassword->text());

    WriteSetting(Setting::CacheEnabl, cbCacheEnabled->isChecked());
    // Unlimited is stored as 0, the value cachePage reads back as 無制限.
    WriteSetting(Setting::CacheLimit, rbCacheLimited->isChecked() ? spnCacheLimit->value() : 0);
}

void TfrmEnvironment::accept()
{
    // Values are written before the dialog closes; if SaveValues throws, QDialog::accept is not
    // reached and the dialog stays open.
    SaveValues();
    QDialog::accept();
}
