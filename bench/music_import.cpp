// Albums from music: a folder of 1,000 tagged MP3 files read into music
// records (tags, lengths, pictures, the track order) against TagLib's
// FileRef alone reading the same files' tags and lengths; and a library
// export of 20,000 tracks as an XML property list read into playlist
// entries against libxml2 parsing the same bytes into a document.
// bench/music_import.sh prints the ratios.
#include "album/MusicImport.h"
#include "album/UM3UFileInfo.h"
#include "core/CodePage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

namespace {

constexpr int kFiles = 1000;
constexpr int kTracks = 20000;

// Builds one ID3 frame: the 4-byte id, the payload length as a plain big-endian 32-bit number, two
// zero flag bytes, then the payload. A 10-byte payload gives the size bytes 00 00 00 0A.
QByteArray id3Frame(const char* id, const QByteArray& payload)
{
    QByteArray size(4, '\0');
    qToBigEndian<uint32_t>(uint32_t(payload.size()), size.data());
    return QByteArray(id, 4) + size + QByteArray(2, '\0') + payload;
}

// Builds the bytes of one file: an ID3 tag with title, artist, album and picture frames plus 256
// bytes of zero padding. It is followed by 120 copies of one 417-byte audio frame whose first four
// bytes are set and the rest zero.
QByteArray musicFile(int n, const QByteArray& cover)
{
    // Each text payload starts with a zero encoding byte. Titles are numbered (n * 7919) % kFiles,
    // so file 1 gets 919 and file 2 gets 838, keeping titles out of file order.
    QByteArray body = id3Frame("TIT2", QByteArray(1, '\0') + CodePage::fromUnicode(QStringLiteral("曲のタイトル %1").arg((n * 7919) % kFiles)));
    body += id3Frame("TPE1", QByteArray(1, '\0') + CodePage::fromUnicode(QStringLiteral("アーティスト")));
    body += id3Frame("TALB", QByteArray(1, '\0') + CodePage::fromUnicode(QStringLiteral("アルバム")));
    // Picture frame layout: encoding byte, the MIME type and its zero terminator, picture-type
    // byte 3, an empty description ended by a zero, then the PNG bytes.
    body += id3Frame("APIC", QByteArray(1, '\0') + "image/png" + QByteArray(1, '\0') + char(3) + QByteArray(1, '\0') + cover);
    body += QByteArray(256, '\0');
    QByteArray size(4, '\0');
    uint32_t s = uint32_t(body.size());
    // The tag size is stored seven bits per byte, most significant first, so no size byte has its
    // top bit set. A body of 300 bytes is written 00 00 02 2C.
    for (int i = 3; i >= 0; --i, s >>= 7)
        size[i] = char(s & 0x7F);
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x44);
    QByteArray audio;
    for (int i = 0; i < 120; ++i)
        audio += frame;
    // The 10-byte tag header: signature, version bytes 3 and 0, a zero flags byte, then the size,
    // which counts body and padding but not the header.
    return QByteArray("ID3\x03\x00\x00", 6) + size + body + audio;
}

// Writes kFiles test files into a temporary directory removed when the object is destroyed. paths
// keeps them in index order, and zero-padded names such as track0007.mp3 sort the same way.
struct Folder {
    QTemporaryDir dir;
    QStringList paths;
    Folder()
    {
        QImage image(64, 64, QImage::Format_RGB888);
        image.fill(Qt::darkCyan);
        QByteArray cover;
        QBuffer buffer(&cover);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        for (int i = 0; i < kFiles; ++i) {
            const QString path = dir.filePath(QStringLiteral("track%1.mp3").arg(i, 4, 10, QLatin1Char('0')));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(musicFile(i, cover));
            paths.append(path);
        }
    }
};

const Folder& folder()
{
    // Built on first call. Both folder benchmarks call it before their timed loop, so writing the
    // files is never timed.
    static const Folder f;
    return f;
}

void FolderImport(benchmark::State& state)
{
    const QString path = folder().dir.path();
    for (auto _ : state) {
        TMusicInfo info;
        // Each iteration lists the folder and imports it into a fresh TMusicInfo, so the listing
        // is part of the timed cost.
        FolderToMusicInfo(info, path, ListMusicFolder(path), false);
        benchmark::DoNotOptimize(info.Count());
    }
}
BENCHMARK(FolderImport)->Unit(benchmark::kMillisecond);

void FolderPeerFileRef(benchmark::State& state)
{
    QList<QByteArray> names;
    for (const QString& p : folder().paths)
        names.append(QFile::encodeName(p));
    for (auto _ : state) {
        int total = 0;
        for (const QByteArray& name : names) {
            // Reads tags and audio properties at average accuracy. Summing string lengths and
            // seconds into total keeps both reads from being optimized away.
            TagLib::FileRef ref(name.constData(), true, TagLib::AudioProperties::Average);
            if (TagLib::Tag* tag = ref.tag())
                total += int(tag->title().size() + tag->artist().size() + tag->album().size());
            if (TagLib::AudioProperties* audio = ref.audioProperties())
                total += audio->lengthInSeconds();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(FolderPeerFileRef)->Unit(benchmark::kMillisecond);

QByteArray library()
{
    // Builds the library export as one UTF-8 plist: a Tracks dictionary keyed by track id with one
    // entry per track, and an empty Playlists array.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist>\n"
                     "<plist version=\"1.0\">\n<dict>\n\t<key>Major Version</key><integer>1</integer>\n"
                     "\t<key>Tracks</key>\n\t<dict>\n";
    for (int i = 0; i < kTracks; ++i) {
        // For track i the id is 1000 + i, Size is 3000000 + i and Total Time is 180000 + i. Track
        // Number cycles from 1 to 12, so i = 12 is track 1 again. Names carry an &amp; entity that
        // the parser must decode.
        const QByteArray id = QByteArray::number(1000 + i);
        xml += "\t\t<key>" + id + "</key>\n\t\t<dict>\n"
               "\t\t\t<key>Track ID</key><integer>" + id + "</integer>\n"
               "\t\t\t<key>Name</key><string>" + QStringLiteral("曲 %1 &amp; more").arg(i).toUtf8() + "</string>\n"
               "\t\t\t<key>Artist</key><string>" + QStringLiteral("アーティスト %1").arg(i % 300).toUtf8() + "</string>\n"
               "\t\t\t<key>Album</key><string>" + QStringLiteral("アルバム %1").arg(i % 1500).toUtf8() + "</string>\n"
               "\t\t\t<key>Genre</key><string>Rock</string>\n"
               "\t\t\t<key>Kind</key><string>MPEG audio file</string>\n"
               "\t\t\t<key>Size</key><integer>" + QByteArray::number(3000000 + i) + "</integer>\n"
               "\t\t\t<key>Total Time</key><integer>" + QByteArray::number(180000 + i) + "</integer>\n"
               "\t\t\t<key>Track Number</key><integer>" + QByteArray::number(i % 12 + 1) + "</integer>\n"
               "\t\t\t<key>Date Added</key><date>2009-01-01T12:00:00Z</date>\n"
               "\t\t\t<key>Compilation</key><true/>\n"
               "\t\t\t<key>Persistent ID</key><string>ABCDEF0123456789</string>\n"
               "\t\t\t<key>Location</key><string>file://localhost/C:/Music/Artist%20" + QByteArray::number(i % 300) +
               "/track%20" + id + ".mp3</string>\n"
               "\t\t</dict>\n";
    }
    xml += "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n\t</array>\n</dict>\n</plist>\n";
    return xml;
}

const QByteArray& libraryBytes()
{
    static const QByteArray bytes = library();
    return bytes;
}

void LibraryPlaylist(benchmark::State& state)
{
    const QByteArray& bytes = libraryBytes();
    for (auto _ : state) {
        TM3UFileInfo list;
        list.LoadFromBytes(bytes, QStringLiteral("/nowhere/Library.xml"));
        // A run that reads any count other than kTracks is reported as an error instead of a
        // timing.
        if (list.Count() != kTracks)
            state.SkipWithError("not every track read");
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(LibraryPlaylist)->Unit(benchmark::kMillisecond);

void LibraryPeerLibxml2(benchmark::State& state)
{
    const QByteArray& bytes = libraryBytes();
    for (auto _ : state) {
        // XML_PARSE_NONET forbids network access. Each iteration builds and frees the whole
        // document tree, so both are timed, and bytes per second matches LibraryPlaylist's
        // measure.
        xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "Library.xml", nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(LibraryPeerLibxml2)->Unit(benchmark::kMillisecond);

}  // namespace
