#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// A file name asked of the user. The window asking fills in everything but
// the answer; the dialog (or a test) sets fileName and filterIndex.
struct TFileRequest {
    enum TKind { Open, Save };
    TKind kind = Open;
    QString title;
    QString filter;         // "caption|pattern|caption|pattern..."
    int filterIndex = 0;    // 0-based
    QString defaultSuffix;  // without a dot
    QString directory;
    QString fileName;
    // Called with the new index when the user picks another filter entry;
    // returns the default suffix that entry gives.
    std::function<QString(int)> suffixForFilter;
};

// The file dialog of the platform over a request; false on Cancel.
bool ExecuteFileDialog(QWidget* parent, TFileRequest& request);
// "caption|pattern|..." as the platform dialog's filter list.
QStringList DialogFilters(const QString& filter);
