#include "MediaFixtures.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaReader.h"
#include "util/VideoInfo.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>
#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

class MediaReaderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(name); }
};

namespace {

bool ffmpeg(const QStringList& args) {
    QProcess p;
    p.start("ffmpeg", QStringList{"-hide_banner", "-v", "error", "-nostdin", "-y"} + args);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

} // namespace

TEST_F(MediaReaderTest, FramesAtTimesForwardAndBack) {
    writeClip(path("clip.mp4"), {});
    auto reader = MediaReader::open(path("clip.mp4"));
    EXPECT_NEAR(reader->probe().duration, 1.0, 0.01);
    // Each time shows the frame that started last at or before it, whichever way we go.
    const struct {
        double t;
        int frame;
    } steps[] = {{0.0, 0}, {0.1, 1}, {0.15, 1}, {0.3, 3},  {0.95, 9},
                 {5.0, 9}, {0.2, 2}, {0.0, 0},  {-1.0, 0}, {0.7, 7}};
    for (const auto& s : steps) {
        const auto frame = reader->frameAt(s.t);
        ASSERT_TRUE(frame) << s.t;
        EXPECT_NEAR(greyLevel(*frame), 20 * s.frame, 6) << "at " << s.t;
    }
    EXPECT_EQ(reader->frameAt(0.5, {32, 18})->size(), QSize(32, 18));
}

// Widths that are no multiple of the scaler's 16-pixel blocks: the frame has exactly the
// size asked for, and its last row is the picture's (the scaler's spill stays outside it;
// the sanitizer build sees any write past the image).
TEST_F(MediaReaderTest, FramesOfWidthsOffTheScalersBlocks) {
    writeClip(path("clip.mp4"), {.size = {200, 120}});
    auto reader = MediaReader::open(path("clip.mp4"));
    for (const QSize size : {QSize(200, 120), QSize(133, 80), QSize(30, 18), QSize(64, 36)}) {
        const auto frame = reader->frameAt(0.5, size);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->size(), size);
        EXPECT_NEAR(qGray(frame->pixel(size.width() - 1, size.height() - 1)), 100, 8)
            << size.width();
    }
    const auto whole = reader->frameAt(0.5);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), QSize(200, 120));
}

// Decoded pictures reuse the memory of pictures that are gone: a picture still held keeps
// its own pixels while later ones are decoded, and after its reader is gone; writing into one
// changes no other.
TEST_F(MediaReaderTest, HeldFramesKeepTheirPixelsWhileLaterOnesAreDecoded) {
    writeClip(path("clip.mp4"), {.size = {200, 120}});
    auto reader = MediaReader::open(path("clip.mp4"));
    std::vector<std::pair<int, QImage>> held;
    for (int round = 0; round < 3; ++round)
        for (int k = 0; k < 10; ++k) {
            const auto frame = reader->frameAt(k / 10.0);
            ASSERT_TRUE(frame);
            ASSERT_NEAR(greyLevel(*frame), 20 * k, 6) << round << " " << k;
            // Some are kept; the others go at once and their memory comes back.
            if ((k + round) % 3 == 0)
                held.emplace_back(k, *frame);
        }
    reader.reset();
    ASSERT_FALSE(held.empty());
    held.front().second.fill(Qt::red);
    EXPECT_EQ(held.front().second.pixel(199, 119), qRgb(255, 0, 0));
    for (size_t i = 1; i < held.size(); ++i) {
        const auto& [k, frame] = held[i];
        EXPECT_EQ(frame.size(), QSize(200, 120));
        EXPECT_NEAR(greyLevel(frame), 20 * k, 6) << "held frame " << i;
        EXPECT_NEAR(qGray(frame.pixel(199, 119)), 20 * k, 6) << "held frame " << i;
    }
}

TEST_F(MediaReaderTest, VideoInfoOfVideosAndOtherFiles) {
    writeClip(path("sound.mp4"), {.frames = 3, .audio = true});
    writeClip(path("silent.mp4"), {.frames = 3});
    writeAudioOnly(path("tone.m4a"));
    QFile text(path("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a movie");
    text.close();

    const auto sound = VideoInfo::load(path("sound.mp4"));
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->hasAudio);
    EXPECT_EQ(sound->naturalSize, QSize(64, 36));
    const auto silent = VideoInfo::load(path("silent.mp4"));
    ASSERT_TRUE(silent);
    EXPECT_FALSE(silent->hasAudio);
    EXPECT_NEAR(silent->duration, 0.3, 0.01);
    EXPECT_FALSE(VideoInfo::load(path("tone.m4a"))); // audio only: no VideoInfo
    EXPECT_FALSE(VideoInfo::load(path("notes.txt")));
    EXPECT_FALSE(VideoInfo::load(path("missing.mp4")));
    EXPECT_THROW(MediaReader::open(path("missing.mp4")), MediaError);
}

TEST_F(MediaReaderTest, RotationIsReadAndFramesComeUpright) {
    writeClip(path("turned.mp4"), {.frames = 2, .rotation = 90});
    const auto info = VideoInfo::load(path("turned.mp4"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->naturalSize, QSize(64, 36)); // as stored
    EXPECT_EQ(info->rotation, 90);
    EXPECT_EQ(info->displaySize(), QSize(36, 64));
    const auto frame = MediaReader::open(path("turned.mp4"))->frameAt(0);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size(), QSize(36, 64));
    // Turned clockwise, the stored top-left block lands at the top-right.
    EXPECT_GT(qGray(frame->pixel(frame->width() - 3, 3)), 200);
    EXPECT_LT(qGray(frame->pixel(3, 3)), 60);
}

TEST_F(MediaReaderTest, OnlyLocalFilesAreOpened) {
    // A playlist naming another file is not a format the reader accepts.
    QFile list(path("list.m3u8"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nhttp://127.0.0.1:9/a.ts\n");
    list.close();
    EXPECT_THROW(MediaReader::open(path("list.m3u8")), MediaError);
    // A name that looks like a URL is still a file name.
    EXPECT_THROW(MediaReader::open("http://127.0.0.1:9/clip.mp4"), MediaError);
}

// A header that claims far more than its streams hold (0xFFFFFFFE ticks) is not believed:
// the movie lasts as long as its media, and so does every stream's range.
TEST_F(MediaReaderTest, AHeaderThatLiesAboutTheDurationGivesTheMediasLength) {
    writeClip(path("lie.mp4"), {.frames = 30, .audio = true});
    writeClip(path("honest.mp4"), {.frames = 30, .audio = true});
    claimMovieDuration(path("lie.mp4"), 0xFFFFFFFE);
    const MediaProbe honest = MediaReader::open(path("honest.mp4"))->probe();
    const MediaProbe lie = MediaReader::open(path("lie.mp4"))->probe();
    EXPECT_NEAR(honest.duration, 3.0, 0.1);
    EXPECT_NEAR(lie.duration, honest.duration, 0.05);
    ASSERT_TRUE(lie.video);
    EXPECT_LT(lie.video->range.end, 3.2);
    for (const MediaStreamProbe& audio : lie.audio)
        EXPECT_LT(audio.range.end, 3.2);
    const auto info = VideoInfo::load(path("lie.mp4"));
    ASSERT_TRUE(info);
    EXPECT_NEAR(info->duration, 3.0, 0.1);
}

// Files that would block a reader are refused at once, through a link too.
TEST_F(MediaReaderTest, FifosAndDevicesAreRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.mp4")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(path("fifo.mp4"), path("link.mp4")));
    for (const QString& special :
         {path("fifo.mp4"), path("link.mp4"), QString("/dev/zero"), dir.path()}) {
        auto opened = QtConcurrent::run([special] {
            try {
                MediaReader::open(special);
                return QStringLiteral("opened");
            } catch (const MediaError& error) {
                return error.message();
            }
        });
        const bool answered = QTest::qWaitFor([&] { return opened.isFinished(); }, 5000);
        if (!answered)
            ::close(::open(QFile::encodeName(path("fifo.mp4")).constData(), O_RDWR));
        ASSERT_TRUE(answered) << special.toStdString();
        EXPECT_NE(opened.result(), "opened") << special.toStdString();
    }
}

// A seek in a movie as cameras and other programs write it (B-frames, a key frame every
// 250 frames, here also with uneven frame times) shows exactly the frame decoding from the
// start shows, whether it jumps forward, back or within the stretch between key frames; a
// near frame shown first changes nothing.
TEST_F(MediaReaderTest, SeeksShowTheSameFrameAsDecodingFromTheStart) {
    const struct {
        const char* name;
        const char* times; // frame i starts at this many 30ths of a second
        std::function<double(int)> start;
    } movies[] = {
        {"even.mp4", "N", [](int i) { return i / 30.0; }},
        // Every fifth frame is followed by a gap of three frames' time.
        {"uneven.mp4", "N+floor(N/5)*3", [](int i) { return (i + i / 5 * 3) / 30.0; }},
    };
    for (const auto& movie : movies) {
        SCOPED_TRACE(movie.name);
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=10", "-vf",
                            QStringLiteral("setpts='(%1)/30/TB'").arg(movie.times), "-fps_mode",
                            "vfr", "-c:v", "libx264", "-g", "250", "-bf", "3", "-pix_fmt",
                            "yuv420p", path(movie.name)}));
        auto reference = MediaReader::open(path(movie.name));
        const auto shownAt = [&](double t) {
            int shown = 0;
            while (shown + 1 < 300 && movie.start(shown + 1) <= t + 1e-6)
                ++shown;
            return shown;
        };
        auto reader = MediaReader::open(path(movie.name));
        const double last = movie.start(299);
        for (const double share : {0.55, 0.9, 0.2, 0.85, 0.86, 0.1, 0.97, 0.5, 0.51, 0.3}) {
            const double t = last * share;
            if (share > 0.8)
                reader->nearFrame(t);
            const auto frame = reader->frameAt(t);
            const auto expected = reference->frameAtIndex(shownAt(t));
            ASSERT_TRUE(frame && expected) << t;
            EXPECT_TRUE(*frame == *expected) << "at " << t;
        }
    }
}

// A decoding that a newer request overtook (its stop check said so part-way) gives no frame;
// the frames asked after it are exact, wherever it stopped.
TEST_F(MediaReaderTest, AStoppedDecodingLeavesLaterFramesExact) {
    ASSERT_TRUE(
        ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=10", "-c:v", "libx264",
                "-g", "250", "-bf", "3", "-pix_fmt", "yuv420p", path("movie.mp4")}));
    auto reference = MediaReader::open(path("movie.mp4"));
    auto reader = MediaReader::open(path("movie.mp4"));
    const struct {
        double stopped; // the time whose decoding stops
        int decoded;    // after this many checks
        double next;    // the time asked next
    } steps[] = {{7.0, 20, 2.0}, {7.0, 20, 7.0}, {6.0, 30, 4.5}, {9.5, 3, 9.6},
                 {3.0, 40, 8.5}, {8.0, 10, 8.2}, {1.0, 0, 0.5}};
    for (const auto& step : steps) {
        int checks = 0;
        EXPECT_FALSE(reader->frameAt(step.stopped, {}, [&] { return ++checks > step.decoded; }))
            << step.stopped;
        const auto frame = reader->frameAt(step.next);
        const auto expected = reference->frameAtIndex(int(std::lround(step.next * 30)));
        ASSERT_TRUE(frame && expected) << step.next;
        EXPECT_TRUE(*frame == *expected) << "at " << step.next << " after " << step.stopped;
    }
}

// The frame shown at once for a far seek is the key frame its decoding starts from; none
// when the frame asked is near at hand.
TEST_F(MediaReaderTest, AFarSeekShowsItsKeyFrameFirst) {
    QProcess p;
    p.start("ffmpeg", {"-hide_banner", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                       "testsrc2=size=320x180:rate=30:duration=6", "-c:v", "libx264", "-g", "90",
                       "-pix_fmt", "yuv420p", path("keyed.mp4")});
    ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0);
    auto reference = MediaReader::open(path("keyed.mp4"));
    auto reader = MediaReader::open(path("keyed.mp4"));
    // 3.5 s lies 15 frames past the key frame at 3 s.
    const auto near = reader->nearFrame(3.5);
    ASSERT_TRUE(near);
    EXPECT_TRUE(*near == *reference->frameAt(3.0));
    EXPECT_TRUE(*reader->frameAt(3.5) == *reference->frameAt(3.5));
    EXPECT_FALSE(reader->nearFrame(3.52));
}
