#pragma once

#include "app/windows/UFaceView.h"
#include "core/windows/FileDialog.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
struct TStandardActions;
class QLabel;
class QMenu;
class TdataMain;
class THistoryList;
class TLabelData;

// The main window: owner of the one open document, its file commands, the
// export of a face and the settings commands.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(TdataMain& data, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Opens a document (after the caller's ConfirmSave). Without a name the
    // open dialog asks for one. A file that cannot be read raises.
    bool OpenDocument(const QString& fileName, int sheet = -1, int face = -1);
    // A new document on the default paper, after ConfirmSave.
    bool NewDocument(bool useDefaults = true);
    // True when the caller may discard the document.
    bool ConfirmSave();
    void UpdateTitle();
    // Makes the editor store its face into the document (no editor yet).
    void StoreEditedFace();

    // The first idle moment after start: the document named on the command
    // line, or a new one. A document that cannot be read is reported and the
    // program goes on with a new document.
    void StartWithArguments(const QStringList& arguments);

    TLabelData& Document() const { return *document_; }
    const QString& FileName() const { return fileName_; }
    THistoryList& RecentFiles() const { return *hmOpenFile_; }
    THistoryList& FolderHistory() const { return *hmFileFolder_; }
    TFaceView* FaceView() const { return view_; }
    // The editing commands of the face on the site (the 編集 menu).
    TStandardActions& EditActions() const { return *editActions_; }
    QMenu* EditMenu() const { return popupEdit_; }
    QMenu* SitePopupMenu() const { return popupSite_; }
    QMenu* RecentMenu() const { return mnuRecent_; }

    // Asks the user for a file name; tests answer instead of a dialog.
    std::function<bool(TFileRequest&)> OnFileRequest;

    // The commands, named as in the program's command table.
    QAction* actStartMenu = nullptr;
    QAction* actNew = nullptr;
    QAction* actOpen = nullptr;
    QAction* actSave = nullptr;
    QAction* actSaveAs = nullptr;
    QAction* actExport = nullptr;
    QAction* actTemplate = nullptr;
    QAction* actSelectPaper = nullptr;
    QAction* actAdjustCD = nullptr;
    QAction* actImportPaper = nullptr;
    QAction* actExportPaper = nullptr;
    QAction* actEnvironment = nullptr;
    QAction* actEnvProxy = nullptr;
    QAction* actPrinterSetup = nullptr;
    QAction* actPrint = nullptr;
    QAction* actExit = nullptr;
    QAction* actHelp = nullptr;
    QAction* actUpdatePaper = nullptr;
    QAction* actAbout = nullptr;
    QAction* actAdvancedPaper = nullptr;
    QAction* actAdvancedURL = nullptr;
    QAction* actSheet = nullptr;
    QAction* actLayout = nullptr;
    QAction* actPaperInfoToPrinter = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* makeAction(const char* name, const QString& caption, const QKeySequence& shortcut = {});
    void createActions();
    void createMenus();
    void createEditMenus();
    void updateEditCommands();
    void rebuildRecentMenu();
    void updateCommands();
    bool askFile(TFileRequest& request);
    // Runs a command; failures nobody handled are reported.
    void guarded(const std::function<void()>& command);
    void replaceDocument(std::unique_ptr<TLabelData> document, const QString& fileName);
    void addToHistories(const QString& fileName);

    bool save();
    bool saveAs();
    void exportFace();
    void importPaper();
    void exportPaper();
    void environment(int page);
    void help();
    void openRecent(const QString& fileName);
    void dropFile(const QString& fileName);

    TdataMain& data_;
    std::unique_ptr<TLabelData> document_;
    QString fileName_;
    std::unique_ptr<THistoryList> hmOpenFile_;
    std::unique_ptr<THistoryList> hmFileFolder_;
    QMenu* popupFile_ = nullptr;
    QMenu* popupHelp_ = nullptr;
    QMenu* popupEdit_ = nullptr;
    QMenu* popupSite_ = nullptr;
    std::unique_ptr<TStandardActions> editActions_;
    QMenu* mnuRecent_ = nullptr;
    TFaceView* view_ = nullptr;
    bool showHints_ = true;
};
