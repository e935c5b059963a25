/*
 * Runs the main window of the label editor: it holds one TLabelData document, shows it in a
 * TFaceView, and builds the File, Edit, View and Help menus from actions. File commands run
 * through guarded, so a std::exception becomes an error message, and any command that would
 * replace the document asks ConfirmSave first. Opening and saving record the file in a recent-file
 * history and its folder in a folder history, which later file dialogs start from. Edit-command
 * states are refreshed from focus, clipboard, selection and menu signals, and an event filter on
 * the whole application hides tooltips when hints are off.
 */
#include "app/windows/FMain.h"

#include "app/UDataMain.h"
#include "app/windows/FAbout.h"
#include "app/windows/FEnvironment.h"
#include "core/cfb/CompoundFile.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "core/UHistoryList.h"
#include "core/windows/WaitCursor.h"
#include "core/windows/WindowPlacementWidgets.h"
#include "document/UFaceExport.h"
#include "document/ULabelData.h"
#include "document/UNewDocument.h"
#include "editor/FaceSite.h"
#include "editor/UAction.h"
#include "editor/UDSNotifyCatcher.h"
#include "editor/UStandardDSA.h"
#include "editor/windows/UDrawSiteEx.h"
#include "editor/windows/UTextEditTarget.h"
#include "paper/UPaperInfo.h"
#include "paper/UPaperInfoV2.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

namespace {

const QString kModified = QStringLiteral("データが修正されています\r\n保存しますか？");
const QString kSaveFailed = QStringLiteral("データの保存に失敗しました");
const QString kNotOurData = QStringLiteral("指定されたファイルは「%s」のデータではありません");
const QString kUnsupportedPicture = QStringLiteral("指定された画像形式には対応していません。");
// The filter holds '|'-separated description/pattern pairs, two entries in all; exportPaper treats
// filter index 0 (the *.ppb entry) as the one that gets ".ppb" appended to a name without a
// suffix.
const QString kPaperFilter = QStringLiteral("用紙情報のバックアップ(*.ppb)|*.ppb|すべてのファイル(*.*)|*.*");

// File-scope flag set whenever actAdvancedPaper is toggled. It is read only in createActions to
// set the initial check state, so a later main window shows the last state.
bool gAdvancedPaper = false;

// Expanded on every call. The result goes into the title, the file filters and the error messages.
QString appTitle()
{
    return ExpandMacros(QStringLiteral("$(AppName)"));
}

// Compound files start with this signature, whatever their extension.
bool isCompoundFile(const QString& fileName)
{
    // A file that cannot be opened counts as not compound, so dropFile goes on to the picture
    // check. The signature test sees at most 8 bytes, fewer if the file is shorter.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return cfb::CompoundFile::HasSignature(file.read(8));
}

bool isPictureFile(const QString& fileName)
{
    // The suffix gets a leading dot and is lowercased, e.g. "Photo.JPG" gives ".jpg". Each entry
    // of both semicolon lists is trimmed and lowercased before comparing, so " .JPG" matches. If
    // both lists expand to nothing, SkipEmptyParts leaves no entries and the result is false.
    const QString suffix = QStringLiteral(".") + QFileInfo(fileName).suffix().toLower();
    const QString lists = ExpandMacros(QStringLiteral("$(ImageFileExtentions:inessential);$(PreCheckedImageFileExtentions:inessential)"));
    for (const QString& ext : lists.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (ext.trimmed().toLower() == suffix)
            return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- main window

TfrmMain::TfrmMain(TdataMain& data, QWidget* parent) : QMainWindow(parent), data_(data)
{
    // The order matters. showHints_ is set before the event filter that reads it. Actions exist
    // before the menus that hold them. The view exists before createEditMenus hooks into it.
    // mnuRecent_ exists before the history's OnChange rebuilds it.
    setObjectName(QStringLiteral("frmMain"));
    setMinimumSize(340, 340);
    setAcceptDrops(true);
    hmOpenFile_ = std::make_unique<THistoryList>(QStringLiteral("$(OpenFileHistory)"));
    hmFileFolder_ = std::make_unique<THistoryList>(QStringLiteral("$(LabelDataHistory)"));
    showHints_ = ReadSetting(Setting::DefaultShowHint);
    // Every event in the application, tooltips included, now passes through eventFilter first.
    qApp->installEventFilter(this);

    createActions();
    createMenus();
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    view_ = new TFaceView(this);
    setCentralWidget(view_);
    // A face change can add or remove the paper faces that the Export command depends on.
    connect(view_, &TFaceView::FaceChanged, this, [this] { updateCommands(); });
    createEditMenus();

    setWindowTitle(appTitle());
    document_ = std::make_unique<TLabelData>(data_.ProductDB());
    view_->SetDocument(document_.get());
    RestoreWindowPlacement(this, 800, 600);
    hmOpenFile_->OnChange = [this] { rebuildRecentMenu(); };
    rebuildRecentMenu();
    UpdateTitle();
    updateCommands();
}

TfrmMain::~TfrmMain()
{
    // Focus and clipboard keep changing while the window's parts go: nothing
    // may reach this window once it is no longer whole.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
    view_->NotifyCatcher().OnSelectChanged = nullptr;
    view_->NotifyCatcher().OnMovableChanged = nullptr;
    TDrawSiteActionBase::SetTargetResolver(nullptr);
    TActionList::Instance().OnChange = nullptr;
    // The view (a child, destroyed after the members) must not outlive its
    // document's objects.
    view_->SetDocument(nullptr);
    disconnect(view_, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
    hmOpenFile_->OnChange = nullptr;
}

// The caption is macro-expanded, so "$(AppName)" in a caption shows the application name. Adding
// the action to the window keeps its shortcut working while the window is active, even if no
// visible menu holds it. The window owns the action as its parent.
QAction* TfrmMain::makeAction(const char* name, const QString& caption, const QKeySequence& shortcut)
{
    auto* action = new QAction(ExpandMacros(caption), this);
    action->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    addAction(action);
    return action;
}

void TfrmMain::createActions()
{
    actStartMenu = makeAction("actStartMenu", QStringLiteral("スタートメニュー(&W)..."));
    actNew = makeAction("actNew", QStringLiteral("新規作成(&N)..."), QKeySequence(Qt::CTRL | Qt::Key_N));
    actOpen = makeAction("actOpen", QStringLiteral("開く(&O)..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    actSave = makeAction("actSave", QStringLiteral("保存(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S));
    actSaveAs = makeAction("actSaveAs", QStringLiteral("名前を付けて保存(&A)..."));
    actExport = makeAction("actExport", QStringLiteral("他形式保存(&H)..."));
    actTemplate = makeAction("actTemplate", QStringLiteral("ラベルテンプレートの呼び出し(&T)..."));
    actSelectPaper = makeAction("actSelectPaper", QStringLiteral("用紙/メディア選択(&L)..."));
    actAdjustCD = makeAction("actAdjustCD", QStringLiteral("外円・内円のサイズ調整..."));
    actImportPaper = makeAction("actImportPaper", QStringLiteral("ユーザー用紙情報の取り込み(&I)..."));
    actExportPaper = makeAction("actExportPaper", QStringLiteral("ユーザー用紙情報の保存(&Y)..."));
    actEnvironment = makeAction("actEnvironment", QStringLiteral("環境設定(&E)..."));
    actEnvProxy = makeAction("actEnvProxy", QStringLiteral("環境設定"));
    actPrinterSetup = makeAction("actPrinterSetup", QStringLiteral("プリンタ設定(&R)..."));
    actPrint = makeAction("actPrint", QStringLiteral("印刷(&P)..."), QKeySequence(Qt::CTRL | Qt::Key_P));
    actExit = makeAction("actExit", QStringLiteral("$(AppName)の終了(&X)"));
    actHelp = makeAction("actHelp", QStringLiteral("$(AppName)の使い方(&C)"));
    actUpdatePaper = makeAction("actUpdatePaper", QStringLiteral("用紙情報の更新(&U)..."));
    actAbout = makeAction("actAbout", QStringLiteral("バージョン情報(&A)..."));
    actAdvancedPaper = makeAction("actAdvancedPaper", QStringLiteral("用紙選択機能の拡張"));
    actAdvancedURL = makeAction("actAdvancedURL", QStringLiteral("用紙更新情報のURL変更..."));
    actSheet = makeAction("actSheet", QStringLiteral("ラベルシート表示(&S)"));
    actLayout = makeAction("actLayout", QStringLiteral("ラベル表示(&L)"));
    actPaperInfoToPrinter = makeAction("actPaperInfoToPrinter", QString());
    actAdvancedPaper->setCheckable(true);
    actAdvancedPaper->setChecked(gAdvancedPaper);

    // Open asks ConfirmSave itself, while NewDocument does that check inside. Page numbers 0 and 1
    // match TfrmEnvironment's pgEnvironment and pgInternet. About runs unguarded.
    connect(actNew, &QAction::triggered, this, [this] { guarded([this] { NewDocument(true); }); });
    connect(actOpen, &QAction::triggered, this, [this] {
        guarded([this] {
            if (ConfirmSave())
                OpenDocument(QString());
        });
    });
    connect(actSave, &QAction::triggered, this, [this] { guarded([this] { save(); }); });
    connect(actSaveAs, &QAction::triggered, this, [this] { guarded([this] { saveAs(); }); });
    connect(actExport, &QAction::triggered, this, [this] { guarded([this] { exportFace(); }); });
    connect(actImportPaper, &QAction::triggered, this, [this] { guarded([this] { importPaper(); }); });
    connect(actExportPaper, &QAction::triggered, this, [this] { guarded([this] { exportPaper(); }); });
    connect(actEnvironment, &QAction::triggered, this, [this] { guarded([this] { environment(0); }); });
    connect(actEnvProxy, &QAction::triggered, this, [this] { guarded([this] { environment(1); }); });
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    connect(actHelp, &QAction::triggered, this, [this] { guarded([this] { help(); }); });
    connect(actAbout, &QAction::triggered, this, [this] {
        TfrmAbout about(this);
        about.exec();
    });
    connect(actAdvancedPaper, &QAction::toggled, this, [](bool on) { gAdvancedPaper = on; });

    // Commands whose windows are not built yet stay visible but disabled.
    for (QAction* later : {actStartMenu, actTemplate, actSelectPaper, actAdjustCD, actPrinterSetup, actPrint,
                           actUpdatePaper, actAdvancedURL, actSheet, actLayout, actPaperInfoToPrinter})
        later->setEnabled(false);
}

// The Start and Update menu items are separate actions with their own captions. Each forwards its
// trigger to the real action and copies that action's enabled state whenever it changes.
void TfrmMain::createMenus()
{
    popupFile_ = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    popupFile_->setObjectName(QStringLiteral("popupFile"));
    auto* startItem = popupFile_->addAction(QStringLiteral("Velmoraナビの起動(&W)..."));
    startItem->setEnabled(actStartMenu->isEnabled());
    connect(startItem, &QAction::triggered, actStartMenu, &QAction::trigger);
    connect(actStartMenu, &QAction::changed, startItem, [this, startItem] { startItem->setEnabled(actStartMenu->isEnabled()); });
    popupFile_->addAction(actNew);
    popupFile_->addAction(actOpen);
    // The recent-file submenu sits between Open and Save and is filled by rebuildRecentMenu.
    mnuRecent_ = popupFile_->addMenu(QStringLiteral("最近使ったファイル(&D)"));
    mnuRecent_->setObjectName(QStringLiteral("mnuRecent"));
    popupFile_->addAction(actSave);
    popupFile_->addSeparator();
    popupFile_->addAction(actSaveAs);
    popupFile_->addSeparator();
    popupFile_->addAction(actExport);
    popupFile_->addAction(actTemplate);
    popupFile_->addSeparator();
    popupFile_->addAction(actSelectPaper);
    popupFile_->addAction(actAdjustCD);
    popupFile_->addAction(actImportPaper);
    popupFile_->addAction(actExportPaper);
    popupFile_->addSeparator();
    popupFile_->addAction(actEnvironment);
    popupFile_->addSeparator();
    popupFile_->addAction(actPrinterSetup);
    popupFile_->addAction(actPrint);
    popupFile_->addSeparator();
    popupFile_->addAction(actExit);

    QMenu* view = menuBar()->addMenu(QStringLiteral("表示(&V)"));
    view->addAction(actLayout);
    view->addAction(actSheet);

    popupHelp_ = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    popupHelp_->setObjectName(QStringLiteral("popupHelp"));
    popupHelp_->addAction(actHelp);
    auto* updateItem = popupHelp_->addAction(QStringLiteral("用紙/メディア情報のアップデート(&U)..."));
    updateItem->setEnabled(actUpdatePaper->isEnabled());
    connect(updateItem, &QAction::triggered, actUpdatePaper, &QAction::trigger);
    connect(actUpdatePaper, &QAction::changed, updateItem, [this, updateItem] { updateItem->setEnabled(actUpdatePaper->isEnabled()); });
    popupHelp_->addAction(actAbout);
    popupHelp_->addAction(actAdvancedPaper);
    popupHelp_->addAction(actAdvancedURL);
    // This runs each time the Help menu opens, so a changed setting or a help file that appears or
    // disappears shows up without a restart. It also runs once now so the first state is right.
    auto special = [this] {
        const bool on = ReadSetting(Setting::EnableSpecialMenu);
        actAdvancedPaper->setVisible(on);
        actAdvancedURL->setVisible(on);
        const QString helpFile = ExpandMacros(QStringLiteral("$(SysHelpFile:inessential)"));
        actHelp->setEnabled(!helpFile.isEmpty() && QFileInfo::exists(helpFile));
    };
    connect(popupHelp_, &QMenu::aboutToShow, this, special);
    special();
}

void TfrmMain::createEditMenus()
{
    // The edit actions are added to the window so their shortcuts work without opening a menu.
    editActions_ = std::make_unique<TStandardActions>(this);
    TStandardActions& a = *editActions_;
    for (TDrawSiteActionBase* action : a.All())
        addAction(action);
    // Splitting texts comes with the layout window.
    a.actSplitText->setVisible(false);

    popupEdit_ = new QMenu(QStringLiteral("編集(&E)"), this);
    popupEdit_->setObjectName(QStringLiteral("popupEdit"));
    // At this point the top-level menus are File, View and Help, so index 1 is View and Edit goes
    // between File and View. If there were fewer than two menus, value(1) would be null and
    // insertMenu would append Edit instead.
    menuBar()->insertMenu(menuBar()->actions().value(1), popupEdit_);
    popupEdit_->addAction(a.actUndo);
    popupEdit_->addAction(a.actRedo);
    popupEdit_->addSeparator();
    popupEdit_->addAction(a.actCut);
    popupEdit_->addAction(a.actCopy);
    popupEdit_->addAction(a.actPaste);
    popupEdit_->addAction(a.actClear);
    popupEdit_->addSeparator();
    popupEdit_->addAction(a.actSelectAll);
    popupEdit_->addSeparator();
    popupEdit_->addAction(a.actBringToFront);
    popupEdit_->addAction(a.actSendToBack);
    popupEdit_->addSeparator();
    QMenu* turn = popupEdit_->addMenu(QStringLiteral("回転(&R)"));
    turn->addAction(a.actRotate90);
    turn->addAction(a.actRotate180);
    turn->addAction(a.actRotate270);
    popupEdit_->addAction(a.actVertText);
    popupEdit_->addAction(a.actHorzText);
    popupEdit_->addSeparator();
    popupEdit_->addAction(a.actLock);
    popupEdit_->addAction(a.actUnlock);
    popupEdit_->addAction(a.actDontPrint);
    popupEdit_->addAction(a.actDoPrint);
    popupEdit_->addSeparator();
    popupEdit_->addAction(a.actEditProperty);

    // The context menu shares the Edit menu's action objects and its rotate submenu, so enabling
    // an action changes both menus.
    popupSite_ = new QMenu(this);
    popupSite_->setObjectName(QStringLiteral("popupSite"));
    popupSite_->addAction(a.actCut);
    popupSite_->addAction(a.actCopy);
    popupSite_->addAction(a.actPaste);
    popupSite_->addAction(a.actClear);
    popupSite_->addSeparator();
    popupSite_->addAction(a.actBringToFront);
    popupSite_->addAction(a.actSendToBack);
    popupSite_->addMenu(turn);
    popupSite_->addSeparator();
    popupSite_->addAction(a.actLock);
    popupSite_->addAction(a.actUnlock);
    popupSite_->addSeparator();
    popupSite_->addAction(a.actEditProperty);
    view_->PopupMenu = popupSite_;

    // The commands act on a focused text field, else on the face's site.
    TDrawSiteActionBase::SetTargetResolver([this] {
        // A focused text field wins. The draw site is used only when no text field has focus and
        // the site is visible; otherwise both targets stay empty.
        TActionTarget target;
        target.text = TextEditTargetOf(QApplication::focusWidget());
        if (!target.text && view_->DrawSite()->isVisible())
            target.site = view_->DrawSite();
        return target;
    });
    // States are recomputed whenever they might have changed: a menu opening, a focus change, a
    // clipboard change, a change in the shared action list, or a change in selection or
    // movability.
    for (QMenu* menu : {popupEdit_, popupSite_, turn})
        connect(menu, &QMenu::aboutToShow, this, [this] { updateEditCommands(); });
    connect(qApp, &QApplication::focusChanged, this, [this] { updateEditCommands(); });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { updateEditCommands(); });
    TActionList::Instance().OnChange = [this] { updateEditCommands(); };
    view_->NotifyCatcher().OnSelectChanged = [this] { updateEditCommands(); };
    view_->NotifyCatcher().OnMovableChanged = [this] { updateEditCommands(); };
    // After any edit command, the states and the title are refreshed at once instead of waiting
    // for the next menu opening.
    for (TDrawSiteActionBase* action : a.All()) {
        connect(action, &QAction::triggered, this, [this] {
            updateEditCommands();
            UpdateTitle();
        });
    }
    connect(view_, &TFaceView::Edited, this, [this] {
        updateEditCommands();
        UpdateTitle();
    });
    updateEditCommands();
}

void TfrmMain::updateEditCommands()
{
    TDrawSiteActionBase::UpdateAll();
}

void TfrmMain::rebuildRecentMenu()
{
    // The whole submenu is rebuilt on each history change. Each captured path is a copy, so it
    // stays valid after the next rebuild.
    mnuRecent_->clear();
    const QStringList files = hmOpenFile_->Items();
    for (int i = 0; i < files.size(); ++i) {
        const QString file = files[i];
        QString caption = QDir::toNativeSeparators(file);
        // '&' is doubled so it shows literally, and the first nine entries get "&1" to "&9"
        // accelerators. For example, the third file "C:/a&b.vmd" shows as "&3 C:\a&&b.vmd" on
        // Windows.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = mnuRecent_->addAction(i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(caption) : caption);
        item->setData(file);
        connect(item, &QAction::triggered, this, [this, file] { guarded([this, file] { openRecent(file); }); });
    }
    mnuRecent_->addSeparator();
    QAction* clear = mnuRecent_->addAction(QStringLiteral("履歴の消去"));
    clear->setObjectName(QStringLiteral("actClearRecent"));
    connect(clear, &QAction::triggered, this, [this] { hmOpenFile_->Clear(); });
    // With no history the submenu is disabled, so its clear item cannot be reached.
    mnuRecent_->menuAction()->setEnabled(!files.isEmpty());
}

void TfrmMain::updateCommands()
{
    // Export needs paper info with at least one face; a missing document or paper info counts as
    // none.
    const bool hasPaper = document_ && document_->PaperInfo() && document_->PaperInfo()->GetFaceCount() > 0;
    actExport->setEnabled(hasPaper);
}

void TfrmMain::guarded(const std::function<void()>& command)
{
    // Only std::exception is caught here; any other exception type passes on to the caller.
    try {
        command();
    } catch (const std::exception& e) {
        ReportUnexpectedError(ExceptionMessage(e));
    }
}

bool TfrmMain::askFile(TFileRequest& request)
{
    // A request without a folder starts in the most recent folder from the folder history, or in
    // the home folder if that history is empty.
    if (request.directory.isEmpty()) {
        const QStringList folders = hmFileFolder_->Items();
        request.directory = folders.isEmpty() ? QDir::homePath() : folders.first();
    }
    // When OnFileRequest is set, it answers the request instead of a dialog. Callers also treat an
    // empty file name as cancelled.
    if (OnFileRequest)
        return OnFileRequest(request);
    return ExecuteFileDialog(this, request);
}

void TfrmMain::UpdateTitle()
{
    // Only the name part is shown, e.g. "/home/u/cd.vmd" shows "cd.vmd". The name is substituted
    // into the TitleBarFormat macro.
    const QString name = fileName_.isEmpty() ? QStringLiteral("新規作成") : QFileInfo(fileName_).fileName();
    setWindowTitle(Format(ExpandMacros(QStringLiteral("$(TitleBarFormat)")), {name}));
}

void TfrmMain::StoreEditedFace()
{
    // Moves the view's pending face edits into the document; save and export call this before
    // writing.
    view_->StoreFace();
}

bool TfrmMain::ConfirmSave()
{
    // Unsaved face edits in the view count as much as changes to the document.
    if (!document_->Modified() && !view_->FaceModified())
        return true;
    const int answer =
        ShowMessageBox(kModified, {TMsgButton::Yes, TMsgButton::No, TMsgButton::Cancel}, 2, 0);
    // No goes ahead and discards the changes. Cancel, or closing the box, returns false.
    if (answer == mrNo)
        return true;
    if (answer != mrYes)
        return false;
    // The save runs through the action, and so through guarded. The caller goes ahead only if both
    // flags are clear afterwards, so a cancelled Save As or a failed save keeps the current
    // document.
    actSave->trigger();
    return !document_->Modified() && !view_->FaceModified();
}

void TfrmMain::replaceDocument(std::unique_ptr<TLabelData> document, const QString& fileName)
{
    // The view is detached first so it never points at the old document while the move assignment
    // destroys it.
    view_->SetDocument(nullptr);
    document_ = std::move(document);
    fileName_ = fileName;
    view_->SetDocument(document_.get());
    UpdateTitle();
    updateCommands();
}

bool TfrmMain::NewDocument(bool useDefaults)
{
    Q_UNUSED(useDefaults);  // no paper selection window yet: always the defaults
    if (!ConfirmSave())
        return false;
    std::unique_ptr<TLabelData> document;
    // With a paper database loaded, the new document is built from its defaults; otherwise it is
    // an empty TLabelData.
    if (TPapersV2* papers = data_.Papers())
        document = CreateDefaultDocument(*papers, data_.ProductDB());
    else
        document = std::make_unique<TLabelData>(data_.ProductDB());
    // Marked unmodified so an immediate New, Open or close does not ask to save.
    document->SetModified(false);
    replaceDocument(std::move(document), QString());
    return true;
}

void TfrmMain::addToHistories(const QString& fileName)
{
    // The absolute path goes into the recent-file list, and its folder goes into the folder
    // history that askFile starts from.
    const QString absolute = QFileInfo(fileName).absoluteFilePath();
    hmOpenFile_->Add(absolute);
    hmFileFolder_->Add(QFileInfo(absolute).absolutePath());
}

bool TfrmMain::OpenDocument(const QString& fileName, int sheet, int face)
{
    QString file = fileName;
    // An empty name means the user picks the file.
    if (file.isEmpty()) {
        TFileRequest request;
        request.kind = TFileRequest::Open;
        request.title = QStringLiteral("開く");
        request.filter = Format(ExpandMacros(QStringLiteral("$(OpenDataFilter)")),
                                {appTitle(), QStringLiteral("vmd"), QStringLiteral("vmd")});
        request.defaultSuffix = QStringLiteral("vmd");
        if (!askFile(request) || request.fileName.isEmpty())
            return false;
        file = request.fileName;
    }
    if (!QFileInfo(file).isFile()) {
        // A missing file is dropped from the recent list, which triggers a menu rebuild, so a
        // stale menu entry disappears.
        hmOpenFile_->Remove(QFileInfo(file).absoluteFilePath());
        ShowError(Messages::FileNotFound(), {appTitle()});
        return false;
    }

    auto document = std::make_unique<TLabelData>(data_.ProductDB());
    {
        const TWaitCursor wait;
        // Load errors are not caught here; they reach the caller's guarded or StartWithArguments.
        // The wait cursor lasts only for the load.
        document->LoadFromFile(file);
    }

    try {
        if (TPapersV2* papers = data_.Papers()) {
            if (TPaperInfo* paper = document->PaperInfo())
                ConvertGroupName(*papers, *paper);
        }
        // The sheet and face are chosen before the document replaces the
        // open one, so that a failure leaves the open document as it was.
        if (sheet != -1)
            document->SelectSheet(sheet);
        // -1 for the sheet or the face keeps what the loaded file selected.
        if (face != -1)
            document->CurrentLabelNo = face;
        document->SetModified(false);
    } catch (const Exception&) {
        // These steps failing counts as a file of another kind; the file leaves the recent list
        // and the open document stays unchanged.
        hmOpenFile_->Remove(QFileInfo(file).absoluteFilePath());
        ShowError(kNotOurData, {appTitle()});
        return false;
    }
    replaceDocument(std::move(document), QFileInfo(file).absoluteFilePath());
    addToHistories(file);
    return true;
}

void TfrmMain::StartWithArguments(const QStringList& arguments)
{
    bool opened = false;
    // Only the first argument is used, and only if it names an existing file. Any failure, thrown
    // or returned, falls back to a new document.
    if (!arguments.isEmpty() && QFileInfo(arguments.first()).isFile()) {
        try {
            opened = OpenDocument(arguments.first());
        } catch (const std::exception& e) {
            ReportUnexpectedError(ExceptionMessage(e));
        }
    }
    if (!opened)
        guarded([this] { NewDocument(true); });
    // Started is set whether a file was opened or not.
    data_.Started = true;
}

bool TfrmMain::save()
{
    // Without a name, saveAs asks for one and then calls back into save with fileName_ set.
    if (fileName_.isEmpty())
        return saveAs();
    StoreEditedFace();
    // LastSave is stamped before writing so the file carries the new time. It is put back on
    // failure so the document never claims a save that did not happen.
    const double previousSave = document_->LastSave;
    document_->LastSave = DateTime::Now();
    bool saved = true;
    {
        const TWaitCursor wait;
        try {
            document_->SaveToFile(fileName_);
        } catch (const Exception&) {
            saved = false;
        }
    }
    if (!saved) {
        document_->LastSave = previousSave;
        ShowError(kSaveFailed);
        return false;
    }
    // On success the title is refreshed and the file moves to the top of both histories.
    UpdateTitle();
    addToHistories(fileName_);
    return true;
}

bool TfrmMain::saveAs()
{
    TFileRequest request;
    request.kind = TFileRequest::Save;
    request.title = QStringLiteral("名前を付けて保存");
    request.filter = Format(ExpandMacros(QStringLiteral("$(OpenDataFilter)")),
                            {appTitle(), QStringLiteral("vmd"), QStringLiteral("vmd")});
    request.defaultSuffix = QStringLiteral("vmd");
    // The dialog starts in the current file's folder with its name.
    if (!fileName_.isEmpty()) {
        request.directory = QFileInfo(fileName_).absolutePath();
        request.fileName = fileName_;
    }
    if (!askFile(request) || request.fileName.isEmpty())
        return false;
    QString file = request.fileName;
    // A suffix is added only when the name has none and the first filter was chosen, e.g. "label"
    // gives "label.vmd". With another filter, "label" stays as typed.
    if (QFileInfo(file).suffix().isEmpty() && request.filterIndex == 0)
        file += QStringLiteral(".vmd");
    const QString previous = fileName_;
    // save writes to fileName_, so the new name is set first and restored if saving fails.
    // fileName_ is not empty now, so save does not call saveAs again.
    fileName_ = QFileInfo(file).absoluteFilePath();
    if (!save()) {
        fileName_ = previous;
        UpdateTitle();
        return false;
    }
    return true;
}

void TfrmMain::exportFace()
{
    TFileRequest request;
    request.kind = TFileRequest::Save;
    request.title = QStringLiteral("他形式保存");
    request.filter = FaceExport::Filter();
    request.filterIndex = 0;
    request.defaultSuffix = FaceExport::DefaultExtension(0);
    // Lets the dialog switch the default suffix when the user changes the filter.
    request.suffixForFilter = [](int index) { return FaceExport::DefaultExtension(index); };
    if (!fileName_.isEmpty())
        request.fileName = QFileInfo(fileName_).completeBaseName();
    if (!askFile(request) || request.fileName.isEmpty())
        return;
    // The index is kept within the entries, e.g. -1 becomes 0, and 9 with three entries becomes 2.
    const int entry = std::clamp(request.filterIndex, 0, int(FaceExport::Entries().size()) - 1);
    QString file = request.fileName;
    if (QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + FaceExport::DefaultExtension(entry);
    StoreEditedFace();
    const FaceExport::TExportEntry& chosen = FaceExport::Entries()[entry];
    const TWaitCursor wait;
    // Exports the current label at screen resolution with the chosen entry's scale and kind.
    // Errors reach guarded, so the message below is never shown for a failed export.
    FaceSite::ExportFace(*document_, document_->CurrentLabelNo, FaceExport::ScreenDpi, chosen.scale, file,
                         chosen.kind);
}

void TfrmMain::importPaper()
{
    TFileRequest request;
    request.kind = TFileRequest::Open;
    request.title = QStringLiteral("ユーザー用紙情報の選択");
    request.filter = kPaperFilter;
    request.defaultSuffix = QStringLiteral("ppb");
    if (!askFile(request) || request.fileName.isEmpty())
        return;
    // If the import throws, guarded reports it and the confirmation is not shown.
    data_.ImportUserPapers(request.fileName);
    ShowError(QStringLiteral("ユーザー用紙情報を取り込みました"));
}

void TfrmMain::exportPaper()
{
    TFileRequest request;
    request.kind = TFileRequest::Save;
    request.title = QStringLiteral("ユーザー用紙情報の保存");
    request.filter = kPaperFilter;
    request.defaultSuffix = QStringLiteral("ppb");
    if (!askFile(request) || request.fileName.isEmpty())
        return;
    QString file = request.fileName;
    // As in saveAs, ".ppb" is appended only to a name without a suffix when the first filter was
    // chosen.
    if (QFileInfo(file).suffix().isEmpty() && request.filterIndex == 0)
        file += QStringLiteral(".ppb");
    // The backup replaces an existing file only once it is complete.
    data_.ExportUserPapers(file);
    ShowError(QStringLiteral("ユーザー用紙情報を保存しました"));
}

void TfrmMain::environment(int page)
{
    TfrmEnvironment dialog(this, TfrmEnvironment::TPage(page));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Re-reading the hint setting after OK makes eventFilter follow the new value at once. Cancel
    // leaves the old value.
    showHints_ = ReadSetting(Setting::DefaultShowHint);
}

void TfrmMain::help()
{
    const QString file = ExpandMacros(QStringLiteral("$(SysHelpFile:inessential)"));
    // Opens the help file with the desktop's default handler; if it is missing, nothing happens,
    // and actHelp is disabled then as well.
    if (!file.isEmpty() && QFileInfo::exists(file))
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void TfrmMain::openRecent(const QString& fileName)
{
    if (ConfirmSave())
        OpenDocument(fileName);
}

void TfrmMain::dropFile(const QString& fileName)
{
    // The window comes to the front because the drop may have come from another application.
    raise();
    activateWindow();
    // A compound file is opened whatever its extension, after the usual save prompt.
    if (isCompoundFile(fileName)) {
        if (ConfirmSave())
            OpenDocument(fileName);
        return;
    }
    if (isPictureFile(fileName)) {
        // Pictures are placed by the layout editor; the view has none yet.
        statusBar()->showMessage(QStringLiteral("画像の配置はラベル表示で行います"), 4000);
        return;
    }
    ShowError(kUnsupportedPicture);
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open when the user cancels or saving fails. The window
    // placement is saved only on a real close.
    if (!ConfirmSave()) {
        event->ignore();
        return;
    }
    SaveWindowPlacement(this);
    event->accept();
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only a drag of exactly one local file is accepted; anything else gets no drop cursor.
    if (urls.size() == 1 && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // The same test is repeated because the drop event can carry different data than the
    // drag-enter event.
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    const QString file = urls.first().toLocalFile();
    guarded([this, file] { dropFile(file); });
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows tooltip events for every widget in the application while hints are
    // off; all other events pass through.
    if (event->type() == QEvent::ToolTip && !showHints_)
        return true;
    return QMainWindow::eventFilter(watched, event);
}
