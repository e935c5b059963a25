/*
 * Tests the message window, the environment dialog, the about window, window pictures and the
 * screenshot command-line option. The message and environment cases build dialogs directly and
 * drive their widgets, then read results back from the window or from stored settings. The picture
 * test opens a sample document in the main window and writes each window to a PNG file. It then
 * checks that each file reads back at the window's device-pixel size.
 */
#include "app/Screenshot.h"
#include "app/windows/FAbout.h"
#include "app/windows/FEnvironment.h"
#include "core/Settings.h"
#include "core/windows/FMessage.h"
#include "tests/app/AppFixture.h"
#include "tests/TestSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

TEST(MessageWindow, ButtonsFollowTheRequestedKindsAndOrder)
{
    using B = TMsgButton;
    struct Case {
        QList<TMsgButton> buttons;
        int cancelIndex;
        QStringList captions;
        QList<bool> icons;
    };
    // Each row lists the requested buttons, which of them cancels, the expected captions and
    // whether each button has an icon. OK reads as "はい" just like Yes, and only the first button
    // has an icon.
    const std::vector<Case> cases{
        {{B::OK}, 0, {"はい"}, {true}},
        {{B::OK, B::Cancel}, 1, {"はい", "いいえ"}, {true, false}},
        {{B::Yes, B::No}, 1, {"はい", "いいえ"}, {true, false}},
        {{B::Yes, B::No, B::Cancel}, 2, {"はい", "いいえ", "キャンセル"}, {true, false, false}},
    };
    for (const Case& c : cases) {
        TMessageRequest request;
        // The CR-LF line break must show as a single LF in the label.
        request.text = QStringLiteral("一行目\r\n二行目");
        request.buttons = c.buttons;
        request.cancelIndex = c.cancelIndex;
        request.defaultIndex = 0;
        TfrmMessage window(request);
        EXPECT_EQ(window.TextLabel()->text(), QStringLiteral("一行目\n二行目"));
        ASSERT_EQ(window.Buttons().size(), c.captions.size());
        for (int i = 0; i < c.captions.size(); ++i) {
            EXPECT_EQ(window.Buttons()[i]->text(), c.captions[i]);
            EXPECT_EQ(!window.Buttons()[i]->icon().isNull(), c.icons[i]);
        }
        EXPECT_TRUE(window.Buttons()[0]->isDefault());
        // Each button returns its kind's result, whatever it reads.
        for (int i = 0; i < c.buttons.size(); ++i) {
            // Each click gets a freshly built window, so every result comes from a window no other
            // button has touched.
            TfrmMessage clicked(request);
            clicked.Buttons()[i]->click();
            EXPECT_EQ(clicked.Result(), ModalResultOf(c.buttons[i]));
        }
        // Escape or closing the window is the cancel button.
        TfrmMessage escaped(request);
        escaped.reject();
        EXPECT_EQ(escaped.Result(), ModalResultOf(c.buttons[c.cancelIndex]));
    }
}

class EnvironmentTest : public AppTest {};

TEST_F(EnvironmentTest, ValuesShownAreTheStoredOnesAndOkWritesThem)
{
    start(false);
    // These settings are written before the dialog is built so its constructor shows them: banding
    // 2 and a cache limit of 500.
    WriteSetting(Setting::Banding, 2);
    WriteSetting(Setting::CacheLimit, 500);
    {
        // Opened at the internet page, which is tab index 1, between the environment and cache
        // tabs.
        TfrmEnvironment dialog(nullptr, TfrmEnvironment::pgInternet);
        EXPECT_EQ(dialog.Pages()->currentIndex(), 1);
        EXPECT_EQ(dialog.Pages()->tabText(0), QStringLiteral("環境設定"));
        EXPECT_EQ(dialog.Pages()->tabText(2), QStringLiteral("キャッシュ設定"));
        EXPECT_TRUE(dialog.rbAutoPath->isChecked());
        EXPECT_EQ(dialog.rgBanding->checkedId(), 2);
        EXPECT_TRUE(dialog.rbNoProxy->isChecked());
        EXPECT_TRUE(dialog.rbCacheLimited->isChecked());
        EXPECT_EQ(dialog.spnCacheLimit->value(), 500);

        dialog.rbFixedPath->setChecked(true);
        dialog.cmbCDPath->setEditText(QStringLiteral("/media/disc"));
        dialog.cbShowHint->setChecked(false);
        // Checking banding button 0 makes the stored banding 0.
        dialog.rgBanding->button(0)->setChecked(true);
        dialog.rbProxy->setChecked(true);
        dialog.edtProxyAddress->setText(QStringLiteral("proxy.example"));
        dialog.edtProxyPort->setText(QStringLiteral("8080"));
        // With the unlimited cache chosen, the stored limit becomes 0 rather than the 500 still in
        // the spin box.
        dialog.rbCacheUnlimited->setChecked(true);
        dialog.accept();
    }
    EXPECT_EQ(ReadSetting(Setting::CDPath), QStringLiteral("/media/disc"));
    EXPECT_FALSE(ReadSetting(Setting::DefaultShowHint));
    EXPECT_EQ(ReadSetting(Setting::Banding), 0);
    EXPECT_FALSE(ReadSetting(Setting::ProxyUse));  // stored as the no-proxy choice
    EXPECT_EQ(ReadSetting(Setting::ProxyAddress), QStringLiteral("proxy.example"));
    // ProxyPortNumber gives the port back as the number 8080 from the text entered.
    EXPECT_EQ(ProxyPortNumber(), 8080);
    EXPECT_EQ(ReadSetting(Setting::CacheLimit), 0);

    // The folder went into the path history the dialog offers next time.
    TfrmEnvironment again;
    // A new dialog with default arguments reads the settings again: the folder is now in the combo
    // box's list and the fixed-path choice is restored.
    EXPECT_GE(again.cmbCDPath->findText(QStringLiteral("/media/disc")), 0);
    EXPECT_TRUE(again.rbFixedPath->isChecked());
}

TEST(AboutWindow, ShowsVersionAndLicences)
{
    // The licence text must name each library listed here and none of the three checked for
    // absence below.
    const QString text = TfrmAbout::LicenceText();
    for (const char* library : {"Qt ", "zlib ", "libjpeg-turbo", "libpng ", "HarfBuzz", "FreeType", "Fontconfig",
                                "QtKeychain", "TagLib"})
        EXPECT_TRUE(text.contains(QLatin1String(library))) << library;
    // Only what the program itself links: pictures in GIF are read by Qt.
    for (const char* other : {"giflib", "libxml2", "ICU"})
        EXPECT_FALSE(text.contains(QLatin1String(other))) << other;
    EXPECT_TRUE(TfrmAbout::VersionText().startsWith(QStringLiteral("バージョン ")));
    // Passing true as the second argument makes the window a splash, as IsSplash reports.
    TfrmAbout splash(nullptr, true);
    EXPECT_TRUE(splash.IsSplash());
}

class WindowPictures : public AppTest {};

TEST_F(WindowPictures, EachWindowPicturesItselfAsTheUserSeesIt)
{
    start();
    // The main window opens a sample document first so that its picture shows real content.
    ASSERT_TRUE(main_->OpenDocument(TestSupport::BinaryDir() + QStringLiteral("/data/sample.vmd")));
    const QString out = TestSupport::OutputDir(QStringLiteral("windows"));
    TfrmAbout about(main_.get(), false);
    TfrmEnvironment environment(main_.get());
    const std::pair<QWidget*, const char*> windows[] = {
        {main_.get(), "main.png"}, {&about, "about.png"}, {&environment, "environment.png"}};
    for (const auto& [window, name] : windows) {
        SCOPED_TRACE(name);
        Screenshot::Write(*window, out + QLatin1Char('/') + QLatin1String(name));
        const QImage picture(out + QLatin1Char('/') + QLatin1String(name));
        ASSERT_FALSE(picture.isNull());
        // The file's pixel size is the window's size times its device-pixel ratio; for example,
        // 800 × 600 at ratio 2 gives 1600 × 1200.
        EXPECT_EQ(picture.size(), window->size() * window->devicePixelRatio());
    }
}

TEST(ScreenshotOption, MistakesAreUsageErrors)
{
    const QString velmora = TestSupport::BinaryDir() + QStringLiteral("/velmora");
    const QString out = TestSupport::OutputDir(QStringLiteral("windows")) + QStringLiteral("/refused.png");
    // Two misuses: a --window value the program refuses, and --screenshot with no output file.
    const QStringList cases[] = {
        {QStringLiteral("--screenshot"), out, QStringLiteral("--window"), QStringLiteral("toolbox")},
        {QStringLiteral("--screenshot")},
    };
    for (const QStringList& args : cases) {
        QByteArray err;
        // A usage error exits with code 2 and a message prefixed by the program name.
        EXPECT_EQ(TestSupport::Run(velmora, args, nullptr, &err), 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(err.startsWith("velmora: ")) << err.toStdString();
    }
    // Neither refused run may leave the output file behind.
    EXPECT_FALSE(QFile::exists(out));
}
