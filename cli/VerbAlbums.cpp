// velmora-cli albums: the album database. Lists and shows albums, imports
// CSV files, playlists, folders and music files as albums, and exports
// albums as CSV, through the same code the album windows use.
#include "album/MusicImport.h"
#include "album/UAlbumInfo.h"
#include "album/UCSVData.h"
#include "album/UCsvUtil.h"
#include "cli/Verb.h"
#include "core/Format.h"
#include "core/Messages.h"
#include "core/UAppFrame.h"

#include <QFileInfo>

namespace {

const char* const kUsage =
    "albums [--db FILE] list | show N | import FILE... [--columns no=1,title=2,time=3,artist=4,album=5] "
    "[--raw-names] | export OUT.csv [--album N] [--all] [--fields no,title,time,artist,album] [--header] "
    "[--album-line]";

// Field names on the command line, by field identifier.
int fieldByName(const QString& name)
{
    // The position in this array is the field identifier returned, so "no" is 0 and "album" is 4.
    static const char* const names[AlbumCSV::FieldCount] = {"no", "title", "time", "artist", "album"};
    for (int f = 0; f < AlbumCSV::FieldCount; ++f)
        if (name.compare(QLatin1String(names[f]), Qt::CaseInsensitive) == 0)
            return f;
    throw CliUsageError(QStringLiteral("unknown field '%1' (no, title, time, artist, album)").arg(name));
}

int positiveNumber(const QString& text, const char* what)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    // Rejects non-numbers, zero and negatives.
    if (!ok || n < 1)
        throw CliUsageError(QStringLiteral("%1 must be a number from 1: '%2'").arg(QLatin1String(what), text));
    return n;
}

QString describe(const TAlbumInfo& album)
{
    return QStringLiteral("%1\t%2\t%3").arg(album.Title, album.Artist).arg(album.TrackCount());
}

int list(const TAlbums& db)
{
    // Albums are numbered from 1, as show and --album expect.
    for (int i = 0; i < db.Count(); ++i)
        CliOut(QStringLiteral("%1\t%2\t%3\n").arg(i + 1).arg(db.Name(i), describe(db.Items(i))));
    return 0;
}

int show(const TAlbums& db, const QStringList& args)
{
    const int n = positiveNumber(args[0], "the album number");
    // A number past the end depends on the database, so it throws Exception (exit code 1) rather
    // than a usage error.
    if (n > db.Count())
        throw Exception(QStringLiteral("アルバム%1はありません（%2件）").arg(n).arg(db.Count()));
    const TAlbumInfo& album = db.Items(n - 1);
    QString text = QStringLiteral("タイトル\t%1\nアーティスト\t%2\n").arg(album.Title, album.Artist);
    for (int t = 0; t < album.TrackCount(); ++t) {
        const TTrackInfo& track = *album.Tracks().At(t);
        text += QStringLiteral("%1\t%2\t%3\t%4\t%5\n").arg(t + 1).arg(track.Title, track.Time, track.Artist, track.Album);
    }
    CliOut(text);
    return 0;
}

void putAlbum(TAlbums& db, const TAlbumInfo& album, const QString& from)
{
    db.Put(album, -1);
    // The name reported is the last entry's, read right after the Put.
    CliOut(QStringLiteral("%1: %2\t%3\n").arg(from, db.Name(db.Count() - 1), describe(album)));
}

struct ImportArgs {
    AlbumCSV::TImportColumns columns;
    bool raw = false;
    QStringList files;
};

ImportArgs parseImport(const QStringList& args)
{
    AlbumCSV::TImportColumns columns;
    // By default, field f comes from column f+1 in the order no, title, time, artist, album.
    columns.column = {0, 1, 2, 3, 4};
    bool raw = false;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--raw-names")) {
            raw = true;
        } else if (args[i] == QLatin1String("--columns") && i + 1 < args.size()) {
            // Once --columns is given, unnamed fields are not imported. For example
            // "title=1,time=3" gives {-1, 0, 2, -1, -1}.
            columns.column = {-1, -1, -1, -1, -1};
            for (const QString& pair : args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const qsizetype eq = pair.indexOf(QLatin1Char('='));
                // Rejects a pair with no '=' (index -1) or an empty field name (index 0).
                if (eq <= 0)
                    throw CliUsageError(QStringLiteral("--columns takes field=column pairs: '%1'").arg(pair));
                // Columns are given from 1 and stored from 0; a field named twice keeps its last
                // column.
                columns.column[size_t(fieldByName(pair.left(eq)))] = positiveNumber(pair.mid(eq + 1), "a column") - 1;
            }
        } else if (args[i].startsWith(QLatin1String("--"))) {
            throw CliUsageError(QStringLiteral("unexpected argument '%1'").arg(args[i]));
        } else {
            files.append(args[i]);
        }
    }
    if (files.isEmpty())
        throw CliUsageError(QStringLiteral("import needs at least one file"));
    return ImportArgs{columns, raw, files};
}

int import(TAlbums& db, const ImportArgs& parsed)
{
    const AlbumCSV::TImportColumns& columns = parsed.columns;
    const bool raw = parsed.raw;
    const QStringList& files = parsed.files;
    // Loose music files named one after another make one album, as the
    // files of a folder do.
    QStringList loose;
    // Turns the collected run of loose files into one album. It is labelled by the file name for a
    // single file, otherwise by "N files".
    auto flushLoose = [&] {
        if (loose.isEmpty())
            return;
        TAlbumInfo album;
        FolderToAlbum(QString(), loose, album, raw);
        putAlbum(db, album, loose.size() == 1 ? loose.first() : QStringLiteral("%1 files").arg(loose.size()));
        loose.clear();
    };
    for (const QString& file : files) {
        const QFileInfo info(file);
        if (!info.exists())
            throw Exception(Format(Messages::FileNotFound(), {file}));
        // Anything that is not a folder, a playlist or a .csv file is treated as a loose music
        // file.
        if (!info.isDir() && !IsPlaylistFile(file) && info.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0) {
            loose.append(file);
            continue;
        }
        // Flushing here ends a loose run at each folder, playlist or CSV, so albums are added in
        // command-line order.
        flushLoose();
        if (info.isDir()) {
            TAlbumInfo album;
            FolderToAlbum(file, ListMusicFolder(file), album, raw);
            putAlbum(db, album, file);
        } else if (IsPlaylistFile(file)) {
            TAlbumInfo album;
            if (!PlaylistToAlbum(file, album))
                throw Exception(QStringLiteral("プレイリストの読み込みに失敗したか、内容が正しくありません"));
            putAlbum(db, album, file);
        } else {
            // A CSV file can add several albums; each one added after `before` is reported.
            const int before = db.Count();
            AlbumCSV::ImportLines(db, CSV::ReadFileLines(file), columns);
            for (int i = before; i < db.Count(); ++i)
                CliOut(QStringLiteral("%1: %2\t%3\n").arg(file, db.Name(i), describe(db.Items(i))));
        }
    }
    // Loose files at the end of the list still make an album.
    flushLoose();
    return 0;
}

struct ExportArgs {
    AlbumCSV::TExportOptions options;
    QString out;
    int album = 1;
};

ExportArgs parseExport(const QStringList& args)
{
    AlbumCSV::TExportOptions options;
    QString out;
    int album = 1;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--all")) {
            options.allAlbums = true;
        } else if (args[i] == QLatin1String("--header")) {
            options.header = true;
        } else if (args[i] == QLatin1String("--album-line")) {
            options.albumLine = true;
        } else if (args[i] == QLatin1String("--album") && i + 1 < args.size()) {
            album = positiveNumber(args[++i], "the album number");
        } else if (args[i] == QLatin1String("--fields") && i + 1 < args.size()) {
            const QStringList names = args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts);
            // Tracks the named fields so that naming a field twice is rejected.
            std::array<bool, AlbumCSV::FieldCount> used{};
            int at = 0;
            for (const QString& name : names) {
                const int f = fieldByName(name);
                if (used[size_t(f)])
                    throw CliUsageError(QStringLiteral("field '%1' named twice").arg(name));
                used[size_t(f)] = true;
                // Named fields come first in order. For example "title,no" gives order {1,0,2,3,4}
                // with only no and title enabled.
                options.order[size_t(at++)] = f;
            }
            // The fields left out follow, switched off.
            for (int f = 0; f < AlbumCSV::FieldCount; ++f)
                if (!used[size_t(f)])
                    options.order[size_t(at++)] = f;
            options.enabled = used;
            // Reached, for example, by "--fields ," which names no field at all.
            if (!options.AnyEnabled())
                throw CliUsageError(QStringLiteral("--fields names no field"));
        } else if (args[i].startsWith(QLatin1String("--")) || !out.isEmpty()) {
            // A second positional argument is rejected, since only one output file is written.
            throw CliUsageError(QStringLiteral("unexpected argument '%1'").arg(args[i]));
        } else {
            out = args[i];
        }
    }
    if (out.isEmpty())
        throw CliUsageError(QStringLiteral("export needs the file to write"));
    return ExportArgs{options, out, album};
}

int exportCsv(const TAlbums& db, const ExportArgs& parsed)
{
    const AlbumCSV::TExportOptions& options = parsed.options;
    const int album = parsed.album;
    if (db.Count() == 0)
        throw Exception(QStringLiteral("アルバムがありません"));
    // With --all, the --album number is not range-checked.
    if (!options.allAlbums && album > db.Count())
        throw Exception(QStringLiteral("アルバム%1はありません（%2件）").arg(album).arg(db.Count()));
    // The album number is passed from 0.
    AlbumCSV::ExportAlbums(db, album - 1, options, parsed.out);
    return 0;
}

int runAlbums(const QStringList& arguments)
{
    QStringList args = arguments;
    QString dbFile;
    // --db is recognised only before the command.
    if (args.size() >= 2 && args[0] == QLatin1String("--db")) {
        dbFile = args[1];
        args = args.mid(2);
    }
    if (args.isEmpty())
        throw CliUsageError(QStringLiteral("no command given (list, show, import, export)"));
    const QString command = args.takeFirst();
    // Every mistake in the arguments is told before the database is touched.
    ImportArgs importArgs;
    ExportArgs exportArgs;
    if (command == QLatin1String("import"))
        importArgs = parseImport(args);
    else if (command == QLatin1String("export"))
        exportArgs = parseExport(args);
    else if (command == QLatin1String("list") && !args.isEmpty())
        throw CliUsageError(QStringLiteral("list takes no arguments"));
    else if (command == QLatin1String("show") && args.size() != 1)
        throw CliUsageError(QStringLiteral("show takes one album number"));
    else if (command != QLatin1String("list") && command != QLatin1String("show"))
        throw CliUsageError(QStringLiteral("unknown command '%1' (list, show, import, export)").arg(command));
    TAppFrame frame;
    // The program macros are loaded before the default database path is expanded from them.
    LoadProgramMacros(frame);
    if (dbFile.isEmpty())
        dbFile = ExpandMacros(QStringLiteral("$(UserPreferenceFolder)Albums.dat"));
    const bool writes = command == QLatin1String("import");
    // Commands other than import need an existing database file.
    if (!writes && !QFileInfo::exists(dbFile))
        throw Exception(Format(Messages::FileNotFound(), {dbFile}));
    // The second argument is true for every command except import.
    TAlbums db(dbFile, !writes);
    if (command == QLatin1String("list"))
        return list(db);
    if (command == QLatin1String("show"))
        return show(db, args);
    if (command == QLatin1String("import"))
        return import(db, importArgs);
    // Validation above leaves export as the only remaining command.
    return exportCsv(db, exportArgs);
}

}  // namespace

// A static object, so the verb is registered with the command list when the program loads.
static CliVerb verb{"albums", kUsage,
                    "the album database (the user's Albums.dat unless --db): list, show an album, import CSV "
                    "files, playlists, folders and music files as albums, export albums as CSV",
                    &runAlbums};
