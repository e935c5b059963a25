/*
 * Builds music records and album info from playlists and from folders of music files. A playlist
 * is loaded through TM3UFileInfo, and each entry becomes one record. A folder import reads each
 * file's tags through TMP3FileInfo, falling back to the file name when they are missing. It then
 * orders the records with SortMusicRecords and picks the album title and artist from shared tags,
 * the folder name or the first tagged record. Both paths fill a TMusicInfo first and then hand it
 * to MusicInfoToAlbum for the TAlbumInfo variants.
 */
#include "album/MusicImport.h"

#include "album/UAlbumInfo.h"
#include "album/UM3UFileInfo.h"
#include "album/UMP3FileInfo.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

bool isDigit(QChar c)
{
    // Only ASCII 0-9 count as digits, so digits of other scripts stay part of the text.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The value of a run of digits; -1 when it does not fit.
int digitsValue(const QString& digits)
{
    // toInt fails both on overflow and on an empty string, and either failure gives -1.
    bool ok = false;
    const int value = digits.toInt(&ok, 10);
    return ok ? value : -1;
}

// T is a pointer to a QString member of TMusicRec. The value is set from the first record even
// when the result is false, so callers must not use it then.
template <class T>
bool allSame(const std::vector<TMusicRec>& records, T field, QString& value)
{
    if (records.empty())
        return false;
    value = records.front().*field;
    for (const TMusicRec& r : records)
        if (r.*field != value)
            return false;
    return true;
}

}  // namespace

bool SplitLeadingNumber(const QString& text, int& number, QString& rest, bool strict)
{
    // first is the index of the first digit, and after is the index just past that run of digits.
    // Both equal the size when the text has no digit.
    qsizetype first = 0;
    while (first < text.size() && !isDigit(text[first]))
        ++first;
    qsizetype after = first;
    while (after < text.size() && isDigit(text[after]))
        ++after;
    // Leading digits: "12 Song" gives 12 and " Song". The isEmpty test sends empty text to the
    // false branch, since there first == 0 as well.
    if (first == 0 && !text.isEmpty()) {
        number = digitsValue(text.left(after));
        rest = text.mid(after);
        return true;
    }
    if (strict || first >= text.size()) {
        rest = text;
        number = -1;
        return false;
    }
    // Non-strict with a later digit: "Track 07" gives 7 and "Track ". "Disc 2 Intro" gives -1 and
    // "Disc ", still true.
    rest = text.left(first);
    number = after == text.size() ? digitsValue(text.mid(first)) : -1;
    return true;
}

bool IsPlaylistFile(const QString& fileName)
{
    static const QStringList kinds = {QStringLiteral("m3u"), QStringLiteral("m3u8"), QStringLiteral("asx"),
                                      QStringLiteral("wax"), QStringLiteral("wvx"),  QStringLiteral("pls"),
                                      QStringLiteral("xml"), QStringLiteral("txt")};
    return kinds.contains(QFileInfo(fileName).suffix(), Qt::CaseInsensitive);
}

bool PlaylistToMusicInfo(TMusicInfo& info, const QString& fileName)
{
    TM3UFileInfo list;
    list.FileName = fileName;
    if (!list.Load())
        return false;
    info.AlbumTitle = list.PlaylistTitle;
    info.AlbumArtist = list.PlaylistArtist;
    std::vector<TMusicRec> records;
    // Playlist entries are numbered from 1 up to Count.
    for (int n = 1; n <= list.Count(); ++n) {
        TMusicRec r;
        r.Title = list.Title(n);
        if (r.Title.isEmpty())
            r.Title = TM3UFileInfo::EntryFileName(list.Path(n));
        r.Artist = list.Artist(n);
        r.Length = list.Length(n);
        r.Album = list.Album(n);
        records.push_back(r);
        info.Add(r);
    }
    QString common;
    // A title or artist the playlist declares itself wins over one shared by all its entries.
    if (info.AlbumArtist.isEmpty() && allSame(records, &TMusicRec::Artist, common))
        info.AlbumArtist = common;
    if (info.AlbumTitle.isEmpty() && allSame(records, &TMusicRec::Album, common))
        info.AlbumTitle = common;
    return true;
}

bool PlaylistToAlbum(const QString& fileName, TAlbumInfo& album)
{
    TMusicInfo info;
    if (!PlaylistToMusicInfo(info, fileName))
        return false;
    MusicInfoToAlbum(info, album);
    return true;
}

QStringList ListMusicFolder(const QString& folder)
{
    // Hidden and system files are listed too, and folders are not. The order is whatever the file
    // system gives.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
}

TMusicRec MusicFileRecord(const QString& path, bool rawNames)
{
    TMP3FileInfo file;
    file.FileName = path;
    bool read = false;
    // A read that throws is treated like a read that found nothing, so the file still yields a
    // record named after it.
    try {
        read = file.ReadFile();
    } catch (const EMusicFile&) {
        // Named after the file below.
    }
    TMusicRec r;
    // Tags are used only when at least one of them carries something. An all-empty tag set falls
    // back to the file name.
    if (read && (!file.Album.isEmpty() || !file.Title.isEmpty() || !file.Artist.isEmpty() || file.Length != 0)) {
        r.Album = file.Album;
        r.Title = file.Title;
        r.Artist = file.Artist;
        r.Length = file.Length;
        return r;
    }
    const QString name = QFileInfo(path).completeBaseName();
    r.Title = name;
    const qsizetype close = name.indexOf(QLatin1Char(')'));
    // close >= 2 needs at least one character between the parentheses. "(Band)Song" gives artist
    // "Band" and title "Song", while "()Song" keeps the whole name as the title.
    if (!rawNames && name.startsWith(QLatin1Char('(')) && close >= 2) {
        r.Artist = name.mid(1, close - 1).trimmed();
        r.Title = name.mid(close + 1).trimmed();
    }
    return r;
}

void SortMusicRecords(std::vector<TMusicRec>& records)
{
    // Titles are collated by Japanese locale rules and case-sensitively, so titles that differ
    // only in case get different ranks.
    QCollator collator(QLocale(QLocale::Japanese, QLocale::Japan));
    collator.setCaseSensitivity(Qt::CaseSensitive);
    struct Key {
        bool numbered;
        int number;
        int rank;  // the title's place in locale order; equal titles share it
    };
    const size_t n = records.size();
    std::vector<Key> keys(n);
    std::vector<QCollatorSortKey> titles;
    titles.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        QString rest;
        // Strict, so only titles that start with a digit count as numbered. The rest is not used.
        keys[i].numbered = SplitLeadingNumber(records[i].Title, keys[i].number, rest, true);
        titles.push_back(collator.sortKey(records[i].Title));
    }
    // Locale order alone is a proper order: rank the titles once, so the
    // walk below compares numbers only.
    std::vector<size_t> byTitle(n);
    for (size_t i = 0; i < n; ++i)
        byTitle[i] = i;
    std::sort(byTitle.begin(), byTitle.end(), [&](size_t a, size_t b) { return titles[a].compare(titles[b]) < 0; });
    for (size_t k = 0; k < n; ++k) {
        const bool same = k > 0 && titles[byTitle[k - 1]].compare(titles[byTitle[k]]) == 0;
        // Ranks come from the sorted positions, and equal titles take the rank of the first in
        // their run. For titles "b", "a", "a", both "a" get 0 and "b" gets 2.
        keys[byTitle[k]].rank = same ? keys[byTitle[k - 1]].rank : int(k);
    }
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            // Two numbered titles compare by value, so "10 a" after "2 b" is swapped. A pair where
            // either title has no number compares by rank.
            const bool first = keys[i].numbered && keys[j].numbered ? keys[j].number < keys[i].number
                                                                    : keys[i].rank > keys[j].rank;
            if (first) {
                std::swap(records[i], records[j]);
                // Keys travel with their records so that later comparisons still match the records
                // at each position.
                std::swap(keys[i], keys[j]);
            }
        }
    }
}

void FolderToMusicInfo(TMusicInfo& info, const QString& folder, const QStringList& fileNames, bool rawNames)
{
    std::vector<TMusicRec> records;
    records.reserve(size_t(fileNames.size()));
    for (const QString& name : fileNames)
        records.push_back(MusicFileRecord(folder.isEmpty() ? name : QDir(folder).filePath(name), rawNames));
    SortMusicRecords(records);

    QString albumTitle;
    QString albumArtist;
    // allSame leaves the first record's value behind when the records differ, so it is cleared
    // here.
    if (!allSame(records, &TMusicRec::Album, albumTitle))
        albumTitle.clear();
    if (!allSame(records, &TMusicRec::Artist, albumArtist))
        albumArtist.clear();
    if (albumTitle.isEmpty() && albumArtist.isEmpty() && !rawNames && !folder.isEmpty()) {
        // "Artist「Album」" as folders of albums are often named.
        const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
        // open >= 1 requires a non-empty artist before the bracket. "X「Y」" gives artist "X" and
        // album "Y".
        const qsizetype open = name.indexOf(QStringLiteral("「"));
        const qsizetype close = open >= 1 ? name.indexOf(QStringLiteral("」"), open + 1) : -1;
        if (close > open) {
            albumArtist = name.left(open);
            albumTitle = name.mid(open + 1, close - open - 1);
        }
    }
    if (albumTitle.isEmpty() && albumArtist.isEmpty()) {
        // Both fields come from the same record, even if one of them is empty there.
        for (const TMusicRec& r : records) {
            if (!r.Album.isEmpty() || !r.Artist.isEmpty()) {
                albumTitle = r.Album;
                albumArtist = r.Artist;
                break;
            }
        }
    }
    info.AlbumTitle = albumTitle;
    info.AlbumArtist = albumArtist;
    for (const TMusicRec& r : records)
        info.Add(r);
}

void FolderToAlbum(const QString& folder, const QStringList& fileNames, TAlbumInfo& album, bool rawNames)
{
    TMusicInfo info;
    FolderToMusicInfo(info, folder, fileNames, rawNames);
    MusicInfoToAlbum(info, album);
}
