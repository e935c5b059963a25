#pragma once

#include "core/Exception.h"
#include "core/MacroTable.h"
#include "core/UAppFrame.h"
#include "paper/UPurposeInfo.h"

#include <QString>

#include <memory>

class TPapersV2;
class TProductDB;
class TSingleInstance;
class IDiscPrintPlacement;

// What the start conditions are checked against; the program takes it from
// the screen and the print system, tests give their own.
struct TStartEnvironment {
    int colorDepth = 24;     // bits per pixel of the primary screen
    QString defaultPrinter;  // empty when the machine has none at all
    QString runtimeDir;      // where the single-instance lock lives; empty: the user's runtime folder
};

// The screen's depth (24 without a screen) and the default printer.
TStartEnvironment CurrentStartEnvironment();

// The printer a new print job goes to: the print system's default printer,
// or else the program's own PDF printer, so that the program also works on
// a machine without printers.
QString DefaultPrinterName();
QString BuiltInPdfPrinterName();

// The state of a data file the program needs to write.
enum class TDataFileState { Ok, Missing, ReadOnly };
TDataFileState CheckDataFile(const QString& path);

// Copies a shipped file to the user's data folder when the user has no copy
// yet (the folder is created). The copy appears complete or not at all.
// False when there was nothing to copy or the copy failed.
bool InstallShippedFile(const QString& shipped, const QString& target);

// The main data module: owner of the application frame and of the services
// every window shares for the whole run (macro table and settings, the
// paper catalogue, the product database). Created first, destroyed last; at
// most one exists.
class TdataMain {
public:
    // Creates the frame with the program's macro table for this run.
    explicit TdataMain(const TRuntimeInfo& runtime = CurrentRuntimeInfo());
    ~TdataMain();
    TdataMain(const TdataMain&) = delete;
    TdataMain& operator=(const TdataMain&) = delete;

    static TdataMain* Instance();

    TAppFrame& AppFrame() { return *frame_; }

    // The start conditions of the frame's ExecuteCondition. Shows the
    // message of the first that fails and returns false: the program ends.
    // The single-instance lock taken here is held until this module goes.
    bool CheckExecuteConditions(const TStartEnvironment& env);

    // Reads the settings that apply for the whole run.
    void ReadStartSettings();

    // Installs the user's copies of the shipped catalogue and product
    // database when missing, checks them, opens the catalogue (with the
    // user's own papers) and the product database. On failure the message is
    // shown and false returned: the program ends.
    bool OpenDataFiles();

    TPapersV2* Papers() const { return papers_.get(); }
    TProductDB* ProductDB() const { return productDB_.get(); }

    // The printer chosen at start (never empty after CheckExecuteConditions).
    const QString& PrinterName() const { return printerName_; }

    // Merges the user papers of a backup file into the catalogue.
    void ImportUserPapers(const QString& fileName);
    // Writes the user papers to a backup file (replacing it only when the new
    // file is complete).
    void ExportUserPapers(const QString& fileName);
    // Writes the user papers to $(UserPaperInfo) when the catalogue changed
    // since it was loaded; done when the module goes. Failures are shown.
    void SaveUserPapersIfChanged();

    bool Started = false;  // the first idle work has run

private:
    std::unique_ptr<TAppFrame> frame_;
    // Old purpose identifiers in papers read while the program runs are
    // translated or dropped by the program's rules.
    TPurposeValidatorScope purposeValidator_;
    std::unique_ptr<TSingleInstance> instance_;
    std::unique_ptr<TPapersV2> papers_;
    std::unique_ptr<TProductDB> productDB_;
    std::shared_ptr<IDiscPrintPlacement> placement_;
    QString printerName_;
};

// Shows a failure nobody else handled as "$(SysMsgUnexpected)" with its
// message.
void ReportUnexpectedError(const QString& message);
