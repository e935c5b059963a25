#pragma once

#include "album/UCsvUtil.h"
#include "core/windows/FileDialog.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QScrollBar;
class TAlbums;

// Associates the columns of a CSV file with the album fields and imports
// the file into the album database. The file is asked for as soon as the
// window is on screen; cancelling that closes the window.
class TfrmCSVImport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCSVImport(TAlbums& albums, QWidget* parent = nullptr);

    // Asks for the file; tests answer instead of a dialog.
    std::function<bool(TFileRequest&)> OnFileRequest;

    // Asks for the file and loads it; false when the user cancelled.
    bool ChooseFile();
    // Loads the lines of a file (a failure is shown and leaves no lines).
    void LoadFile(const QString& fileName);
    const QStringList& Lines() const { return lines_; }
    const AlbumCSV::TImportColumns& Columns() const { return columns_; }

    // "→": the selected column to the selected field, when the column is
    // free; "←": the selected field loses its column.
    void Associate();
    void Dissociate();

    // Imports through the progress window; true when it succeeded.
    bool RunImport();
    // Albums appended by the last import.
    int Imported() const { return imported_; }

    QListWidget* lstColumns = nullptr;
    QListWidget* lstFields = nullptr;
    QScrollBar* sbLine = nullptr;
    QLabel* lblLine = nullptr;
    QPushButton* btnAssociate = nullptr;
    QPushButton* btnDissociate = nullptr;
    QPushButton* btnOK = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showLine();
    void showFields();
    void updateState();

    TAlbums& albums_;
    QStringList lines_;
    AlbumCSV::TImportColumns columns_;
    bool asked_ = false;
    int imported_ = 0;
};
