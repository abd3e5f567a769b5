/*
 * Exports small generated clips to GIF and MP4, then opens the results again to check frames,
 * timing, size, sound and rotation. The tests share one temporary directory and a one-second clip
 * of ten frames, made once before the first test, so a test must leave that clip unchanged and
 * choose its own names for other files. Frames are told apart by grey level, which rises by 20
 * with each source frame. The last tests cover failures: what happens to an existing destination,
 * and how an error reaches the caller of the asynchronous form.
 */
#include "MediaFixtures.h"

#include "export/MediaExport.h"
#include "export/RecorderError.h"
#include "platform/media/MediaReader.h"
#include "util/VideoInfo.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <numeric>

class MediaExportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        writeClip(dir->filePath("clip.mp4"), {.frames = 10, .fps = 10, .audio = true});
    }
    // Deleting the QTemporaryDir also removes the directory with the files written into it.
    static void TearDownTestSuite() { delete dir; }
    static QString path(const char* name) { return dir->filePath(name); }
    static inline QTemporaryDir* dir = nullptr;

    struct Gif {
        std::vector<double> delays;
        QSize size;
    };
    // The size comes from the first frame; if there is none, an invalid QSize makes the size check
    // fail instead of dereferencing nothing.
    static Gif readGif(const QString& file) {
        auto reader = MediaReader::open(file);
        const auto first = reader->frameAtIndex(0);
        return {reader->frameDurations(), first ? first->size() : QSize()};
    }
    // A file that can't be opened reads as empty, so compare against known, non-empty bytes.
    static QByteArray contents(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(MediaExportTest, GifAt15FpsKeepsTheTimelineAndReportsProgress) {
    std::vector<double> progress;
    // No range means the whole clip, and a size limit of 0 keeps the clip's own 64 x 36.
    MediaExport::exportGIFBlocking(path("clip.mp4"), std::nullopt, 15, 0, path("15.gif"),
                                   [&](double f) { progress.push_back(f); });
    const Gif gif = readGif(path("15.gif"));
    ASSERT_EQ(gif.delays.size(), 15u);
    // GIF delays are whole hundredths of a second, and 1/15 s is 6.67 of them, so the delays can't
    // all be equal and are compared one by one.
    const auto expected = MediaExport::gifDelays(15, 15);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(gif.delays[i], expected[i] / 100.0, 1e-9) << i;
    EXPECT_EQ(gif.size, QSize(64, 36));
    ASSERT_FALSE(progress.empty());
    // Equal neighbours pass, so progress may repeat a value but not go back.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1.0);
    // The frames are the ones on screen at i / 15 s: frame 7 of the GIF is at 0.467 s.
    const auto frame = MediaReader::open(path("15.gif"))->frameAtIndex(7);
    // 0.467 s lies in source frame 4, shown from 0.4 to 0.5 s, with level 80. The tolerance of 12
    // allows for GIF colours yet still rules out the neighbours at 60 and 100.
    ASSERT_TRUE(frame);
    EXPECT_NEAR(greyLevel(*frame), 20 * 4, 12);
}

TEST_F(MediaExportTest, GifRangesAndFrameRates) {
    // A range of 0.05 s still gives one frame.
    MediaExport::exportGIFBlocking(path("clip.mp4"), MediaTimeRange{0.5, 0.05}, 10, 0,
                                   path("short.gif"));
    EXPECT_EQ(readGif(path("short.gif")).delays.size(), 1u);
    // 60 fps is sampled at 50, so that one second still plays for one second.
    MediaExport::exportGIFBlocking(path("clip.mp4"), std::nullopt, 60, 32, path("60.gif"));
    // At 50 fps a delay is exactly 2 hundredths, and 50 of them make 1 s; 60 fps would need 1.67.
    // The limit of 32 halves 64 x 36 to 32 x 18.
    const Gif fast = readGif(path("60.gif"));
    EXPECT_EQ(fast.delays.size(), 50u);
    EXPECT_NEAR(std::accumulate(fast.delays.begin(), fast.delays.end(), 0.0), 1.0, 1e-9);
    EXPECT_EQ(fast.size, QSize(32, 18));
}

TEST_F(MediaExportTest, LargeClipExportsAtLimitedSizes) {
    writeClip(path("hd.mp4"), {.size = {1920, 1080}, .frames = 3, .fps = 30, .audio = true});
    MediaExport::exportGIFBlocking(path("hd.mp4"), std::nullopt, 10, 800, path("hd.gif"));
    // The limit bounds the width here, and the height follows: 1080 * 800 / 1920 = 450.
    EXPECT_EQ(readGif(path("hd.gif")).size, QSize(800, 450));

    // The flag after the quality mutes the export: false keeps the sound, true in the next export
    // drops it.
    MediaExport::exportMP4Blocking(path("hd.mp4"), std::nullopt, MP4Quality::p720, false,
                                   path("hd720.mp4"));
    const auto withSound = VideoInfo::load(path("hd720.mp4"));
    ASSERT_TRUE(withSound);
    EXPECT_EQ(withSound->naturalSize, QSize(1280, 720));
    EXPECT_TRUE(withSound->hasAudio);

    MediaExport::exportMP4Blocking(path("hd.mp4"), std::nullopt, MP4Quality::p720, true,
                                   path("hd720mute.mp4"));
    const auto muted = VideoInfo::load(path("hd720mute.mp4"));
    ASSERT_TRUE(muted);
    EXPECT_EQ(muted->naturalSize, QSize(1280, 720));
    EXPECT_FALSE(muted->hasAudio);
}

TEST_F(MediaExportTest, Mp4TrimKeepsTheSpan) {
    // 0.2 s for 0.5 s: frames 2 to 6.
    MediaExport::exportMP4Blocking(path("clip.mp4"), MediaTimeRange{0.2, 0.5}, MP4Quality::original,
                                   false, path("trim.mp4"));
    const auto info = VideoInfo::load(path("trim.mp4"));
    ASSERT_TRUE(info);
    EXPECT_NEAR(info->duration, 0.5, 0.03);
    EXPECT_TRUE(info->hasAudio);
    auto reader = MediaReader::open(path("trim.mp4"));
    EXPECT_EQ(reader->frameDurations().size(), 5u);
    // The first frame must be source frame 2, level 40; a tolerance of 6 excludes frames 1 and 3
    // at 20 and 60.
    EXPECT_NEAR(greyLevel(*reader->frameAt(0)), 40, 6);
}

TEST_F(MediaExportTest, RotatedClipPosterAndMutedExport) {
    writeClip(path("turned.mp4"), {.frames = 3, .audio = true, .rotation = 90});
    // The stored 64 x 36 picture is turned upright, and a limit of 1600 doesn't enlarge it. The
    // limit of 32 below applies to the longer side: 64 becomes 32 and 36 becomes 18.
    const auto poster = MediaExport::poster(path("turned.mp4"), 1600).result();
    ASSERT_TRUE(poster);
    EXPECT_EQ(poster->size(), QSize(36, 64)); // portrait
    EXPECT_EQ(MediaExport::posterBlocking(path("turned.mp4"), 32)->size(), QSize(18, 32));

    MediaExport::exportMP4Blocking(path("turned.mp4"), std::nullopt, MP4Quality::p720, true,
                                   path("turned-mute.mp4"));
    const auto info = VideoInfo::load(path("turned-mute.mp4"));
    ASSERT_TRUE(info);
    // The rotation survives the export, and 720p doesn't enlarge a clip that is already smaller.
    EXPECT_EQ(info->rotation, 90);
    EXPECT_FALSE(info->hasAudio);
    EXPECT_EQ(info->displaySize(), QSize(36, 64));
}

TEST_F(MediaExportTest, FilesWithoutVideo) {
    writeAudioOnly(path("tone.m4a"));
    // A poster that can't be made is an empty result, whereas a GIF export of the same file
    // throws.
    EXPECT_FALSE(MediaExport::posterBlocking(path("tone.m4a"), 100));
    EXPECT_FALSE(MediaExport::posterBlocking(path("missing.mp4"), 100));
    EXPECT_THROW(
        MediaExport::exportGIFBlocking(path("tone.m4a"), std::nullopt, 10, 0, path("tone.gif")),
        RecorderError);
    EXPECT_FALSE(QFile::exists(path("tone.gif")));
}

TEST_F(MediaExportTest, DestinationIsReplacedOnlyBySuccess) {
    // A directory of its own, so the listings below show just what these exports leave behind.
    QTemporaryDir out;
    const QString target = out.filePath("keep.gif");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    // Closing flushes the buffered bytes, so the old contents are on disk before the exports run.
    old.close();

    // A failed export leaves the old file and no temporary files.
    EXPECT_THROW(MediaExport::exportGIFBlocking(path("missing.mp4"), std::nullopt, 10, 0, target),
                 RecorderError);
    EXPECT_THROW(MediaExport::exportMP4Blocking(path("missing.mp4"), std::nullopt, MP4Quality::p720,
                                                false, target),
                 RecorderError);
    EXPECT_EQ(contents(target), "old contents");
    // Hidden files are listed as well, so a leftover with a dot name would show up.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.gif"});

    // The source itself is never the destination.
    const QByteArray source = contents(path("clip.mp4"));
    // Caught by hand rather than with EXPECT_THROW because the message is checked too.
    try {
        MediaExport::exportMP4Blocking(path("clip.mp4"), std::nullopt, MP4Quality::original, true,
                                       path("clip.mp4"));
        ADD_FAILURE() << "exporting over the source was allowed";
    } catch (const RecorderError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(contents(path("clip.mp4")), source);

    // Success replaces it.
    MediaExport::exportGIF(path("clip.mp4"), std::nullopt, 5, 0, target).waitForFinished();
    EXPECT_EQ(readGif(target).delays.size(), 5u);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.gif"});
}

TEST_F(MediaExportTest, AsyncFailureCarriesTheRecorderError) {
    // The call stands outside EXPECT_THROW: it must return a future, and the error comes out only
    // on waiting for it.
    auto future =
        MediaExport::exportGIF(path("missing.mp4"), std::nullopt, 10, 0, path("never.gif"));
    EXPECT_THROW(future.waitForFinished(), RecorderError);
}
