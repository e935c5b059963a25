#pragma once

#include <QString>

// The program's settings: named values directly in the key that
// $(SysRegistryKey) names. Reads return the default when the value, the key,
// the macro or the frame is missing, and never create anything; writes create
// the key when needed and are dropped without a frame or key.
bool ReadSettingBool(const QString& name, bool defaultValue);
int ReadSettingInteger(const QString& name, int defaultValue);
QString ReadSettingString(const QString& name, const QString& defaultValue);
void WriteSettingBool(const QString& name, bool value);
void WriteSettingInteger(const QString& name, int value);
void WriteSettingString(const QString& name, const QString& value);

// The settings key path ($(SysRegistryKey) expanded), empty when unavailable.
QString SettingsKeyPath();

// A setting with its stored name and default, declared once below and read
// with ReadSetting(Setting::StartWizard).
struct BoolSetting { const char* name; bool defaultValue; };
struct IntSetting { const char* name; int defaultValue; };
struct StringSetting { const char* name; const char* defaultValue; };

bool ReadSetting(const BoolSetting& s);
int ReadSetting(const IntSetting& s);
QString ReadSetting(const StringSetting& s);
void WriteSetting(const BoolSetting& s, bool value);
void WriteSetting(const IntSetting& s, int value);
void WriteSetting(const StringSetting& s, const QString& value);

namespace Setting {
inline constexpr BoolSetting FixGDILeak{"FixGDILeak", true};
inline constexpr BoolSetting AntiAliasDistortionText{"AntiAliasDistortionText", true};
inline constexpr IntSetting ImageLimitSize{"ImageLimitSize", 1500};
inline constexpr BoolSetting CacheEnabl{"CacheEnabl", true};  // exactly these ten letters
inline constexpr IntSetting CacheLimit{"CacheLimit", 0};
inline constexpr BoolSetting UseColorSpecHistory{"UseColorSpecHistory", true};
inline constexpr BoolSetting StartWizard{"StartWizard", true};
inline constexpr BoolSetting EnableSpecialMenu{"EnableSpecialMenu", false};
inline constexpr BoolSetting UseSystemPrinterDialog{"UseSystemPrinterDialog", false};
inline constexpr BoolSetting DefaultShowHint{"DefaultShowHint", true};
inline constexpr IntSetting Banding{"Banding", 1};
inline constexpr StringSetting DefaultPaperName{"DefaultPaperName", ""};
inline constexpr StringSetting LastSelectedPaper{"LastSelectedPaper", ""};
inline constexpr BoolSetting DefaultLandScape{"DefaultLandScape", false};
inline constexpr BoolSetting DefaultDesign{"DefaultDesign", true};
inline constexpr BoolSetting ImageExplorerEnable{"ImageExplorerEnable", false};
inline constexpr BoolSetting SearchCatalogEnable{"SearchCatalogEnable", false};
inline constexpr StringSetting CDPath{"CDPath", ""};
// True when no proxy is used: the stored value is the state of the no-proxy choice.
inline constexpr BoolSetting ProxyUse{"ProxyUse", true};
inline constexpr StringSetting ProxyAddress{"ProxyAddress", ""};
inline constexpr StringSetting ProxyPort{"ProxyPort", ""};
inline constexpr BoolSetting ProxyUseAccount{"ProxyUseAccount", false};
inline constexpr StringSetting ProxyAccount{"ProxyAccount", ""};
inline constexpr BoolSetting Special{"Special", false};

// Owned by printing, the layout editor, audio CDs, the controls and the file
// browsers; declared here so that no name is taken twice.
inline constexpr BoolSetting AvoidClipTroubleOnPrint{"AvoidClipTroubleOnPrint", true};
inline constexpr IntSetting PrintTopOffset{"PrintTopOffset", 0};
inline constexpr IntSetting PrintLeftOffset{"PrintLeftOffset", 0};
inline constexpr BoolSetting PrintOffsetEnabled{"PrintOffsetEnabled", true};
inline constexpr BoolSetting EnableExtDDI{"EnableExtDDI", true};
inline constexpr BoolSetting UseBJDMEX{"UseBJDMEX", true};
inline constexpr StringSetting DefFontName{"DefFontName", ""};
inline constexpr IntSetting DefFontSize{"DefFontSize", 24};
inline constexpr IntSetting DefPenColor{"DefPenColor", 0};
inline constexpr IntSetting DefBrushColor{"DefBrushColor", 0xC0C0C0};
inline constexpr IntSetting DefAlign{"DefAlign", 0};
inline constexpr IntSetting DefFeedAngle{"DefFeedAngle", 0};
inline constexpr IntSetting DefStyle{"DefStyle", 0};
inline constexpr BoolSetting DefSidebarHide{"DefSidebarHide", false};
inline constexpr StringSetting MusicDiscTarget{"MusicDiscTarget", ""};
inline constexpr StringSetting MusicDiscDisableImporters{"MusicDiscDisableImporters", ""};
inline constexpr StringSetting MusicDiscDefaultExporter{"MusicDiscDefaultExporter", ""};
inline constexpr BoolSetting ImageFileViewStyle{"ImageFileViewStyle", false};
inline constexpr BoolSetting LabelDataViewStyle{"LabelDataViewStyle", false};
inline constexpr StringSetting DataFolder{"DataFolder", ""};
inline constexpr StringSetting ImageFolder{"ImageFolder", ""};
inline constexpr IntSetting SplitterPos{"SplitterPos", -1};
// The user's font substitutions ("document font=installed;fallback" lines),
// taking precedence over the shipped table.
inline constexpr StringSetting FontSubstitutes{"FontSubstitutes", ""};
}  // namespace Setting

// The proxy port as a number: a value that is not a number counts as 80.
int ProxyPortNumber();
