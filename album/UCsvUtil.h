#pragma once

// Albums as CSV lines: the composition of the export, the import of a CSV
// file's lines into the album database, and the five album fields both use.

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class TAlbumInfo;
class TAlbums;

namespace AlbumCSV {

// The album fields, by their fixed identifiers.
enum TField { fNo = 0, fTitle = 1, fTime = 2, fArtist = 3, fAlbum = 4 };
constexpr int FieldCount = 5;
// "No.", "タイトル", "時間", "アーティスト", "アルバム".
QString FieldLabel(int field);
// The text of the "No." field that marks an album line.
QString AlbumMark();

// Tells how far a run is: done of total steps.
using TProgress = std::function<void(int done, int total)>;

struct TExportOptions {
    // Whether a field is written, by field identifier: the flag stays with
    // its field when the order changes.
    std::array<bool, FieldCount> enabled{true, true, true, true, true};
    // The fields in the order of their columns.
    std::array<int, FieldCount> order{fNo, fTitle, fTime, fArtist, fAlbum};
    bool header = false;     // each album starts with a line of the field labels
    bool albumLine = false;  // then with a line of the album's title and artist
    bool allAlbums = false;  // every album of the database, not only the one shown

    bool AnyEnabled() const;
};

// One line from the values of the five fields (by identifier): the enabled
// ones in column order, joined by commas, a value holding a comma enclosed
// in double quotes (and nothing else changed).
QString ComposeLine(const std::array<QString, FieldCount>& values, const TExportOptions& options);
// The lines one album is exported as.
QStringList AlbumLines(const TAlbumInfo& album, const TExportOptions& options);

// Writes the chosen album (or every album) to the file in code page 932 with
// CR LF, telling the progress once per album. The file is replaced only when
// it is complete. Raises with "ファイルの作成に失敗しました" when the file
// cannot be created, and with the failure otherwise.
void ExportAlbums(const TAlbums& albums, int albumIndex, const TExportOptions& options, const QString& fileName,
                  const TProgress& progress = {});

// The 0-based column each field is taken from, by field identifier; -1 for
// a field that is not associated.
struct TImportColumns {
    std::array<int, FieldCount> column{-1, -1, -1, -1, -1};
    bool Any() const;
};

// The fields of one line of an import file. A field that starts with a
// double quote and has its closing quote (one followed by a comma or the end
// of the line) is unquoted, "" inside standing for one quote; every other
// quote is part of the text.
QStringList SplitImportLine(const QString& line);

// Imports the lines into the database: a line whose "No." column holds
// "アルバム" starts an album (its title and artist from their columns), any
// other line adds a track to the album being collected. Albums are appended
// as they are completed; blank lines are skipped and missing columns are
// empty. Progress is told once per line. Returns how many albums were
// appended; a failure raises, keeping the albums appended before it.
int ImportLines(TAlbums& albums, const QStringList& lines, const TImportColumns& columns,
                const TProgress& progress = {});

}  // namespace AlbumCSV
