/*
 * Tests TMP3FileInfo on hand-built MP3 bytes from the music fixtures. It covers how tag text is
 * decoded, what stands in for missing tags, lengths from frames and from Xing headers, MacBinary
 * wrappers, embedded pictures and ID3v2.2 tags. Files are read either from a temporary folder with
 * ReadFile or from memory with ReadStream.
 */
#include "album/UMP3FileInfo.h"
#include "core/CodePage.h"
#include "tests/album/MusicFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace MusicFixtures;

namespace {

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A MacBinary header in front of the data fork.
QByteArray macBinary(const QByteArray& dataFork)
{
    // Byte 1 holds 8, the length of the name song.mp3 written from offset 2. Offsets 83 to 86 hold
    // the data fork's length, big-endian. The fork is padded to a multiple of 128: 300 bytes get
    // 84 zeros to reach 384, and an exact multiple gets none.
    QByteArray head(128, '\0');
    head[1] = 8;
    head.replace(2, 8, "song.mp3");
    qToBigEndian<int32_t>(int32_t(dataFork.size()), head.data() + 83);
    QByteArray padded = dataFork;
    padded += QByteArray((128 - dataFork.size() % 128) % 128, '\0');
    return head + padded;
}

}  // namespace

TEST(TMP3FileInfo, EightBitTagTextIsCodePage932OrElseLatin1)
{
    QTemporaryDir dir;
    // The title is valid in code page 932 and the artist is not, so the artist is read as Latin-1.
    // The album holds a second line after a CR LF.
    const QByteArray tag = Id3Tag({TextFrame("TIT2", CodePage::fromUnicode("夜明けの歌")),
                                   TextFrame("TPE1", QByteArray("Beyonc\xE9 ")),  // not valid in 932
                                   TextFrame("TALB", CodePage::fromUnicode("ライブ\r\n二行目"))});
    TMP3FileInfo info;
    info.FileName = write(dir, "a.mp3", tag + MpegFrames(40));
    ASSERT_TRUE(info.ReadFile());
    EXPECT_EQ(info.Title, "夜明けの歌");
    EXPECT_EQ(info.Artist, QString::fromUtf8("Beyonc\u00E9"));  // trailing blank removed
    EXPECT_EQ(info.Album, "ライブ");                          // first line only
    EXPECT_EQ(info.Length, 1);  // 40 frames of 26 ms
}

TEST(TMP3FileInfo, WhatATagLacksTheFileNameOrTheFramesTell)
{
    QTemporaryDir dir;
    // A COMM frame with encoding byte 0, the language eng, an empty description and 300 bytes of
    // text, placed after the artist frame.
    const QByteArray longComment = Id3Frame("COMM", QByteArray(1, '\0') + "eng" + QByteArray(1, '\0') + QByteArray(300, 'c'));
    struct Case {
        const char* name;
        QByteArray bytes;
        bool read;
        QString title;
        QString artist;
        int length;
    };
    // Without a title, the file name minus its last extension, Song.Live, is used. An ID3v1 tag at
    // the end is read when there is no ID3v2 tag. The Xing count of 1000 frames of about 26 ms
    // gives 26 s, not the 10 frames that are actually present. Bytes with neither a tag nor frames
    // fail and leave every field empty, the file-name title included.
    const Case cases[] = {
        {"ID3v2.3 without a title: the file name", Id3Tag({TextFrame("TPE1", "Band"), longComment}) + MpegFrames(40),
         true, "Song.Live", "Band", 1},
        {"only ID3v1", MpegFrames(40) + Id3v1(CodePage::fromUnicode("古い歌"), "Band", "Album"), true, "古い歌", "Band", 1},
        {"ID3v2.4", Id3Tag({TextFrame("TIT2", "Four")}, 4) + MpegFrames(40), true, "Four", "", 1},
        {"Xing header: 1000 frames at 44.1 kHz", Id3Tag({TextFrame("TIT2", "Vbr")}) + XingFrame(1000) + MpegFrames(10),
         true, "Vbr", "", 26},
        {"MacBinary wrapper", macBinary(Id3Tag({TextFrame("TIT2", "Mac")}) + MpegFrames(40)), true, "Mac", "", 1},
        {"no tag and no frames", QByteArray(2000, 'x'), false, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMP3FileInfo info;
        info.FileName = write(dir, "Song.Live.mp3", c.bytes);
        EXPECT_EQ(info.ReadFile(), c.read);
        EXPECT_EQ(info.Title, c.title);
        EXPECT_EQ(info.Artist, c.artist);
        EXPECT_EQ(info.Length, c.length);
    }
}

TEST(TMP3FileInfo, PicturesComeInFileOrderAsTheirOwnBytes)
{
    const QByteArray png = Encode(Pattern(5, 4), "png");
    const QByteArray jpeg = Encode(Pattern(6, 3), "jpg");
    const QByteArray bytes =
        Id3Tag({TextFrame("TIT2", "Covers"), PictureFrame("image/png", png), PictureFrame("image/jpeg", jpeg),
                PictureFrame("image/jpeg", QByteArray(300, 'z') + jpeg)}) +  // too far in: no picture
        MpegFrames(10);
    TMP3FileInfo info;
    ASSERT_TRUE(info.ReadStream(bytes));
    ASSERT_EQ(info.PictureCount(), 2);
    EXPECT_EQ(info.PictureKind(0), "PNG");
    EXPECT_EQ(info.PictureData(0), png);
    EXPECT_EQ(info.PictureKind(1), "JPG");
    EXPECT_EQ(info.PictureData(1), jpeg);
    // An index past the last picture gives an empty kind.
    EXPECT_EQ(info.PictureKind(2), "");
    // FirstMusicFilePicture returns the first picture's bytes, here the PNG, and nothing for bytes
    // without a tag.
    EXPECT_EQ(FirstMusicFilePicture(bytes), png);
    EXPECT_TRUE(FirstMusicFilePicture(QByteArray("junk")).isEmpty());
}

TEST(TMP3FileInfo, VersionTwoPointTwoTagsAndPictures)
{
    const QByteArray png = Encode(Pattern(3, 3), "png");
    // ID3v2.2 frames have a 3-character ID and a 3-byte size. The size is written as 4 big-endian
    // bytes and the top byte is dropped, so 10 gives 00 00 0A.
    auto frame = [](const char* id, const QByteArray& payload) {
        QByteArray size(4, '\0');
        qToBigEndian<uint32_t>(uint32_t(payload.size()), size.data());
        return QByteArray(id, 3) + size.mid(1) + payload;
    };
    // TT2 holds encoding byte 0 and code page 932 text. PIC holds encoding byte 0, the format PNG,
    // the type byte 3, an empty description and then the image. 8 zero bytes follow as padding.
    const QByteArray body = frame("TT2", QByteArray(1, '\0') + CodePage::fromUnicode("二・二")) +
                            frame("PIC", QByteArray(1, '\0') + "PNG" + char(3) + QByteArray(1, '\0') + png) +
                            QByteArray(8, '\0');
    // The header is ID3, major version 2, revision 0 and no flags, followed by the body's size as
    // a synchsafe number.
    const QByteArray bytes = QByteArray("ID3\x02\x00\x00", 6) + Synchsafe(uint32_t(body.size())) + body + MpegFrames(40);
    TMP3FileInfo info;
    ASSERT_TRUE(info.ReadStream(bytes));
    EXPECT_EQ(info.Title, "二・二");
    ASSERT_EQ(info.PictureCount(), 1);
    EXPECT_EQ(info.PictureData(0), png);
}

TEST(TMP3FileInfo, AFileThatCannotBeOpenedRaises)
{
    QTemporaryDir dir;
    TMP3FileInfo info;
    info.FileName = dir.filePath("missing.mp3");
    // Both a missing file and a folder are expected to throw EMusicFile rather than return false.
    EXPECT_THROW(info.ReadFile(), EMusicFile);
    info.FileName = dir.path();
    EXPECT_THROW(info.ReadFile(), EMusicFile);
}
