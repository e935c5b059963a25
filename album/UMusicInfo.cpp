/*
 * Gives bounds-checked access to the music records and turns them into album tracks. Get and Put
 * raise EAlbums for an index outside the list. MusicInfoToAlbum fills only the album's empty title
 * and artist, then appends one track per record, with the length formatted by FormatTrackTime.
 */
#include "album/UMusicInfo.h"

#include "album/UAlbumInfo.h"
#include "core/Format.h"

TMusicRec TMusicInfo::Get(int index) const
{
    if (index < 0 || index >= Count())
        throw EAlbums(Format(QStringLiteral("List index out of bounds (%d)"), {index}));
    return records_[size_t(index)];
}

void TMusicInfo::Put(int index, const TMusicRec& record)
{
    if (index < 0 || index >= Count())
        throw EAlbums(Format(QStringLiteral("List index out of bounds (%d)"), {index}));
    records_[size_t(index)] = record;
}

QString FormatTrackTime(int32_t seconds)
{
    if (seconds <= 0)
        return {};
    // The seconds are padded to two digits by hand: 225 gives "45" and so "3:45", and 600 gives
    // "0", padded to "00", so "10:00".
    QString secs = QString::number(seconds % 60);
    while (secs.size() < 2)
        secs.prepend(QLatin1Char('0'));
    return Format(QStringLiteral("%d:%s"), {seconds / 60, secs});
}

void MusicInfoToAlbum(const TMusicInfo& info, TAlbumInfo& album)
{
    if (album.Title.isEmpty())
        album.Title = info.AlbumTitle;
    if (album.Artist.isEmpty())
        album.Artist = info.AlbumArtist;
    for (int i = 0; i < info.Count(); ++i) {
        const TMusicRec r = info.Get(i);
        TTrackInfo* track = album.Tracks().Add();
        track->Title = r.Title;
        track->Artist = r.Artist;
        track->Album = r.Album;
        track->Time = FormatTrackTime(r.Length);
    }
}
