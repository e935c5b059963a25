#include "app/UDataMain.h"
#include "app/windows/FAbout.h"
#include "app/windows/FMain.h"
#include "core/UAppFrame.h"
#include "core/Version.h"
#include "core/windows/FMessage.h"
#include "core/windows/StandardMessageBox.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

// Failures that escape a command's own handling end up here instead of
// ending the program: they are reported and the program goes on.
class TVelmoraApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            report(ExceptionMessage(e));
        }
        return false;
    }

private:
    static void report(const QString& message)
    {
        TAppFrame* frame = TAppFrame::Instance();
        if (frame && frame->OnException)
            frame->OnException(message);
        else
            ReportUnexpectedError(message);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    TVelmoraApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    if (arguments.contains(QStringLiteral("--version"))) {
        std::printf("velmora %s\n", VELMORA_VERSION);
        return 0;
    }
    // On a platform without a screen nobody could answer a message window:
    // messages go to standard error and take their cancel button, so such a
    // run never waits for ever.
    const QString platform = QGuiApplication::platformName();
    const bool headless = platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    // Messages before the data module exists use the standard dialog.
    if (!headless)
        InstallStandardMessagePresenter();

    TdataMain data;
    QApplication::setApplicationDisplayName(ExpandMacros(QStringLiteral("$(AppName)")));
    if (!headless)
        data.AppFrame().OnMessageBox = &TfrmMessage::Execute;
    if (!data.CheckExecuteConditions(CurrentStartEnvironment()))
        return 1;

    TfrmAbout splash(nullptr, true);
    splash.show();
    QApplication::processEvents();
    data.ReadStartSettings();
    if (!data.OpenDataFiles())
        return 1;

    TfrmMain main(data);
    main.setEnabled(false);
    main.show();
    if (!headless)
        splash.raise();
    QObject::connect(&splash, &QDialog::finished, &main, [&main] {
        main.setEnabled(true);
        main.activateWindow();
        // The start menu would open here (StartWizard); it is not built yet.
    });
    QTimer::singleShot(0, &main, [&main, arguments] { main.StartWithArguments(arguments); });
    return app.exec();
}
