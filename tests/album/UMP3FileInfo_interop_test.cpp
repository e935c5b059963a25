// ffmpeg writes the music files (MP3 with ID3v2.3, ID3v2.4 and ID3v1, FLAC,
// M4A) with a Japanese title and a cover; ffprobe tells their durations.
#include "album/UMP3FileInfo.h"
#include "graphics/UMp3Image.h"
#include "tests/TestSupport.h"
#include "tests/album/MusicFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Returns the largest red, green or blue difference over all pixels, ignoring alpha. Images of
// different sizes give 256, which is above any channel difference, so every tolerance fails.
int maxDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

double probeSeconds(const QString& file)
{
    QByteArray out;
    TestSupport::Run("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file}, &out);
    return out.trimmed().toDouble();
}

}  // namespace

TEST(TMP3FileInfoFfmpeg, TagsLengthsAndCoversOfEveryFormat)
{
    VELMORA_REQUIRE_PEER(TestSupport::HaveProgram("ffmpeg") && TestSupport::HaveProgram("ffprobe"), "ffmpeg, ffprobe");
    QTemporaryDir dir;
    const QImage source = MusicFixtures::Pattern(48, 32);
    // The same 48x32 pattern is saved as a JPEG at quality 95 and as a PNG, so each format's cover
    // can be compared with its source.
    ASSERT_TRUE(source.save(dir.filePath("cover.jpg"), "JPEG", 95));
    ASSERT_TRUE(source.save(dir.filePath("cover.png"), "PNG"));
    // Lets TMusicFileImage find a cover inside a music file's bytes; it is unregistered after the
    // loop.
    UMusicFileImage::Register(&FirstMusicFilePicture);

    struct Case {
        const char* name;
        const char* file;
        const char* cover;  // nullptr: none
        QStringList options;
        QString title;
        double seconds;
    };
    const QString title = QStringLiteral("夜明けの歌");
    // The codec options choose the format and, for MP3, the ID3 version. The seconds value becomes
    // the length of the generated tone.
    const Case cases[] = {
        {"MP3 with ID3v2.3 and a JPEG", "v23.mp3", "cover.jpg", {"-c:a", "libmp3lame", "-id3v2_version", "3"}, title, 7.5},
        {"MP3 with ID3v2.4 and a PNG", "v24.mp3", "cover.png", {"-c:a", "libmp3lame", "-id3v2_version", "4"}, title, 4},
        {"MP3 with only ID3v1", "v1.mp3", nullptr,
         {"-c:a", "libmp3lame", "-id3v2_version", "0", "-write_id3v1", "1"}, "Old Song", 3},
        {"FLAC with a PNG", "a.flac", "cover.png", {"-c:a", "flac"}, title, 2.5},
        {"M4A with a JPEG", "a.m4a", "cover.jpg", {"-c:a", "aac"}, title, 5.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.filePath(c.file);
        // Input 0 is a generated 440 Hz tone lasting the case's length.
        QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(c.seconds)};
        // The cover is input 1. It is mapped as a video stream, copied without re-encoding and
        // marked as an attached picture, so the file keeps the image's own bytes.
        if (c.cover)
            args << "-i" << dir.filePath(c.cover) << "-map" << "0:a" << "-map" << "1:v" << "-c:v" << "copy"
                 << "-disposition:v" << "attached_pic";
        // ID3v1 has no room for Japanese text, and its writer takes the
        // frame names as keys.
        if (c.cover)
            args << "-metadata" << QStringLiteral("title=%1").arg(c.title) << "-metadata" << "artist=バンド"
                 << "-metadata" << "album=ライブ";
        else
            args << "-metadata" << QStringLiteral("TIT2=%1").arg(c.title) << "-metadata" << "TPE1=Band"
                 << "-metadata" << "TALB=Live";
        args << c.options << out;
        QByteArray err;
        ASSERT_EQ(TestSupport::Run("ffmpeg", args, nullptr, &err), 0) << err.toStdString();

        TMP3FileInfo info;
        info.FileName = out;
        ASSERT_TRUE(info.ReadFile());
        EXPECT_EQ(info.Title, c.title);
        EXPECT_EQ(info.Artist, c.cover ? QStringLiteral("バンド") : QStringLiteral("Band"));
        EXPECT_EQ(info.Album, c.cover ? QStringLiteral("ライブ") : QStringLiteral("Live"));
        // The length is checked against ffprobe's own reading of the written file, within one
        // second.
        EXPECT_LE(std::abs(info.Length - probeSeconds(out)), 1.0) << info.Length;

        if (!c.cover) {
            EXPECT_EQ(info.PictureCount(), 0);
            continue;
        }
        ASSERT_EQ(info.PictureCount(), 1);
        // The kind follows the cover's format: JPG for the JPEG cover, PNG otherwise.
        EXPECT_EQ(info.PictureKind(0), QString(c.cover).endsWith("jpg") ? "JPG" : "PNG");
        TMusicFileImage cover;
        // The cover is loaded from the whole file's bytes through the reader registered above.
        cover.LoadFromBytes(TestSupport::ReadFile(out));
        ASSERT_FALSE(cover.Empty());
        // The cover is the picture's own pixels: exact for PNG, the same
        // JPEG decoded again otherwise.
        const QImage expected(dir.filePath(c.cover));
        EXPECT_LE(maxDifference(cover.Image(), expected), QString(c.cover).endsWith("jpg") ? 2 : 0);
    }
    UMusicFileImage::Unregister();
}
