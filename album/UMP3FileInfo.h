#pragma once

// What a music file tells about itself: title, artist, album, duration and
// the pictures it carries (cover art). MP3 (ID3v1, ID3v2.2 to 2.4), MP4/M4A,
// FLAC, Ogg and the other formats of the tag library are read; a MacBinary
// wrapper is looked through.

#include "core/Exception.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Raised when a music file cannot be opened at all.
VELMORA_DECLARE_EXCEPTION(EMusicFile, Exception);

class TMP3FileInfo {
public:
    struct TPicture {
        QString Kind;     // "JPG" or "PNG"
        QByteArray Data;  // the picture file's bytes
    };

    QString FileName;
    QString Title;
    QString Artist;
    QString Album;
    int32_t Length = 0;  // whole seconds, 0 when unknown
    std::vector<TPicture> Pictures;

    // Reads FileName. True when the file was understood: a format the tag
    // library knows with a tag, a picture or a duration. A file that tells
    // no title is named after itself (without folder and extension). Raises
    // EMusicFile when the file cannot be opened.
    bool ReadFile();
    // The same over bytes in memory (no file name to fall back on).
    bool ReadStream(const QByteArray& bytes);

    int PictureCount() const { return int(Pictures.size()); }
    // Empty outside the list.
    QString PictureKind(int index) const;
    QByteArray PictureData(int index) const;

    void Clear();

private:
    struct Source;
    bool read(Source& source);
};

// The first picture music-file bytes carry (JPEG or PNG file bytes), or an
// empty array. Never raises.
QByteArray FirstMusicFilePicture(const QByteArray& bytes);

// A tag's text as the program keeps it: its first line, without trailing
// blanks.
QString MusicTagText(const QString& text);
