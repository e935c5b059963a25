/*
 * Turns albums into CSV lines and back. For each album, export builds an optional label line, an
 * optional album line whose "No." field holds AlbumMark, and then one line per track, all through
 * ComposeLine. The lines are written album by album to an AtomicFile that is committed at the end.
 * Import splits each line with SplitImportLine and maps its fields through the chosen columns.
 * AlbumMark in the "No." column tells where one album ends and the next begins.
 */
#include "album/UCsvUtil.h"

#include "album/UAlbumInfo.h"
#include "core/AtomicFile.h"
#include "core/CodePage.h"

#include <algorithm>

namespace AlbumCSV {

QString FieldLabel(int field)
{
    // Indexed by the TField values, so this order must follow the enum.
    static const char* const labels[FieldCount] = {"No.", "タイトル", "時間", "アーティスト", "アルバム"};
    return field >= 0 && field < FieldCount ? QString::fromUtf8(labels[field]) : QString();
}

QString AlbumMark()
{
    return QStringLiteral("アルバム");
}

bool TExportOptions::AnyEnabled() const
{
    return std::find(enabled.begin(), enabled.end(), true) != enabled.end();
}

bool TImportColumns::Any() const
{
    return std::any_of(column.begin(), column.end(), [](int c) { return c >= 0; });
}

// ---------------------------------------------------------------- export

QString ComposeLine(const std::array<QString, FieldCount>& values, const TExportOptions& options)
{
    QStringList parts;
    // Order entries outside 0..FieldCount-1 and disabled fields are skipped; an identifier listed
    // twice is written twice.
    for (int field : options.order) {
        if (field < 0 || field >= FieldCount || !options.enabled[size_t(field)])
            continue;
        const QString& value = values[size_t(field)];
        // Only a comma needs the quotes for the line to split right; the
        // files are read by other programs that expect nothing more.
        parts.append(value.contains(QLatin1Char(',')) ? QLatin1Char('"') + value + QLatin1Char('"') : value);
    }
    return parts.join(QLatin1Char(','));
}

QStringList AlbumLines(const TAlbumInfo& album, const TExportOptions& options)
{
    QStringList lines;
    if (options.header) {
        std::array<QString, FieldCount> labels;
        for (int f = 0; f < FieldCount; ++f)
            labels[size_t(f)] = FieldLabel(f);
        // The labels pass through the same options, so the label line's columns match the data
        // lines.
        lines.append(ComposeLine(labels, options));
    }
    if (options.albumLine) {
        std::array<QString, FieldCount> values;
        // ImportLines looks for this mark; the time and album fields stay empty on this line.
        values[fNo] = AlbumMark();
        values[fTitle] = album.Title;
        values[fArtist] = album.Artist;
        lines.append(ComposeLine(values, options));
    }
    for (int n = 0; n < album.TrackCount(); ++n) {
        const TTrackInfo& track = *album.Tracks().At(n);
        std::array<QString, FieldCount> values;
        // Tracks are numbered from 1 in their order within the album.
        values[fNo] = QString::number(n + 1);
        values[fTitle] = track.Title;
        values[fTime] = track.Time;
        values[fArtist] = track.Artist;
        values[fAlbum] = track.Album;
        lines.append(ComposeLine(values, options));
    }
    return lines;
}

void ExportAlbums(const TAlbums& albums, int albumIndex, const TExportOptions& options, const QString& fileName,
                  const TProgress& progress)
{
    std::unique_ptr<AtomicFile> out;
    // Only a failure to create the file is raised again with the fixed message; failures of Write
    // or Commit pass through unchanged.
    try {
        out = std::make_unique<AtomicFile>(fileName);
    } catch (const EAtomicFile&) {
        throw EAtomicFile(QStringLiteral("ファイルの作成に失敗しました"));
    }
    int first = albumIndex;
    int last = albumIndex;
    if (options.allAlbums) {
        first = 0;
        // With an empty database last is -1 and total is 0, so no album is written.
        last = albums.Count() - 1;
    }
    const int total = last - first + 1;
    for (int i = first; i <= last; ++i) {
        QString text;
        for (const QString& line : AlbumLines(albums.Items(i), options))
            text += line + QStringLiteral("\r\n");
        // Each album is encoded and written on its own, so the export is never built as one text.
        out->Write(CodePage::fromUnicode(text));
        if (progress)
            progress(i - first + 1, total);
    }
    // Reached only after every album was written; an exception before this point leaves the commit
    // undone.
    out->Commit();
}

// ---------------------------------------------------------------- import

QStringList SplitImportLine(const QString& line)
{
    QStringList fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    // At least one field always results: an empty line gives one empty field, and a comma at the
    // end adds an empty last field, unlike CSV::ReadLine.
    while (true) {
        QString field;
        bool quoted = false;
        if (i < n && line[i] == QLatin1Char('"')) {
            // A quoted field, if its closing quote is there.
            qsizetype j = i + 1;
            QString text;
            while (j < n) {
                if (line[j] == QLatin1Char('"')) {
                    if (j + 1 < n && line[j + 1] == QLatin1Char('"')) {
                        text += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    // A quote followed by anything else is kept as text, and the scan goes on
                    // looking for a later closing quote.
                    if (j + 1 == n || line[j + 1] == QLatin1Char(',')) {
                        quoted = true;
                        field = text;
                        i = j + 1;
                        break;
                    }
                }
                text += line[j++];
            }
        }
        if (!quoted) {
            // Used for an unquoted field and for a quote that is never properly closed: the raw
            // text up to the next comma, quotes included. Example: "a"b,c gives "a"b and c; "a,b
            // gives "a and b.
            const qsizetype comma = line.indexOf(QLatin1Char(','), i);
            const qsizetype end = comma < 0 ? n : comma;
            field = line.mid(i, end - i);
            i = end;
        }
        fields.append(field);
        if (i >= n)
            break;
        ++i;  // the comma
    }
    return fields;
}

int ImportLines(TAlbums& albums, const QStringList& lines, const TImportColumns& columns, const TProgress& progress)
{
    auto value = [&](const QStringList& fields, int field) {
        const int c = columns.column[size_t(field)];
        // A field with no assigned column, or with a column past this line's fields, yields an
        // empty value.
        return c >= 0 && c < fields.size() ? fields[c] : QString();
    };
    TAlbumInfo album;
    bool collecting = false;
    int appended = 0;
    const int total = int(lines.size());
    for (int n = 0; n < total; ++n) {
        const QString& line = lines[n];
        if (!line.trimmed().isEmpty()) {
            const QStringList fields = SplitImportLine(line);
            // An album line is recognised only when the "No." field has a column.
            if (columns.column[fNo] >= 0 && value(fields, fNo) == AlbumMark()) {
                // Example: with "No." in column 0 and the title in column 1, the lines アルバム,X then
                // 1,a then アルバム,Y give album X with track a, followed by Y. Tracks before any
                // album line collect into an album whose title is still empty.
                if (collecting) {
                    albums.Put(album, -1);
                    ++appended;
                    album.Clear();
                }
                if (columns.column[fTitle] >= 0)
                    album.Title = value(fields, fTitle);
                if (columns.column[fArtist] >= 0)
                    album.Artist = value(fields, fArtist);
            } else {
                TTrackInfo* track = album.Tracks().Add();
                track->Title = value(fields, fTitle);
                track->Time = value(fields, fTime);
                track->Artist = value(fields, fArtist);
                track->Album = value(fields, fAlbum);
            }
            // Set on album lines too, so an album line with no tracks still becomes an album.
            collecting = true;
        }
        // Blank lines count toward the progress as well.
        if (progress)
            progress(n + 1, total);
    }
    if (collecting) {
        albums.Put(album, -1);
        ++appended;
    }
    return appended;
}

}  // namespace AlbumCSV
