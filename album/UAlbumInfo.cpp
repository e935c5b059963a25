/*
 * Holds albums with their tracks, the album database stored as one stream per album in a compound
 * file, and the text layout of an album as lines. TAlbums keeps an in-memory list of name and
 * album entries that mirrors the "Albums" storage. Every change writes the stream through
 * writeAlbum or moves streams, then updates the list and commits. Opening the database reads all
 * streams in name order and first settles "~" streams left by interrupted writes. AlbumToLines
 * turns one album into label lines, using the field order and flags in TASOptRec.
 */
#include "album/UAlbumInfo.h"

#include "core/ComponentStream.h"
#include "core/Format.h"
#include "core/SerialName.h"
#include "core/UDocFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kAlbums = QStringLiteral("Albums");

// A name that never collides with album names: album names are "$" and hex
// digits, so a "~" in front keeps a half-written album apart until it is
// complete.
QString pendingName(const QString& name)
{
    // mid(1) drops the leading "$": "$0000000A" becomes "~0000000A".
    return QLatin1Char('~') + name.mid(1);
}

bool nameLess(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

}  // namespace

// ---------------------------------------------------------------- tracks

VELMORA_PROPERTIES(TTrackInfo, TCollectionItem)
{
    d.String("Title", &TTrackInfo::Title);
    d.String("Artist", &TTrackInfo::Artist);
    d.String("Time", &TTrackInfo::Time);
    d.String("Album", &TTrackInfo::Album);
}

void TTrackInfo::Assign(const TTrackInfo& other)
{
    Title = other.Title;
    Artist = other.Artist;
    Time = other.Time;
    Album = other.Album;
}

TTrackInfo* TTracks::Items(int index) const
{
    // Out-of-range indexes raise EAlbums.
    if (index < 0 || index >= Count())
        throw EAlbums(Format(QStringLiteral("List index out of bounds (%d)"), {index}));
    return At(index);
}

void TTracks::Delete(int index)
{
    // Called only for its range check, so a bad index raises before anything is removed.
    Items(index);
    TCollection::Delete(index);
}

TTrackInfo* TTracks::Insert(int index, const TTrackInfo* track)
{
    auto item = std::make_unique<TTrackInfo>();
    if (track)
        item->Assign(*track);
    TTrackInfo* result = item.get();
    // The index is clamped into 0..Count, so any index inserts, with out-of-range values going at
    // the ends.
    TCollection::Insert(std::clamp(index, 0, Count()), std::move(item));
    return result;
}

void TTracks::Assign(const TTracks& other)
{
    // Without this check, Clear would empty the source before it is copied.
    if (&other == this)
        return;
    Clear();
    for (int i = 0; i < other.Count(); ++i)
        Add()->Assign(*other.At(i));
}

// ---------------------------------------------------------------- album

VELMORA_PROPERTIES(TAlbumInfo, TComponent)
{
    d.String("Title", &TAlbumInfo::Title);
    d.String("Artist", &TAlbumInfo::Artist);
    d.Integer("TrackCount", &TAlbumInfo::TrackCount, nullptr);
    d.Collection("Tracks", &TAlbumInfo::tracks_);
}

void TAlbumInfo::Assign(const TAlbumInfo& other)
{
    if (&other == this)
        return;
    Title = other.Title;
    Artist = other.Artist;
    tracks_.Assign(other.tracks_);
}

void TAlbumInfo::Clear()
{
    Title.clear();
    Artist.clear();
    tracks_.Clear();
}

bool TAlbumInfo::SameAs(const TAlbumInfo& other) const
{
    if (Title != other.Title || Artist != other.Artist || TrackCount() != other.TrackCount())
        return false;
    for (int i = 0; i < TrackCount(); ++i) {
        const TTrackInfo& a = *tracks_.At(i);
        const TTrackInfo& b = *other.tracks_.At(i);
        if (a.Title != b.Title || a.Artist != b.Artist || a.Time != b.Time || a.Album != b.Album)
            return false;
    }
    return true;
}

void RegisterAlbumClasses()
{
    RegisterClass(TAlbumInfo::StaticClass());
}

QByteArray WriteAlbumStream(const TAlbumInfo& album)
{
    // The database's albums carry no component name, whatever the caller's
    // copy is called.
    if (album.Name().isEmpty())
        return WriteComponentData(album);
    // Assign copies only the title, artist and tracks, so the copy goes out without the component
    // name.
    TAlbumInfo unnamed;
    unnamed.Assign(album);
    return WriteComponentData(unnamed);
}

std::unique_ptr<TAlbumInfo> ReadAlbumStream(const QByteArray& data)
{
    // Classes are registered before reading, so the stream's classes can be created by name even
    // if no database was opened.
    RegisterAlbumClasses();
    return ReadRoot<TAlbumInfo>(ReadComponentData(data, nullptr), EAlbums(EInvalidCast::DefaultMessage()));
}

// ---------------------------------------------------------------- database

QString TAlbums::FormatName(uint32_t number)
{
    return FormatSerialName(number, true);
}

bool TAlbums::ParseName(const QString& name, uint32_t& number)
{
    return ParseSerialName(name, number);
}

TAlbums::TAlbums(const QString& fileName, bool readOnly)
{
    RegisterAlbumClasses();
    if (readOnly) {
        root_ = std::make_unique<TFileStorage>(fileName, FileMode::fmOpenRead);
    } else if (QFileInfo::exists(fileName)) {
        root_ = std::make_unique<TFileStorage>(fileName, FileMode::fmOpenReadWrite);
    } else {
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        root_ = std::make_unique<TFileStorage>(fileName, FileMode::fmCreate);
    }
    // A new or damaged file without the storage gets it created and committed at once. A read-only
    // file never has it created.
    const bool create = !readOnly && !root_->StorageExists(kAlbums);
    albums_ = std::make_unique<TDocStorage>(root_.get(), create, kAlbums);
    if (create)
        commit();

    QStringList names;
    albums_->GetStreamNames(names);
    recoverPending(names, !readOnly);
    // Sorting case-insensitively makes the list order the name order that new names rely on.
    std::sort(names.begin(), names.end(), nameLess);
    for (const QString& name : names) {
        // In read-only mode a recovered album is read from its "~" stream under the "$" name.
        entries_.push_back(Entry{name, ReadAlbumStream(ReadWholeStream(*albums_, pendingSource(name)))});
    }
}

QString TAlbums::pendingSource(const QString& name) const
{
    const auto it = recovered_.find(name);
    return it == recovered_.end() ? name : it->second;
}

void TAlbums::recoverPending(QStringList& names, bool writable)
{
    // A pending album is complete (it is only renamed once written); it was
    // left behind when the old album was already gone but the rename did not
    // happen. Without its album it takes the album's place, otherwise it is
    // a leftover of a failed write.
    bool changed = false;
    // The walk goes backwards, so removeAt never shifts names not yet visited. Appended "$" names
    // land behind the walk and are never seen again.
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        const QString pending = names[i];
        if (!pending.startsWith(QLatin1Char('~')))
            continue;
        names.removeAt(i);
        const QString name = QLatin1Char('$') + pending.mid(1);
        // Matching ignores case, like the list's sort order.
        const bool present = std::any_of(names.begin(), names.end(), [&](const QString& n) {
            return n.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!writable) {
            // Read-only: nothing is changed in the file. The pending stream stands in for the
            // missing album through recovered_.
            if (!present) {
                names.append(name);
                recovered_[name] = pending;
            }
            continue;
        }
        // When the album still exists, the pending copy is a leftover and is dropped. Otherwise it
        // is renamed into the album's place.
        if (present)
            albums_->DeleteElement(pending);
        else {
            albums_->MoveElement(pending, name);
            names.append(name);
        }
        changed = true;
    }
    if (changed)
        commit();
}

TAlbums::~TAlbums() = default;

void TAlbums::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EAlbums(Format(QStringLiteral("List index out of bounds (%d)"), {index}));
}

const TAlbumInfo& TAlbums::Items(int index) const
{
    checkIndex(index);
    return *entries_[size_t(index)].album;
}

QString TAlbums::Name(int index) const
{
    checkIndex(index);
    return entries_[size_t(index)].name;
}

QString TAlbums::nextName() const
{
    // An empty database starts at FormatName(1).
    if (entries_.empty())
        return FormatName(1);
    const QString& last = entries_.back().name;
    // A name that is not ours, or the end of the numbers, would give a name
    // that sorts before the last one or replaces an album: refuse instead.
    if (std::optional<QString> next = NextSerialName(last, true))
        return *next;
    throw EAlbums(Format(QStringLiteral("アルバムを追加できません（%s）"), {last}));
}

void TAlbums::commit()
{
    root_->Commit();
}

void TAlbums::writeAlbum(const QString& name, const TAlbumInfo& album, bool replace)
{
    const QByteArray bytes = WriteAlbumStream(album);
    // The album is complete under a name of its own before the old one goes.
    const QString pending = pendingName(name);
    // On a failed write the partial pending stream is removed. A failure during that removal is
    // ignored, so the original exception is what propagates.
    try {
        WriteWholeStream(*albums_, pending, bytes);
    } catch (...) {
        try {
            albums_->DeleteElement(pending);
        } catch (const Exception&) {
        }
        throw;
    }
    // The old stream goes only after the new one is complete under its pending name.
    if (replace)
        albums_->DeleteElement(name);
    albums_->MoveElement(pending, name);
}

void TAlbums::Put(const TAlbumInfo& album, int index)
{
    // The copy is made first, and entries_ changes only after writeAlbum succeeds, so a failure
    // leaves the list matching the file.
    auto copy = std::make_unique<TAlbumInfo>();
    copy->Assign(album);
    if (index < 0 || index >= Count()) {
        const QString name = nextName();
        writeAlbum(name, album, false);
        entries_.push_back(Entry{name, std::move(copy)});
    } else {
        Entry& e = entries_[size_t(index)];
        writeAlbum(e.name, album, true);
        e.album = std::move(copy);
    }
    commit();
}

bool TAlbums::StoreIfChanged(const TAlbumInfo& album, int index)
{
    // An index outside the range always writes, which appends the album.
    if (index >= 0 && index < Count() && entries_[size_t(index)].album->SameAs(album))
        return false;
    Put(album, index);
    return true;
}

void TAlbums::Insert(const TAlbumInfo& album, int index)
{
    if (index < 0 || index >= Count()) {
        Put(album, index);
        return;
    }
    const QString freed = entries_[size_t(index)].name;
    // From the last album back: each takes the next free name, which the
    // album after it has just given up. The list follows every move, so it
    // matches the file even when a move fails halfway.
    QString target = nextName();
    // Example with names $1, $2, $3 and an insert at 1: $3 moves to $4, then $2 to $3, which frees
    // $2 for the new album.
    for (int i = Count() - 1; i >= index; --i) {
        Entry& e = entries_[size_t(i)];
        albums_->MoveElement(e.name, target);
        std::swap(e.name, target);
    }
    auto copy = std::make_unique<TAlbumInfo>();
    copy->Assign(album);
    writeAlbum(freed, album, false);
    entries_.insert(entries_.begin() + index, Entry{freed, std::move(copy)});
    commit();
}

void TAlbums::Delete(int index)
{
    checkIndex(index);
    // Later albums are not renamed, so names can have gaps. The order still follows the names.
    albums_->DeleteElement(entries_[size_t(index)].name);
    entries_.erase(entries_.begin() + index);
    commit();
}

// ---------------------------------------------------------------- composition

const std::array<int, 5>& AlbumFieldOrder(int order)
{
    static const std::array<int, 5> orders[AlbumOrderCount] = {
        {0, 1, 3, 2, 4}, {0, 3, 1, 2, 4}, {0, 1, 2, 3, 4}, {0, 2, 1, 3, 4}, {0, 3, 1, 2, 4}, {0, 3, 2, 1, 4},
    };
    // Out-of-range orders fall back to order 0, the same as the captions below.
    return orders[(order >= 0 && order < AlbumOrderCount) ? order : 0];
}

QString AlbumOrderCaption(int order)
{
    static const char* const captions[AlbumOrderCount] = {
        "No.－タイトル－時間－アーティスト－アルバム", "No.－時間－タイトル－アーティスト－アルバム",
        "No.－タイトル－アーティスト－時間－アルバム", "No.－アーティスト－タイトル－時間－アルバム",
        "No.－時間－タイトル－アーティスト－アルバム", "No.－時間－アーティスト－タイトル－アルバム",
    };
    return QString::fromUtf8(captions[(order >= 0 && order < AlbumOrderCount) ? order : 0]);
}

void AlbumToLines(const TAlbumInfo& album, QStringList& lines, const TASOptRec& options)
{
    lines.clear();
    // Title and artist lines are appended even when they are empty.
    if (options.Flags & TASOptRec::AlbumTitle)
        lines.append(album.Title);
    if (options.Flags & TASOptRec::AlbumArtist)
        lines.append(album.Artist);
    const std::array<int, 5>& order = AlbumFieldOrder(options.Order);
    for (int n = 0; n < album.TrackCount(); ++n) {
        const TTrackInfo& track = *album.Tracks().At(n);
        const QString fields[5] = {QString::number(n + 1) + QLatin1Char('.'), track.Title, track.Artist, track.Time,
                                   track.Album};
        QString line;
        int previous = -1;  // the field used last; none yet
        for (int field : order) {
            // Bit 2 + field is the field's TASOptRec flag: field 0 is TrackNumber (4) and field 4
            // is TrackAlbum (64).
            if (!(options.Flags & (1u << (2 + field))))
                continue;
            // The number runs straight into what follows it; everything else
            // is joined by the separator.
            if (previous > 0)
                line += options.Separator;
            line += fields[field];
            previous = field;
        }
        lines.append(line);
    }
}
