#pragma once

// Albums with their tracks, the user's album database and the composition of
// an album into lines of label text.

#include "core/Exception.h"
#include "core/Persistent.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class TDocStorage;
class TFileStorage;

VELMORA_DECLARE_EXCEPTION(EAlbums, Exception);

// One track. Empty texts are not stored.
class TTrackInfo : public TCollectionItem {
    VELMORA_PERSISTENT(TTrackInfo)
public:
    QString Title;
    QString Artist;
    QString Time;  // free text; imports write minutes and seconds ("3:45")
    QString Album;

    void Assign(const TTrackInfo& other);
};

class TTracks : public TOwnedCollection<TTrackInfo> {
public:
    TTrackInfo* Items(int index) const;
    // Rebuilds the collection from a copy of itself without that index.
    void Delete(int index);
    // A new track at the index, taking over `track`'s values when given.
    TTrackInfo* Insert(int index, const TTrackInfo* track = nullptr);
    void Assign(const TTracks& other);
};

class TAlbumInfo : public TComponent {
    VELMORA_PERSISTENT(TAlbumInfo)
public:
    QString Title;
    QString Artist;

    int TrackCount() const { return Tracks().Count(); }
    TTracks& Tracks() { return tracks_; }
    const TTracks& Tracks() const { return tracks_; }

    void Assign(const TAlbumInfo& other);
    void Clear();
    // Exact, case-sensitive comparison of every text and of the track count.
    bool SameAs(const TAlbumInfo& other) const;

private:
    TTracks tracks_;
};

// Registers the classes that album streams create by name.
void RegisterAlbumClasses();

// The bytes of one album as kept in the database (component data without a
// resource header), and back. Reading refuses a root that is not an album.
QByteArray WriteAlbumStream(const TAlbumInfo& album);
std::unique_ptr<TAlbumInfo> ReadAlbumStream(const QByteArray& data);

// The album database: a compound file with one stream per album in the
// storage "Albums", named "$" and eight upper-case hexadecimal digits. The
// albums' order is the order of those names.
//
// Every change goes straight to the file and is flushed before the call
// returns; an album that is written again goes under a fresh name first and
// takes the old name only once it is complete, so a failed write leaves the
// previous album in place. Failures raise.
class TAlbums {
public:
    // Opens the file read-only when asked, read/write when it exists, and
    // creates it (with its folder) otherwise.
    TAlbums(const QString& fileName, bool readOnly);
    ~TAlbums();
    TAlbums(const TAlbums&) = delete;
    TAlbums& operator=(const TAlbums&) = delete;

    int Count() const { return int(entries_.size()); }
    // The database keeps ownership.
    const TAlbumInfo& Items(int index) const;
    // The stream name of an album ("$00000001").
    QString Name(int index) const;

    // Rewrites the album at the index, or appends it under the next name when
    // the index is outside 0..Count-1.
    void Put(const TAlbumInfo& album, int index);
    // Like Put, but only when the album differs from the stored one; true
    // when something was written. Editors store their working copy with it.
    bool StoreIfChanged(const TAlbumInfo& album, int index);
    // Moves the albums from the index on one name further and writes the
    // album under the name the album at the index had. An index outside
    // 0..Count-1 appends.
    void Insert(const TAlbumInfo& album, int index);
    void Delete(int index);

    static QString FormatName(uint32_t number);
    // False when the name is not "$" and one to eight hexadecimal digits.
    static bool ParseName(const QString& name, uint32_t& number);

private:
    struct Entry {
        QString name;
        std::unique_ptr<TAlbumInfo> album;
    };
    void checkIndex(int index) const;
    QString nextName() const;
    void writeAlbum(const QString& name, const TAlbumInfo& album, bool replace);
    void commit();
    void recoverPending(QStringList& names, bool writable);
    QString pendingSource(const QString& name) const;

    std::unique_ptr<TFileStorage> root_;
    std::unique_ptr<TDocStorage> albums_;
    std::vector<Entry> entries_;  // in name order
    std::map<QString, QString> recovered_;  // read-only: album name -> pending stream
};

// Options of the composition of an album into lines.
struct TASOptRec {
    enum : uint8_t {
        AlbumTitle = 1 << 0,
        AlbumArtist = 1 << 1,
        TrackNumber = 1 << 2,
        TrackTitle = 1 << 3,
        TrackArtist = 1 << 4,
        TrackTime = 1 << 5,
        TrackAlbum = 1 << 6,
    };
    uint8_t Flags = 127;
    QString Separator = QStringLiteral(" ");
    int32_t Order = 0;  // 0-5
};

// The field order of a track line: field indexes 0 number, 1 title,
// 2 artist, 3 time, 4 album. Orders outside 0-5 use order 0.
const std::array<int, 5>& AlbumFieldOrder(int order);
// How the options window names an order.
QString AlbumOrderCaption(int order);
constexpr int AlbumOrderCount = 6;

// The lines of an album: the album's title and artist lines when asked for,
// then one line per track.
void AlbumToLines(const TAlbumInfo& album, QStringList& lines, const TASOptRec& options = {});
