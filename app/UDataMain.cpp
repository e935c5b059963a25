/*
 * Builds and tears down the program's shared run-time services. The constructor creates the frame
 * with its macros and records itself as the instance; main then calls CheckExecuteConditions,
 * ReadStartSettings and OpenDataFiles in that order, and each false return ends the program.
 * OpenDataFiles fills papers_, productDB_ and the disc placement that TLabelData reads. The
 * destructor saves changed user papers and releases the placement before the catalogue it points
 * into. Free helpers probe the start environment, check data files and copy shipped files into
 * place.
 */
#include "app/UDataMain.h"

#include "album/UMP3FileInfo.h"
#include "core/AtomicFile.h"
#include "core/Settings.h"
#include "core/USingleInstance.h"
#include "document/UDiscPrintPlacement.h"
#include "document/ULabelData.h"
#include "graphics/LoadPicture.h"
#include "graphics/UMp3Image.h"
#include "paper/UPaperInfoV2.h"
#include "paper/UProductInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinterInfo>
#include <QScreen>

#include <unistd.h>

namespace {

// Set by the constructor and cleared by the destructor only while it still points at that object;
// Instance returns it, so it is null before construction and after destruction.
TdataMain* gDataMain = nullptr;

// The %s in these texts is filled by ShowError from the list passed with them: a file name or a
// failure message.
const QString kMissingFile = QStringLiteral("アプリケーションに必要なファイル「%s」が開けませんでした");
const QString kReadOnlyFile = QStringLiteral("実行に必要なファイル「%s」が読み取り専用になっています");
const QString kUpgradeFailed =
    QStringLiteral("新しい用紙情報を取り込めませんでした。\r\nこれまでの用紙情報をそのまま使います。\r\n（%s）");

}  // namespace

QString BuiltInPdfPrinterName()
{
    return ExpandMacros(QStringLiteral("$(AppName) PDF"));
}

QString DefaultPrinterName()
{
    const QString name = QPrinterInfo::defaultPrinterName();
    return name.isEmpty() ? BuiltInPdfPrinterName() : name;
}

TStartEnvironment CurrentStartEnvironment()
{
    TStartEnvironment env;
    // A plain QCoreApplication has no screens, so in that case the depth keeps its default of 24.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            env.colorDepth = screen->depth();
    }
    env.defaultPrinter = DefaultPrinterName();
    return env;
}

TDataFileState CheckDataFile(const QString& path)
{
    const QFileInfo info(path);
    // A directory at the path also counts as missing.
    if (!info.exists() || !info.isFile())
        return TDataFileState::Missing;
    // A file nobody may write was made read-only on purpose, even where the
    // system would let this user write it anyway (root); a read-only mount
    // or a foreign owner refuses writing whatever the bits say.
    const QFileDevice::Permissions writable =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (!(info.permissions() & writable) ||
        ::access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK) != 0)
        return TDataFileState::ReadOnly;
    return TDataFileState::Ok;
}

bool InstallShippedFile(const QString& shipped, const QString& target)
{
    // An existing target is never overwritten, so the user's copy and its edits survive later
    // starts; true comes back only on the run that made the copy.
    if (QFileInfo::exists(target) || !QFileInfo(shipped).isFile())
        return false;
    QFile source(shipped);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return false;
    // The shipped file is read completely before the target folder is made, so a shipped file that
    // cannot be read leaves no new folder behind.
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    try {
        AtomicFile::WriteAll(target, bytes);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

TdataMain::TdataMain(const TRuntimeInfo& runtime)
{
    frame_ = std::make_unique<TAppFrame>();
    LoadProgramMacros(*frame_, runtime);
    // All three conditions are requested, so CheckExecuteConditions checks colour depth, printer
    // and the single-instance lock on every start.
    frame_->ExecuteCondition = int(TExecuteConditionItem::ecNeedHighColor) |
                               int(TExecuteConditionItem::ecNeedPrinter) | int(TExecuteConditionItem::ecExclusive);
    frame_->OnException = [](const QString& message) { ReportUnexpectedError(message); };
    // Music files picked as pictures show their cover art.
    UMusicFileImage::Register(&FirstMusicFilePicture);
    gDataMain = this;
}

TdataMain::~TdataMain()
{
    // Changed user papers are saved while the catalogue still exists; SaveUserPapersIfChanged
    // catches and reports its own Exception failures.
    if (papers_)
        SaveUserPapersIfChanged();
    // The shared placement was built from the raw pointer papers_.get(), so it is detached from
    // TLabelData before the catalogue is released.
    TLabelData::SetDiscPrintPlacement(nullptr);
    placement_.reset();
    productDB_.reset();
    papers_.reset();
    instance_.reset();
    UMusicFileImage::Unregister();
    if (gDataMain == this)
        gDataMain = nullptr;
    frame_.reset();
}

TdataMain* TdataMain::Instance()
{
    return gDataMain;
}

bool TdataMain::CheckExecuteConditions(const TStartEnvironment& env)
{
    const int conditions = frame_->ExecuteCondition;
    // At 8 bits per pixel or fewer the user is asked, and only a Yes answer lets the start go on.
    if ((conditions & int(TExecuteConditionItem::ecNeedHighColor)) && env.colorDepth <= 8) {
        if (ShowMessageBox(QStringLiteral("$(SysMsgNotEnoughColor)"), {TMsgButton::Yes, TMsgButton::No}, 1, 0) !=
            mrYes)
            return false;
    }
    // Every user may write the settings and data folders here, which is
    // what the power-user condition guarded; it is never requested.
    if (conditions & int(TExecuteConditionItem::ecNeedPrinter)) {
        if (env.defaultPrinter.isEmpty()) {
            ShowError(QStringLiteral("$(SysMsgNotDefaultPrinter)"));
            return false;
        }
        // The name is kept here because the disc placement made in OpenDataFiles asks for it
        // through printerName_.
        printerName_ = env.defaultPrinter;
    }
    if (conditions & int(TExecuteConditionItem::ecExclusive)) {
        instance_ = std::make_unique<TSingleInstance>(ExpandMacros(QStringLiteral("$(SysMutexID)")), env.runtimeDir);
        if (!instance_->Acquire()) {
            // Dropping the lock object that failed to acquire leaves instance_ null, so nothing is
            // held after a refused start.
            instance_.reset();
            ShowError(QStringLiteral("$(SysMsgAlreadyRun)"));
            return false;
        }
    }
    return true;
}

void TdataMain::ReadStartSettings()
{
    // Only the old 16-bit-limited systems reduced large pictures on import;
    // here there is no limit.
    SetImageLimitSize(INT_MAX);
}

bool TdataMain::OpenDataFiles()
{
    QString current;
    try {
        // The cache itself arrives with the picture browsers; its folder is
        // made now so that it can always be written.
        const QString cacheFile = ExpandMacros(QStringLiteral("$(ImageCacheFile)"));
        QDir().mkpath(QFileInfo(cacheFile).absolutePath());

        const QString systemPapers = ExpandMacros(QStringLiteral("$(SystemPaperInfo)"));
        const QString productDB = ExpandMacros(QStringLiteral("$(ProductDB)"));
        const QString shipped = ExpandMacros(QStringLiteral("$(SystemPreferenceFolder)"));
        const QString shippedPapers = shipped + QFileInfo(systemPapers).fileName();
        // This is true only when the catalogue was copied just now; such a copy already is the
        // shipped file, so the upgrade below is skipped for it.
        const bool freshCatalogue = InstallShippedFile(shippedPapers, systemPapers);
        InstallShippedFile(shipped + QFileInfo(productDB).fileName(), productDB);

        // Both files must exist and be writable; the first one that fails ends the start with a
        // message naming it.
        for (const QString& file : {systemPapers, productDB}) {
            switch (CheckDataFile(file)) {
            case TDataFileState::Missing: ShowError(kMissingFile, {QFileInfo(file).fileName()}); return false;
            case TDataFileState::ReadOnly: ShowError(kReadOnlyFile, {QFileInfo(file).fileName()}); return false;
            case TDataFileState::Ok: break;
            }
        }
        if (!freshCatalogue && QFileInfo(shippedPapers).isFile()) {
            // Papers added or corrected by a later release reach the user's
            // copy; the program goes on with the copy it has when they can't.
            try {
                UpgradeCatalogueCopy(shippedPapers, systemPapers);
            } catch (const Exception& e) {
                ShowError(kUpgradeFailed, {e.message()});
            }
        }
        // current names the file being opened so that the catch below can name the one that
        // failed; both members are reset there so neither stays half-open.
        current = systemPapers;
        papers_ = OpenApplicationCatalogue(systemPapers, ExpandMacros(QStringLiteral("$(UserPaperInfo)")));
        current = productDB;
        productDB_ = std::make_unique<TProductDB>(productDB);
        productDB_->Load();
    } catch (const Exception&) {
        papers_.reset();
        productDB_.reset();
        ShowError(kMissingFile, {QFileInfo(current).fileName()});
        return false;
    }
    // The printer lambda reads printerName_ at each call, so the placement uses the name chosen by
    // CheckExecuteConditions.
    placement_ = std::make_shared<TCatalogueDiscPlacement>(papers_.get(), [this] { return printerName_; });
    TLabelData::SetDiscPrintPlacement(placement_);
    return true;
}

void TdataMain::ImportUserPapers(const QString& fileName)
{
    // The backup is read into a catalogue of its own and merged into papers_, so papers_ must
    // already be open: OpenDataFiles must have succeeded.
    TPapersV2 source(fileName, true);
    source.AttachStandardStores();
    papers_->MergeFrom(source, true, {}, false);
}

void TdataMain::ExportUserPapers(const QString& fileName)
{
    // Like the import, this needs papers_ to be open.
    SaveUserPapers(*papers_, fileName);
}

void TdataMain::SaveUserPapersIfChanged()
{
    if (!papers_ || !papers_->RootStorage().IsChanged())
        return;
    try {
        SaveUserPapers(*papers_, ExpandMacros(QStringLiteral("$(UserPaperInfo)")));
        // The changed flag is cleared only after a successful save, so a failed save is tried
        // again on the next call.
        papers_->RootStorage().ResetChanged(false);
    } catch (const Exception& e) {
        ReportUnexpectedError(e.message());
    }
}

void ReportUnexpectedError(const QString& message)
{
    ShowError(QStringLiteral("$(SysMsgUnexpected)"), {message});
}
