#pragma once

#include "album/UCsvUtil.h"
#include "core/windows/FileDialog.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class TAlbums;

// Chooses the fields, their order and the options of an album CSV export,
// shows the lines of one album and writes the file. The fields' check marks,
// the three options and the file name stay as the user left them until the
// program ends; the order starts afresh each time.
class TfrmCSVExport : public QDialog {
    Q_OBJECT
public:
    TfrmCSVExport(const TAlbums& albums, int albumIndex, QWidget* parent = nullptr);

    // The options as the window shows them now.
    AlbumCSV::TExportOptions Options() const;
    QString FileName() const;
    // The album the preview shows (0-based).
    int PreviewIndex() const;

    // Asks for the file name; tests answer instead of a dialog.
    std::function<bool(TFileRequest&)> OnFileRequest;

    // Writes the file through the progress window; true when it was written.
    bool RunExport();

    QListWidget* lstFields = nullptr;
    QPushButton* btnUp = nullptr;
    QPushButton* btnDown = nullptr;
    QCheckBox* cbHeader = nullptr;
    QCheckBox* cbAlbumTitle = nullptr;
    QCheckBox* cbAllAlbums = nullptr;
    QLineEdit* edFileName = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPlainTextEdit* memPreview = nullptr;
    QScrollBar* sbAlbum = nullptr;
    QLabel* lblAlbum = nullptr;
    QPushButton* btnOK = nullptr;

    // Asks for the file name as "参照" does.
    void Browse();

private:
    void moveField(int delta);
    void updateState();

    const TAlbums& albums_;
};
