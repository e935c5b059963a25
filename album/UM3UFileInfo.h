#pragma once

// Playlists: M3U (and M3U8), ASX, PLS, the tab-separated text export and
// the XML property-list library export of music players. Each becomes a
// list of entries with path, title, length, artist and album.

#include <QByteArray>
#include <QString>
#include <QStringList>

class TM3UFileInfo {
public:
    // The largest playlist the program reads.
    static constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;

    QString FileName;

    // Parallel lists of Count() entries. Lengths are seconds as decimal text.
    QStringList Paths;
    QStringList Titles;
    QStringList Lengths;
    QStringList Artists;
    QStringList Albums;
    // Values that apply to the whole list.
    QString PlaylistTitle;
    QString PlaylistArtist;

    // Whether an entry without a title is read from its file's tags (else it
    // is named after the file at once).
    bool ReadEntryFiles = true;

    int Count() const { return count_; }
    // By 1-based entry number; empty (0) outside 1..Count().
    QString Path(int n) const;
    QString Title(int n) const;
    QString Artist(int n) const;
    QString Album(int n) const;
    int Length(int n) const;

    // Reads FileName: true when it exists, could be read and gave at least
    // one entry.
    bool Load();
    // The same over the bytes of a playlist kept in the folder (relative
    // paths resolve against it); an ".m3u8" name marks UTF-8 text.
    bool LoadFromBytes(const QByteArray& bytes, const QString& fileName);

    void Clear();
    // A new entry with five empty texts; its 0-based index.
    int AddEntry();

    // A path as a playlist writes it, as a path of this file system: file
    // URLs are turned into paths, "\" and any letter case are accepted, and
    // a relative path is taken from the folder (".." included). A file that
    // cannot be found keeps the path as written, joined to the folder.
    static QString ResolveEntryPath(const QString& path, const QString& folder);
    // The name of an entry's file without folder and extension.
    static QString EntryFileName(const QString& path);

private:
    void loadM3U(const QStringList& lines);
    void loadPLS(const QStringList& lines);
    void loadASX(const QStringList& lines);
    void loadTabText(const QStringList& lines);
    // Adds an entry from a path and, where known, its title and length; an
    // entry without a title is read from its file's tags, or else named
    // after its file.
    void addFileEntry(const QString& path, const QString& title, const QString& length);
    void padLists();

    QString folder_;
    int count_ = 0;
};
