/*
 * Supplies the start-up contents of a macro table: DefaultMacroLines gives the fixed name=value
 * lines, and AddRuntimeMacros adds values that depend on where the program runs and its version,
 * taken from the TRuntimeInfo that CurrentRuntimeInfo builds. Values refer to each other by name
 * and are resolved only when expanded, so line order does not matter for references such as
 * $(UserPreferenceFolder) inside ProductDB. FindSystemDataDir and DefaultSettingsFile derive
 * folders and files from the same runtime information, and SplitMacroLines turns an expanded
 * multi-line value, such as the marker file list, into separate names.
 */
#include "core/MacroTable.h"

#include "core/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withSlash(const QString& dir)
{
    // Folder macros are joined directly to file names, as in $(UserPreferenceFolder)velmora.cdb,
    // so each folder value must end in "/"; an existing trailing slash is not doubled.
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

}  // namespace

QString FindSystemDataDir(const QString& exeDir)
{
    // The installed layout wins; the "data" folder beside the executable is used only when the
    // installed one is not a directory, and the installed path is returned even when neither
    // exists.
    const QString installed = QDir::cleanPath(exeDir + QStringLiteral("/../") + QStringLiteral(VELMORA_DATA_INSTALL_DIR));
    const QString buildTree = QDir::cleanPath(exeDir + QStringLiteral("/data"));
    for (const QString& candidate : {installed, buildTree}) {
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return installed;
}

TRuntimeInfo CurrentRuntimeInfo()
{
    TRuntimeInfo info;
    info.exePath = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const QString exeDir = QFileInfo(info.exePath).absolutePath();
    info.systemDataDir = FindSystemDataDir(exeDir);
    info.userDataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/velmora");
    info.userCacheDir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/velmora");
    info.userConfigDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/velmora");
    info.versionMajor = VELMORA_VERSION_MAJOR;
    info.versionMinor = VELMORA_VERSION_MINOR;
    // versionBuild is not set here and keeps its default of 0, which becomes the last part of
    // LongVer.
    info.versionRelease = VELMORA_VERSION_PATCH;
    return info;
}

QString DefaultSettingsFile(const TRuntimeInfo& runtime)
{
    return runtime.userConfigDir + QStringLiteral("/settings.ini");
}

// The lines are raw: references such as $(AppName) and $(CRLF) stay unexpanded, and "%s" is left
// for Format when a message is shown; SysApplicationFolder has an empty value, which HasValue
// treats as absent.
QStringList DefaultMacroLines()
{
    // Paths use "/" on this platform; folder macros end with one.
    return {
        QStringLiteral("AppName=Velmora"),
        QStringLiteral("SysHelpFile=$(SystemPreferenceFolder)help/index.html"),
        QStringLiteral("SysMsgUnexpected=予期しないエラーが発生しました$(CRLF)%s"),
        QStringLiteral("SysMsgTwainErr=TWAINでエラーが発生しました。$(CRLF)TWAINドライバあるいはTWAIN機器に問題があると$(CRLF)思われます$(CRLF)「%s」"),
        QStringLiteral("SysMsgNotDefaultPrinter=通常使うプリンタがセットされていません$(CRLF)コントロールパネルのプリンタを開いて設定してください"),
        QStringLiteral("SysMsgNotEnoughColor=「$(AppName)」は、32,000色以上の$(CRLF)表示環境でご使用ください。$(CRLF)正しく表示できないことがありますが起動しますか？"),
        QStringLiteral("SysMsgAlreadyRun=$(AppName)は、すでに実行中です"),
        QStringLiteral("SysMutexID=$(AppName).$(ShortVer).Quarnet.Japan"),
        QStringLiteral("SysMsgCDNotFound=%sが見つかりません$(CRLF)$(AppName)のＣＤを正しくセットしてください。"),
        QStringLiteral("SysRegistryKey=Software\\VelmoraProject\\Velmora\\$(ShortVer)\\Settings"),
        QStringLiteral("SysKeyFile=VELMORA.KEY$(CRLF)VELMORA0.KEY"),
        QStringLiteral("SysApplicationFolder="),
        QStringLiteral("SysInstallKey=Velmora.Installation.1$(CRLF)Velmora.Installation.0"),
        QStringLiteral("ProductDB=$(UserPreferenceFolder)velmora.cdb"),
        QStringLiteral("SystemPaperInfo=$(UserPreferenceFolder)velmora.ppr"),
        QStringLiteral("CoonsDistortionData=$(UserPreferenceFolder)velmora.cdd"),
        QStringLiteral("UserImageHistory=$(SysRegistryKey)\\UserImageHistory"),
        QStringLiteral("OpenFileHistory=$(SysRegistryKey)\\OpenFileHistory"),
        QStringLiteral("CDPathHistory=$(SysRegistryKey)\\CDPathHistory"),
        QStringLiteral("WindowColors=$(SysRegistryKey)\\WindowColors"),
        QStringLiteral("LabelDataHistory=$(SysRegistryKey)\\LabelDataHistory"),
        QStringLiteral("TitleBarFormat=$(AppName) - %s"),
        QStringLiteral("PrintTitleFormat=%s - $(AppName)"),
        QStringLiteral("FindPaperHistory=$(SysRegistryKey)\\FindPaperHistory"),
        QStringLiteral("UsedPaperHistory=$(SysRegistryKey)\\UsedPaperHistory"),
        QStringLiteral("UsedMediaHistory=$(SysRegistryKey)\\UsedMediaHistory"),
        QStringLiteral("QRCodeHistory=$(SysRegistryKey)\\QRCodeHistory"),
        QStringLiteral("OpenDataFilter=%sデータ(*.%s)|*.%s|すべてのファイル(*.*)|*.*"),
        QStringLiteral("UserPreferenceFolder=$(AppDataDir)velmora/"),
        QStringLiteral("SystemPreferenceFolder=$(SysDataFolder)"),
        QStringLiteral("ColorSpecHistory=$(UserPreferenceFolder)ColorSpec.hst"),
        QStringLiteral("FindAlbumHistory=$(SysRegistryKey)\\FindAlbumHistory"),
        QStringLiteral("ImageCacheFile=$(UserCacheFolder)ImageCache.ic"),
        QStringLiteral("ImageFileExtentions=.bmp;.jpg;.jpeg;.pcd;.wmf;.emf;.cbm;.gif;.png"),
        QStringLiteral("PreCheckedImageFileExtentions=.mp3;.m4a;.m4p"),
        QStringLiteral("UserPaperInfo=$(UserPreferenceFolder)UserPaper.ppr"),
        QStringLiteral("SysMsgNotPowerUsers=「$(AppName)」の実行には$(CRLF)標準ユーザー（PowerUsers）以上の権限が必要です"),
        QStringLiteral("SizeAdjustKey=$(SysRegistryKey)\\SizeAdjust"),
        QStringLiteral("FavoriteTemplate=$(UserPreferenceFolder)Favorite.dat"),
        QStringLiteral("CaptureHistory=$(UserPreferenceFolder)CaptureHistory"),
        QStringLiteral("KeywordHistory=$(SysRegistryKey)\\KeywordHistory"),
        QStringLiteral("PhotoKenRegKey=Software\\VelmoraProject\\\\RiruzUduvivu\\APIVer1"),
    };
}

void AddRuntimeMacros(TMacroString& table, const TRuntimeInfo& info)
{
    const QFileInfo exe(info.exePath);
    // Set only when absent, so the SysKeyFile list from DefaultMacroLines is kept, while the empty
    // SysApplicationFolder becomes the executable's base name, e.g. "app" for
    // "/opt/app/bin/app.bin".
    if (!table.HasValue(QStringLiteral("SysKeyFile")))
        table.SetValue(QStringLiteral("SysKeyFile"), exe.fileName());
    if (!table.HasValue(QStringLiteral("SysApplicationFolder")))
        table.SetValue(QStringLiteral("SysApplicationFolder"), exe.completeBaseName());
    // The remaining values are always overwritten, so they follow the current run even if the
    // table already held them.
    table.SetValue(QStringLiteral("CRLF"), QStringLiteral("\r\n"));
    table.SetValue(QStringLiteral("Quote"), QStringLiteral("\""));
    table.SetValue(QStringLiteral("ExeDir"), withSlash(exe.absolutePath()));
    // No trailing slash: "/opt/app/bin/app.bin" gives "/opt/app/bin/app", ready for an extension
    // to be appended.
    table.SetValue(QStringLiteral("ExeNameNoExt"), exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName());
    // AppDataDir is the parent of the user data folder, e.g. "/home/u/.local/share/x" gives
    // "/home/u/.local/share/", so UserPreferenceFolder builds on that parent.
    const QString dataHome = QFileInfo(info.userDataDir).absolutePath();
    table.SetValue(QStringLiteral("AppDataDir"), withSlash(dataHome));
    table.SetValue(QStringLiteral("SysDataFolder"), withSlash(info.systemDataDir));
    table.SetValue(QStringLiteral("UserCacheFolder"), withSlash(info.userCacheDir));
    table.SetValue(QStringLiteral("UserConfigFolder"), withSlash(info.userConfigDir));
    // With major 1 and minor 0 ShortVer is "1.0", which the registry key and mutex id lines embed.
    table.SetValue(QStringLiteral("ShortVer"), QStringLiteral("%1.%2").arg(info.versionMajor).arg(info.versionMinor));
    table.SetValue(QStringLiteral("LongVer"), QStringLiteral("%1.%2.%3.%4")
                                                   .arg(info.versionMajor)
                                                   .arg(info.versionMinor)
                                                   .arg(info.versionRelease)
                                                   .arg(info.versionBuild));
}

QStringList SplitMacroLines(const QString& expanded)
{
    QStringList lines;
    // Turning each "\r" into "\n" handles "\r\n", lone "\r" and "\n" alike; the empty pieces this
    // creates are dropped with blank lines, so "A.KEY\r\nB.KEY" gives ["A.KEY", "B.KEY"].
    for (const QString& line : QString(expanded).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}
