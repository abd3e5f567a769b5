#include "recording/core/CameraFrameTap.h"
#include "recording/core/CameraRecorder.h"
#include "recording/core/CameraTrackFile.h"

#include "SegmentFixtures.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using Segment = CameraTrackFile::Segment;

template <typename T> T wait(QFuture<T> future) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 60000));
    return future.result();
}

// Everything ffmpeg says while decoding every frame of the file (nothing when all decode).
QString decodeErrors(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-i", path, "-f", "null", "-"});
    ffmpeg.waitForFinished(60000);
    return QString::fromUtf8(ffmpeg.readAllStandardError()).trimmed();
}

QList<double> packetTimes(const QString& path) {
    QList<double> times;
    for (const QString& line :
         SegmentFixtures::probe(path, "packet=pts_time", {"-select_streams", "v:0"}))
        times << line.toDouble();
    return times;
}

class CameraTrackTest : public ::testing::Test {
protected:
    // A raw camera file written by the recorder from `seconds` of frames taken from host
    // time `start` on, 30 a second.
    QString recordRaw(double start, double seconds) {
        const QString url = tmp.path() + "/rec.camera-raw.mp4";
        CameraRecorder recorder(tap, url);
        recorder.start();
        QImage image(160, 120, QImage::Format_RGB32);
        const int frames = int(seconds * 30);
        for (int i = 0; i < frames; ++i) {
            image.fill(QColor::fromHsv((i * 5) % 360, 200, 220));
            tap.deliver({image, start + i / 30.0});
            // About a live camera's pace: the writer of a live source drops frames that find its
            // short queue full, which a faster feed does on a busy machine.
            QThread::msleep(25);
        }
        const std::optional<QString> written = wait(recorder.stop());
        EXPECT_EQ(written, url);
        EXPECT_EQ(recorder.firstHostTime(), start);
        return url;
    }

    QTemporaryDir tmp;
    CameraFrameTap tap;
};

TEST(CameraTrackPieces, EachSegmentTakesItsOwnStretchOfTheRawFile) {
    struct Case {
        const char* name;
        double cameraStart;
        QList<Segment> segments;
        QList<double> durations;
        double stopHost;
        double rawDuration;
        std::vector<MediaRemux::Piece> expected; // from, to, at
    };
    const QList<Case> cases = {
        {"camera 1.5 s late: the piece starts 1.5 s in and is 1.5 s shorter",
         101.5,
         {{100, 103}, {105, std::nullopt}},
         {3, 2},
         107,
         6,
         {{0, 1.5, 1.5}, {3.5, 5.5, 3}}},
        {"a segment over before the first frame gives nothing but still takes its time",
         110,
         {{100, 103}, {109, std::nullopt}},
         {3, 4},
         113,
         10,
         {{0, 3, 4}}},
        {"a pause's frames are not used",
         100,
         {{100, 102}, {110, 112}},
         {2, 2},
         112,
         20,
         {{0, 2, 0}, {10, 12, 2}}},
        {"a raw file shorter than the recording ends the pieces; a sliver is left out",
         100,
         {{100, 103}, {104, 105}, {108, 109}},
         {3, 1, 1},
         109,
         4.005,
         {{0, 3, 0}}},
        {"missing durations are end - start, the stop for an open end, never below 0",
         100,
         {{100, 102}, {103, 102.5}, {104, std::nullopt}},
         {},
         106,
         10,
         {{0, 2, 0}, {4, 6, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pieces = CameraTrackFile::pieces(c.cameraStart, c.segments, c.durations,
                                                    c.stopHost, c.rawDuration);
        const auto& expected = c.expected;
        ASSERT_EQ(pieces.size(), expected.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_NEAR(pieces[i].from, expected[i].from, 1e-9) << i;
            EXPECT_NEAR(pieces[i].to, expected[i].to, 1e-9) << i;
            EXPECT_NEAR(pieces[i].at, expected[i].at, 1e-9) << i;
        }
    }
}

TEST_F(CameraTrackTest, TrackFollowsTheJoinedVideoAndEveryFrameDecodes) {
    const QString raw = recordRaw(101.5, 6);
    const QString track = tmp.path() + "/rec.camera.mp4";
    // A file there before is replaced.
    QFile stale(track);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();

    CameraTrackFile::align(raw, 101.5, {{100, 103}, {105, std::nullopt}}, {3, 2}, 107, track);

    EXPECT_NEAR(SegmentFixtures::duration(track), 5.0, 0.1);
    const QList<double> times = packetTimes(track);
    ASSERT_FALSE(times.isEmpty());
    EXPECT_NEAR(times.first(), 1.5, 0.05); // nothing before the camera's first frame
    // The second piece starts at the first key frame of its stretch, in its true place.
    const auto second =
        std::find_if(times.begin(), times.end(), [](double t) { return t >= 3.0 - 1e-6; });
    ASSERT_NE(second, times.end());
    EXPECT_GE(*second, 3.0 - 1e-6);
    EXPECT_LE(*second, 3.5);
    EXPECT_EQ(decodeErrors(track), QString());
}

TEST_F(CameraTrackTest, EverySegmentStartsWithAPicture) {
    // The screen recording's segments: a start, and two resumes between the camera's regular
    // key frames (every half second from 100 on).
    const QList<Segment> segments{{100, 101.0}, {101.23, 102.3}, {102.61, std::nullopt}};
    const QString raw = tmp.path() + "/resumes.camera-raw.mp4";
    CameraRecorder recorder(tap, raw);
    recorder.start();
    const std::function<void(double)> segmentStarts = recorder.keyFrameRequest();
    QImage image(160, 120, QImage::Format_RGB32);
    qsizetype next = 0;
    for (int i = 0; i < 4 * 30; ++i) {
        const double time = 100 + i / 30.0;
        // The screen recorder reports a segment's start as its first frame comes, which may
        // be a little after the camera's frame of that moment was taken.
        if (next < segments.size() && time + 1 / 30.0 > segments[next].start)
            segmentStarts(segments[next++].start);
        image.fill(QColor::fromHsv((i * 5) % 360, 200, 220));
        tap.deliver({image, time});
        QThread::msleep(25);
    }
    ASSERT_EQ(wait(recorder.stop()), raw);

    const QString track = tmp.path() + "/resumes.camera.mp4";
    CameraTrackFile::align(raw, 100, segments, {1.0, 1.07, 1.39}, 104, track);
    const QList<double> times = packetTimes(track);
    // Each segment's place on the joined timeline has a picture within 0.05 s.
    for (double at : {0.0, 1.0, 2.07}) {
        const bool shown = std::any_of(times.begin(), times.end(),
                                       [&](double t) { return t >= at - 1e-6 && t <= at + 0.05; });
        EXPECT_TRUE(shown) << "at " << at;
    }
    EXPECT_EQ(decodeErrors(track), QString());
}

TEST_F(CameraTrackTest, NoVideoOrNoFrameGivesNoFileAndNoError) {
    // A raw file without video.
    const QString soundOnly = tmp.path() + "/sound.m4a";
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=48000", "-t", "1",
                            soundOnly});
    ffmpeg.waitForFinished(60000);
    ASSERT_TRUE(QFile::exists(soundOnly));
    const QString track = tmp.path() + "/out.camera.mp4";
    EXPECT_NO_THROW(CameraTrackFile::align(soundOnly, 100, {{100, 101}}, {1}, 101, track));
    EXPECT_FALSE(QFile::exists(track));

    // A recording stopped before the camera delivered a frame.
    CameraRecorder recorder(tap, tmp.path() + "/never.camera-raw.mp4");
    recorder.start();
    EXPECT_EQ(wait(recorder.stop()), std::nullopt);
    EXPECT_FALSE(recorder.firstHostTime());
    EXPECT_FALSE(QFile::exists(recorder.url()));
}

TEST_F(CameraTrackTest, RawFileHasKeyFramesEveryHalfSecondAtTheSetBitRate) {
    const QString raw = recordRaw(50, 3);
    // Once half a second has passed since the last key frame, the next frame written is a key
    // frame. (A frame the writer dropped on a busy machine only moves that key frame later.)
    int keys = 0;
    double lastKey = -1;
    for (const QString& line :
         SegmentFixtures::probe(raw, "packet=pts_time,flags", {"-select_streams", "v:0"})) {
        const double time = line.section(',', 0, 0).toDouble();
        if (line.section(',', 1).contains('K')) {
            ++keys;
            lastKey = time;
        } else {
            ASSERT_GE(lastKey, 0) << "the first frame is a key frame";
            EXPECT_LT(time - lastKey, 0.5 - 1e-3) << time;
        }
    }
    EXPECT_GE(keys, 6);
    EXPECT_EQ(CameraRecorder::bitRate({1280, 720}), 4608000);
}

TEST_F(CameraTrackTest, FramesAfterTheStopOrOfAnotherReceiverAreNotWritten) {
    const QString url = tmp.path() + "/detach.camera-raw.mp4";
    int other = 0;
    {
        CameraRecorder recorder(tap, url);
        recorder.start();
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::red);
        tap.deliver({image, 10});
        ASSERT_TRUE(wait(recorder.stop()));
        tap.deliver({image, 11}); // after the stop: dropped
        tap.setReceiver([&](const CameraFrame&) { ++other; });
    }
    // The recorder going away does not take another receiver with it.
    tap.deliver({QImage(8, 8, QImage::Format_RGB32), 12});
    EXPECT_EQ(SegmentFixtures::probe(url, "stream=nb_read_packets", {"-count_packets"}).value(0),
              "1");
    EXPECT_EQ(other, 1);
}

} // namespace
