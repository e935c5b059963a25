#pragma once

#include "core/Format.h"
#include "core/MacroTable.h"
#include "core/Mcrstr.h"

#include <QList>
#include <QString>

#include <functional>

// Start conditions the program checks before its main window opens.
enum class TExecuteConditionItem { ecNeedHighColor = 1, ecNeedPrinter = 2, ecExclusive = 4, ecPowerUsers = 8 };

// The kinds of button a message can offer, and what clicking them returns.
enum class TMsgButton { OK = 1, Cancel = 2, Yes = 4, No = 5 };
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };
TModalResult ModalResultOf(TMsgButton button);

// One message to show: its (expanded and filled-in) text, one to three
// buttons, and which of them Escape and Enter stand for.
struct TMessageRequest {
    QString text;
    QList<TMsgButton> buttons{TMsgButton::OK};
    int cancelIndex = 0;
    int defaultIndex = 0;
};

// What a message returns when it is closed without a click: the cancel
// button's result, else the only button's, else mrCancel.
TModalResult CancelResult(const TMessageRequest& request);

// The application frame: owner of the program's macro table, its settings
// location and the handlers through which the core reaches the user. There is
// at most one; everything that uses it also works without it.
class TAppFrame {
public:
    TAppFrame();
    ~TAppFrame();
    TAppFrame(const TAppFrame&) = delete;
    TAppFrame& operator=(const TAppFrame&) = delete;

    // The one frame, or nullptr before it is created and after it is gone.
    static TAppFrame* Instance();

    TMacroString& Macro() { return macro_; }
    void SetMacro(const TMacroString& table) { macro_.SetLines(table.Lines()); }

    int ExecuteCondition = 0;  // a set of TExecuteConditionItem bits

    // The settings file that stands for the registry's current-user hive.
    QString SettingsFile() const { return settingsFile_; }
    void SetSettingsFile(const QString& path) { settingsFile_ = path; }

    // Shows a message and returns the modal result of the clicked button.
    std::function<int(const TMessageRequest&)> OnMessageBox;
    // Reports a failure that nobody else handled.
    std::function<void(const QString& message)> OnException;

private:
    TMacroString macro_;
    QString settingsFile_;
};

// Gives the frame the program's macro table, with the values of this run
// (paths, version) added, and the settings file of that run's user.
void LoadProgramMacros(TAppFrame& frame, const TRuntimeInfo& runtime = CurrentRuntimeInfo());

// Presenter used when no frame or no OnMessageBox handler exists. The GUI
// program installs a standard dialog; without one, the message goes to
// standard error and the cancel button's result (or the only button's) is
// returned, so headless runs never block or agree to anything silently.
void SetFallbackMessagePresenter(std::function<int(const TMessageRequest&)> presenter);

// $(...) expansion with the frame's table; the text itself without a frame.
QString ExpandMacros(const QString& text);

// Expands the text's macros first, then fills in the arguments. Arguments are
// never expanded or scanned: a file name containing "$(" or "%" is shown as
// it is.
int ShowMessageBox(const QString& text, const QList<TMsgButton>& buttons, int cancelIndex, int defaultIndex,
                   const QList<FormatArg>& args = {});
void ShowError(const QString& text, const QList<FormatArg>& args = {});
bool Confirm(const QString& text, const QList<FormatArg>& args = {});
