#pragma once

// The music records that importers (music files, playlists, audio CDs) fill,
// and their conversion into an album.

#include "core/Persistent.h"

#include <QString>

#include <cstdint>
#include <vector>

class TAlbumInfo;

struct TMusicRec {
    QString Album;
    QString Title;
    QString Artist;
    int32_t Length = 0;  // seconds
};

class TMusicInfo : public TPersistent {
public:
    QString AlbumTitle;
    QString AlbumArtist;

    int Count() const { return int(records_.size()); }
    // Copies a record out or in; an index outside the list raises.
    TMusicRec Get(int index) const;
    void Put(int index, const TMusicRec& record);
    void Add(const TMusicRec& record) { records_.push_back(record); }
    void Clear() { records_.clear(); }

private:
    std::vector<TMusicRec> records_;
};

// A length in seconds as minutes and two-digit seconds ("3:45", "10:00");
// empty for 0 or less.
QString FormatTrackTime(int32_t seconds);

// Takes the album title and artist where the album has none, and appends one
// track per record.
void MusicInfoToAlbum(const TMusicInfo& info, TAlbumInfo& album);
