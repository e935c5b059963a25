#include "core/Version.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    if (app.arguments().contains(QStringLiteral("--version"))) {
        std::printf("velmora %s\n", VELMORA_VERSION);
        return 0;
    }
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velmora"));
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
