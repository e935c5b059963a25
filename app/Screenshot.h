#pragma once

#include <QImage>
#include <QString>

class QWidget;

// Pictures of the program's windows as a user sees them, painted by the
// windows themselves, on a screen or on the offscreen platform: the manual's
// pictures, the tests' views of their windows, and `velmora --screenshot`.
namespace Screenshot {

// Shows the window if need be, lets it lay itself out and paint, and returns
// what it shows.
QImage Grab(QWidget& window);

// Grab, written as PNG (beside the target and renamed into place). Raises
// Exception when the file cannot be written.
void Write(QWidget& window, const QString& fileName);

}  // namespace Screenshot
