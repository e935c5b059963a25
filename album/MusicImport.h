#pragma once

// Albums from playlists, from the music files of a folder and from loose
// music files: the conversion into music records and the order of tracks.

#include "album/UMusicInfo.h"

#include <QString>
#include <QStringList>

class TAlbumInfo;

// Fills the music info from a playlist: its entries in order, the list's
// title and artist, or else the album and artist all entries share. An entry
// without a title is named after its file. False when the list could not be
// read or has no entries.
bool PlaylistToMusicInfo(TMusicInfo& info, const QString& fileName);
// The same into a fresh music info, then appended to the album.
bool PlaylistToAlbum(const QString& fileName, TAlbumInfo& album);

// The files of a folder (not its folders) in the order the file system
// lists them.
QStringList ListMusicFolder(const QString& folder);

// The record one file gives: its tags when it has an album, title, artist or
// length; otherwise its name without extension, where "(Artist)Title" names
// the artist too unless raw names are asked for.
TMusicRec MusicFileRecord(const QString& path, bool rawNames);

// Fills the music info from files of the folder (names relative to it; with
// an empty folder the names are paths): one record per file, ordered by the
// leading track number where both titles have one and by title otherwise;
// the album and artist all records share become the album's, or else the
// folder's name "Artist「Album」" gives them (unless raw names are asked
// for), or else the first record with an album or artist.
void FolderToMusicInfo(TMusicInfo& info, const QString& folder, const QStringList& fileNames, bool rawNames);
void FolderToAlbum(const QString& folder, const QStringList& fileNames, TAlbumInfo& album, bool rawNames);

// Orders the records as the folder import does. Not a strict order (titles
// with and without numbers compare differently), so the walk is fixed: each
// position in turn is compared with every later one and exchanged with it
// when that one comes first.
void SortMusicRecords(std::vector<TMusicRec>& records);

// The leading number of a title. Text starting with a digit: the number its
// leading digits make (-1 when too large) and the rest from the first
// non-digit; true. Otherwise, when strict or when the text has no digit:
// number -1, rest the whole text; false. Otherwise the text before the first
// digit is the rest and the number is the value of the text from there to
// the end (-1 unless that is all digits); true.
bool SplitLeadingNumber(const QString& text, int& number, QString& rest, bool strict);

// Whether a file is read as a playlist (by its extension).
bool IsPlaylistFile(const QString& fileName);
