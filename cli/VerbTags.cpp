// velmora-cli tags FILE... [--cover OUT.png]: what the program reads from
// music files (title, artist, album, length, pictures) and playlists (their
// entries); --cover writes the picture a music file shows when it is picked
// as a picture, through the same loading the editor uses.
#include "album/MusicImport.h"
#include "album/UM3UFileInfo.h"
#include "album/UMP3FileInfo.h"
#include "album/UMusicInfo.h"
#include "cli/Verb.h"
#include "core/Format.h"
#include "core/Messages.h"
#include "graphics/LoadPicture.h"
#include "graphics/UPictureEx.h"

#include <QFileInfo>
#include <QImageWriter>

namespace {

// Returns false after printing "(not understood)" when ReadFile fails, so runTags can exit with 1
// while still showing the other files.
bool showMusicFile(const QString& file)
{
    TMP3FileInfo info;
    info.FileName = file;
    const bool read = info.ReadFile();
    QString text = QStringLiteral("%1\n").arg(file);
    if (!read) {
        CliOut(text + QStringLiteral("  (not understood)\n"));
        return false;
    }
    // The length is printed twice: as the raw Length value and as its FormatTrackTime form.
    text += QStringLiteral("  title\t%1\n  artist\t%2\n  album\t%3\n  length\t%4 s (%5)\n")
                .arg(info.Title, info.Artist, info.Album)
                .arg(info.Length)
                .arg(FormatTrackTime(info.Length));
    // Each picture gets one line with its kind and its size in bytes; nothing is printed when
    // PictureCount is 0.
    for (int i = 0; i < info.PictureCount(); ++i)
        text += QStringLiteral("  picture\t%1 %2 bytes\n").arg(info.PictureKind(i)).arg(info.PictureData(i).size());
    CliOut(text);
    return true;
}

// The entries are printed even when Load fails, with the failure marker after them, so whatever
// was read stays visible; the return value feeds the exit code.
bool showPlaylist(const QString& file)
{
    TM3UFileInfo list;
    list.FileName = file;
    const bool loaded = list.Load();
    QString text = QStringLiteral("%1\n").arg(file);
    if (!list.PlaylistTitle.isEmpty() || !list.PlaylistArtist.isEmpty())
        text += QStringLiteral("  playlist\t%1\t%2\n").arg(list.PlaylistTitle, list.PlaylistArtist);
    // Entries are numbered from 1 up to and including Count(), matching the accessors' 1-based
    // indexing.
    for (int n = 1; n <= list.Count(); ++n)
        text += QStringLiteral("  %1\t%2\t%3\t%4\t%5\t%6\n")
                    .arg(n)
                    .arg(list.Title(n), FormatTrackTime(list.Length(n)), list.Artist(n), list.Album(n), list.Path(n));
    if (!loaded)
        text += QStringLiteral("  (not understood)\n");
    CliOut(text);
    return loaded;
}

int runTags(const QStringList& args)
{
    QStringList files;
    QString cover;
    // "--cover" takes the next argument only when one exists. A trailing "--cover" with nothing
    // after it falls through to the "--" check and is rejected as unexpected.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--cover") && i + 1 < args.size())
            cover = args[++i];
        else if (args[i].startsWith(QLatin1String("--")))
            throw CliUsageError(QStringLiteral("unexpected argument '%1'").arg(args[i]));
        else
            files.append(args[i]);
    }
    if (files.isEmpty())
        throw CliUsageError(QStringLiteral("no file given"));
    if (!cover.isEmpty() && files.size() != 1)
        throw CliUsageError(QStringLiteral("--cover takes the picture of one file"));
    bool all = true;
    for (const QString& file : files) {
        // A missing file aborts the whole run with an exception, even after earlier files have
        // already been printed.
        if (!QFileInfo(file).isFile())
            throw Exception(Format(Messages::FileNotFound(), {file}));
        // The show call comes before "&& all" so that every file is still shown after one fails;
        // written the other way round, the short-circuit would skip the remaining files.
        all = (IsPlaylistFile(file) ? showPlaylist(file) : showMusicFile(file)) && all;
    }
    // QImageWriter picks the output format from the suffix of the cover file's name.
    if (!cover.isEmpty()) {
        TPictureEx picture;
        LoadPictureFromFile(nullptr, picture, files.first());
        if (!picture.HasGraphic())
            throw Exception(QStringLiteral("「%1」には表示できる画像がありません").arg(files.first()));
        QImageWriter writer(cover);
        if (!writer.write(picture.Graphic()->ToImage()))
            throw Exception(Format(QStringLiteral("「%s」に書き込めません"), {cover}));
    }
    // The exit code is 0 only when every file was understood, and 1 otherwise.
    return all ? 0 : 1;
}

}  // namespace

static CliVerb verb{"tags", "tags FILE... [--cover OUT.png]",
                    "what the program reads from music files (title, artist, album, length, pictures) and "
                    "playlists; --cover writes the cover a music file shows as a picture",
                    &runTags};
