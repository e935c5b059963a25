/*
 * Reads title, artist, album, length and embedded pictures from music files through TagLib, either
 * from a path or from bytes in memory. ReadFile and ReadStream each wrap their input in a TagLib
 * stream and pass it to read(). read() first installs process-wide handlers that decode 8-bit tag
 * text and silence TagLib's messages. It then looks past a MacBinary header to the data fork and
 * lets FileRef pick the file type. Pictures are collected per file type and cut to the start of
 * their JPEG or PNG data; failures come back as false, except that ReadFile throws EMusicFile for
 * a path it cannot open.
 */
#include "album/UMP3FileInfo.h"

#include "core/CodePage.h"
#include "core/Format.h"
#include "core/Messages.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tfilestream.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>

namespace {

// ---------------------------------------------------------------- text

QString toQString(const TagLib::String& s)
{
    // Goes through TagLib's UTF-8 form, so any character of the tag is kept.
    return QString::fromUtf8(s.toCString(true));
}

// 8-bit tag text is code page 932, as the program's users write it; bytes
// that are not valid there come from a Western player and read as Latin-1.
QString decode8Bit(const TagLib::ByteVector& data)
{
    QByteArray bytes(data.data(), qsizetype(data.size()));
    // The text ends at the first NUL, as fixed-width ID3v1 fields are padded with them.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const QString text = CodePage::toUnicode(bytes);
    // A replacement character marks bytes the code page could not map, and the whole text is then
    // read as Latin-1 instead.
    if (!text.contains(QChar::ReplacementCharacter))
        return text;
    return QString::fromLatin1(bytes);
}

TagLib::String fromQString(const QString& s)
{
    return TagLib::String(s.toUtf8().constData(), TagLib::String::UTF8);
}

class Id3v2Latin1 : public TagLib::ID3v2::Latin1StringHandler {
public:
    // TagLib uses this for ID3v2 text marked as Latin-1, which here goes through decode8Bit
    // instead.
    TagLib::String parse(const TagLib::ByteVector& data) const override { return fromQString(decode8Bit(data)); }
};

class Id3v1Text : public TagLib::ID3v1::StringHandler {
public:
    // Does the same for every ID3v1 field.
    TagLib::String parse(const TagLib::ByteVector& data) const override { return fromQString(decode8Bit(data)); }
};

// The tag library reports damaged input on standard error; the program
// reports what it makes of a file itself.
class QuietDebug : public TagLib::DebugListener {
public:
    void printMessage(const TagLib::String&) override {}
};

void installHandlers()
{
    // TagLib keeps the handler pointers, so the handlers are static and live until the program
    // ends. call_once installs them once even when the first reads run concurrently.
    static std::once_flag once;
    std::call_once(once, [] {
        static Id3v2Latin1 id3v2;
        static Id3v1Text id3v1;
        static QuietDebug quiet;
        TagLib::ID3v2::Tag::setLatin1StringHandler(&id3v2);
        TagLib::ID3v1::Tag::setStringHandler(&id3v1);
        TagLib::setDebugListener(&quiet);
    });
}

// ---------------------------------------------------------------- streams

// A window onto another stream: the data fork of a MacBinary file. Read
// only; positions are relative to the window.
class WindowStream : public TagLib::IOStream {
public:
    WindowStream(TagLib::IOStream& base, long offset, long length) : base_(base), offset_(offset), length_(length)
    {
        // Positions the base at the window's start, so a read before any seek begins at offset 0
        // of the window.
        base_.seek(offset_);
    }
    TagLib::FileName name() const override { return base_.name(); }
    TagLib::ByteVector readBlock(unsigned long length) override
    {
        const long pos = tell();
        // Reads stop at the window's end: with 1000 bytes in the window and 990 already read, a
        // request for 100 bytes gets 10.
        if (pos < 0 || pos >= length_)
            return {};
        return base_.readBlock(std::min<unsigned long>(length, static_cast<unsigned long>(length_ - pos)));
    }
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return base_.isOpen(); }
    void seek(long offset, Position p = Beginning) override
    {
        // The target is clamped to the window. seek(-10, End) on a 1000-byte window at offset 128
        // puts the base at 1118, and seeks past either end stop at that edge.
        long target = offset;
        if (p == Current)
            target = tell() + offset;
        else if (p == End)
            target = length_ + offset;
        base_.seek(offset_ + std::clamp(target, 0L, length_));
    }
    long tell() const override { return base_.tell() - offset_; }
    long length() override { return length_; }
    void truncate(long) override {}

private:
    TagLib::IOStream& base_;
    long offset_;
    long length_;
};

// The data fork of a MacBinary file: the 128-byte header is checked the way
// the old Macintosh transfer programs wrote it.
bool macBinaryDataFork(TagLib::IOStream& stream, long& offset, long& length)
{
    const long size = stream.length();
    // Needs the header plus at least one byte after it.
    if (size <= 128)
        return false;
    stream.seek(0);
    const TagLib::ByteVector head = stream.readBlock(128);
    // The stream is rewound whatever the result, for the reader that follows.
    stream.seek(0);
    if (head.size() != 128)
        return false;
    const auto* b = reinterpret_cast<const uchar*>(head.data());
    // Header checks: bytes 0, 74 and 82 must be zero, and the name length byte must be 1 to 31.
    if (b[0] != 0 || b[74] != 0 || b[82] != 0 || b[1] < 1 || b[1] > 31)
        return false;
    // The data and resource fork lengths are big-endian 32-bit values at offsets 83 and 87; a
    // negative one rejects the file.
    const int32_t data = qFromBigEndian<int32_t>(b + 83);
    const int32_t resource = qFromBigEndian<int32_t>(b + 87);
    if (data < 0 || resource < 0)
        return false;
    offset = 128;
    // The window is cut to what the file holds: a data length of 5,000,000 in a 3,000,128-byte
    // file gives 3,000,000.
    length = std::min<long>(data, size - 128);
    return true;
}

// ---------------------------------------------------------------- pictures

// The picture in a picture block: JPEG or PNG data starting within its
// first 256 bytes (some writers put a header of their own in front).
void addPicture(std::vector<TMP3FileInfo::TPicture>& list, const TagLib::ByteVector& block)
{
    const auto* p = reinterpret_cast<const uchar*>(block.data());
    const unsigned int scan = std::min(block.size(), 256u);
    // Scans up to 256 bytes for the JPEG start FF D8 or the PNG start 89 50. The first hit wins
    // and its data runs to the end of the block, so a 10-byte header of a writer's own is skipped.
    // A block with neither adds nothing.
    for (unsigned int i = 0; i + 1 < scan; ++i) {
        QString kind;
        if (p[i] == 0xFF && p[i + 1] == 0xD8)
            kind = QStringLiteral("JPG");
        else if (p[i] == 0x89 && p[i + 1] == 0x50)
            kind = QStringLiteral("PNG");
        else
            continue;
        list.push_back({kind, QByteArray(block.data() + i, qsizetype(block.size() - i))});
        return;
    }
}

void addId3v2Pictures(std::vector<TMP3FileInfo::TPicture>& list, TagLib::ID3v2::Tag* tag)
{
    if (!tag)
        return;
    for (TagLib::ID3v2::Frame* frame : tag->frameList("APIC")) {
        if (auto* apic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame))
            addPicture(list, apic->picture());
    }
}

void collectPictures(std::vector<TMP3FileInfo::TPicture>& list, TagLib::File* file)
{
    // One branch per file type; within a type, pictures come in the order the file lists its
    // frames or items.
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
        if (mpeg->hasID3v2Tag())
            addId3v2Pictures(list, mpeg->ID3v2Tag());
    } else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
        if (mp4->tag() && mp4->tag()->contains("covr")) {
            for (const TagLib::MP4::CoverArt& art : mp4->tag()->item("covr").toCoverArtList())
                addPicture(list, art.data());
        }
    } else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
        // FLAC's own picture blocks come before any pictures in an ID3v2 tag.
        for (TagLib::FLAC::Picture* picture : flac->pictureList())
            addPicture(list, picture->data());
        if (flac->hasID3v2Tag())
            addId3v2Pictures(list, flac->ID3v2Tag());
    } else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) {
        if (wav->hasID3v2Tag())
            addId3v2Pictures(list, wav->ID3v2Tag());
    } else if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(file)) {
        if (aiff->hasID3v2Tag())
            addId3v2Pictures(list, aiff->tag());
    } else if (auto* xiph = dynamic_cast<TagLib::Ogg::XiphComment*>(file ? file->tag() : nullptr)) {
        for (TagLib::FLAC::Picture* picture : xiph->pictureList())
            addPicture(list, picture->data());
    }
}

}  // namespace

// ---------------------------------------------------------------- reading

QString MusicTagText(const QString& text)
{
    // Keeps the text up to the first CR, LF or NUL, then drops trailing blanks and control
    // characters: "Song \r\nmore" gives "Song". Leading blanks stay.
    qsizetype end = 0;
    while (end < text.size() && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n') &&
           text[end] != QChar(0))
        ++end;
    while (end > 0 && text[end - 1].unicode() <= 32)
        --end;
    return text.left(end);
}

struct TMP3FileInfo::Source {
    TagLib::IOStream& stream;
    QString fileName;  // empty for bytes in memory
};

void TMP3FileInfo::Clear()
{
    Title.clear();
    Artist.clear();
    Album.clear();
    Length = 0;
    Pictures.clear();
}

bool TMP3FileInfo::read(Source& source)
{
    // The handlers must be in place before TagLib parses anything, so installHandlers runs first
    // on each read.
    installHandlers();
    try {
        long offset = 0;
        long length = 0;
        // The window is declared before ref, so ref and the file it holds are destroyed first and
        // never read a freed stream.
        std::unique_ptr<WindowStream> window;
        TagLib::IOStream* stream = &source.stream;
        if (macBinaryDataFork(source.stream, offset, length)) {
            window = std::make_unique<WindowStream>(source.stream, offset, length);
            stream = window.get();
        }
        stream->seek(0);
        // FileRef chooses the file type itself and reads audio properties at average accuracy.
        TagLib::FileRef ref(stream, true, TagLib::AudioProperties::Average);
        TagLib::File* file = ref.file();
        if (!file || !file->isValid())
            return false;
        bool tagged = false;
        if (TagLib::Tag* tag = file->tag()) {
            Title = MusicTagText(toQString(tag->title()));
            Artist = MusicTagText(toQString(tag->artist()));
            Album = MusicTagText(toQString(tag->album()));
            // The tag counts only when TagLib reports it as not empty.
            tagged = !tag->isEmpty();
        }
        if (TagLib::AudioProperties* audio = file->audioProperties())
            Length = std::max(0, audio->lengthInSeconds());
        collectPictures(Pictures, file);
        // With no tag text, no length and no picture, the input is not taken as a music file.
        if (!tagged && Length == 0 && Pictures.empty())
            return false;
        // For a file, a missing title falls back to the file name without its extension; bytes in
        // memory keep it empty.
        if (Title.isEmpty() && !source.fileName.isEmpty())
            Title = QFileInfo(source.fileName).completeBaseName();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TMP3FileInfo::ReadFile()
{
    // Cleared first, so values from an earlier read never remain.
    Clear();
    // Only a plain file: a device or a pipe named in a playlist could block
    // or never end.
    if (!QFileInfo(FileName).isFile())
        throw EMusicFile(Format(Messages::FileNotOpened(), {FileName}));
    // Opened read only, as the second argument asks, with the name in the local 8-bit file-name
    // encoding.
    TagLib::FileStream stream(QFile::encodeName(FileName).constData(), true);
    if (!stream.isOpen())
        throw EMusicFile(Format(Messages::FileNotOpened(), {FileName}));
    Source source{stream, FileName};
    return read(source);
}

bool TMP3FileInfo::ReadStream(const QByteArray& bytes)
{
    Clear();
    // ByteVector sizes are unsigned int; inputs over this limit are refused with false rather than
    // cut.
    if (bytes.size() > qsizetype(std::numeric_limits<unsigned int>::max() / 2))
        return false;
    TagLib::ByteVectorStream stream(TagLib::ByteVector(bytes.constData(), static_cast<unsigned int>(bytes.size())));
    Source source{stream, QString()};
    return read(source);
}

QString TMP3FileInfo::PictureKind(int index) const
{
    // An index outside the list gives an empty value.
    return index >= 0 && index < PictureCount() ? Pictures[size_t(index)].Kind : QString();
}

QByteArray TMP3FileInfo::PictureData(int index) const
{
    return index >= 0 && index < PictureCount() ? Pictures[size_t(index)].Data : QByteArray();
}

QByteArray FirstMusicFilePicture(const QByteArray& bytes)
{
    // Gives empty data when the bytes cannot be read or hold no picture.
    TMP3FileInfo info;
    info.ReadStream(bytes);
    return info.PictureData(0);
}
