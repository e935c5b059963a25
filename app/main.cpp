#include "album/UAlbumInfo.h"
#include "album/UCsvUtil.h"
#include "album/windows/FCSVExport.h"
#include "album/windows/FCSVImport.h"
#include "app/Screenshot.h"
#include "app/UDataMain.h"
#include "app/windows/FAbout.h"
#include "app/windows/FEnvironment.h"
#include "app/windows/FMain.h"
#include "core/UAppFrame.h"
#include "core/Version.h"
#include "core/windows/FMessage.h"
#include "core/windows/StandardMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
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

// `--screenshot OUT.png [--window main|about|environment|csv-export|csv-import]`: the program
// starts as usual, pictures one of its windows at the first idle moment and
// ends (on the offscreen platform too).
struct TScreenshotRequest {
    QString file;
    QString window = QStringLiteral("main");
};

// Takes the screenshot options out of the arguments; false with a message on
// a mistake.
bool takeScreenshotOptions(QStringList& arguments, TScreenshotRequest& request)
{
    for (qsizetype i = 0; i < arguments.size();) {
        const QString& a = arguments[i];
        if (a != QLatin1String("--screenshot") && a != QLatin1String("--window")) {
            ++i;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            std::fprintf(stderr, "velmora: %s needs a value\n", qPrintable(a));
            return false;
        }
        (a == QLatin1String("--screenshot") ? request.file : request.window) = arguments[i + 1];
        arguments.remove(i, 2);
    }
    static const QStringList windows{"main", "about", "environment", "csv-export", "csv-import"};
    if (!request.file.isEmpty() && !windows.contains(request.window)) {
        std::fprintf(stderr, "velmora: --window must be main, about, environment, csv-export or csv-import\n");
        return false;
    }
    return true;
}

// The album CSV windows over an example album in a database of their own,
// so that picturing them never touches the user's albums.
void pictureAlbumWindow(TfrmMain& main, const TScreenshotRequest& request)
{
    QTemporaryDir dir;
    TAlbums albums(dir.filePath(QStringLiteral("Albums.dat")), false);
    TAlbumInfo album;
    album.Title = QStringLiteral("夜明けのライブ");
    album.Artist = QStringLiteral("バンド");
    const char* const titles[] = {"はじまり", "夜明けの歌", "遠い街, 近い空", "アンコール"};
    for (int i = 0; i < 4; ++i) {
        TTrackInfo* track = album.Tracks().Add();
        track->Title = QString::fromUtf8(titles[i]);
        track->Time = QStringLiteral("%1:%2").arg(3 + i).arg(i * 13 % 60, 2, 10, QLatin1Char('0'));
        track->Artist = album.Artist;
    }
    albums.Put(album, -1);
    if (request.window == QLatin1String("csv-export")) {
        TfrmCSVExport window(albums, 0, &main);
        window.cbAlbumTitle->setChecked(true);
        window.edFileName->setText(QStringLiteral("/home/user/アルバム.csv"));
        Screenshot::Write(window, request.file);
        return;
    }
    const QString csv = dir.filePath(QStringLiteral("アルバム.csv"));
    AlbumCSV::TExportOptions options;
    options.albumLine = true;
    AlbumCSV::ExportAlbums(albums, 0, options, csv);
    TfrmCSVImport window(albums, &main);
    window.OnFileRequest = [csv](TFileRequest& file) {
        file.fileName = csv;
        return true;
    };
    window.ChooseFile();
    for (int field : {AlbumCSV::fNo, AlbumCSV::fTitle, AlbumCSV::fTime}) {
        window.lstColumns->setCurrentRow(field);
        window.lstFields->setCurrentRow(field);
        window.Associate();
    }
    window.sbLine->setValue(1);
    Screenshot::Write(window, request.file);
}

int takeScreenshot(TfrmMain& main, const TScreenshotRequest& request)
{
    try {
        if (request.window == QLatin1String("about")) {
            TfrmAbout about(&main, false);
            Screenshot::Write(about, request.file);
        } else if (request.window == QLatin1String("environment")) {
            TfrmEnvironment environment(&main);
            Screenshot::Write(environment, request.file);
        } else if (request.window.startsWith(QLatin1String("csv-"))) {
            pictureAlbumWindow(main, request);
        } else {
            Screenshot::Write(main, request.file);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora: %s\n", qPrintable(ExceptionMessage(e)));
        return 1;
    }
    return 0;
}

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
    TScreenshotRequest screenshot;
    if (!takeScreenshotOptions(arguments, screenshot))
        return 2;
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
    if (screenshot.file.isEmpty()) {
        splash.show();
        QApplication::processEvents();
    }
    data.ReadStartSettings();
    if (!data.OpenDataFiles())
        return 1;

    TfrmMain main(data);
    if (!screenshot.file.isEmpty()) {
        main.show();
        main.StartWithArguments(arguments);
        return takeScreenshot(main, screenshot);
    }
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
