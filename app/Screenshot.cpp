/*
 * Captures a window's own painting as an image and stores it as a PNG file.
 */
#include "app/Screenshot.h"

#include "core/AtomicFile.h"

#include <QApplication>
#include <QBuffer>
#include <QWidget>

namespace Screenshot {

QImage Grab(QWidget& window)
{
    if (!window.isVisible())
        window.show();
    // Layouts and deferred updates settle over a few turns of the loop.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    return window.grab().toImage();
}

void Write(QWidget& window, const QString& fileName)
{
    const QImage image = Grab(window);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is encoded into memory first, so a failed encoding raises before any file is
    // touched; AtomicFile then puts the finished bytes in place.
    if (image.isNull() || !image.save(&buffer, "PNG"))
        throw Exception(QStringLiteral("「%1」: 画面を取り込めませんでした").arg(fileName));
    AtomicFile::WriteAll(fileName, bytes);
}

}  // namespace Screenshot
