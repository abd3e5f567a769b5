#include "SegmentFixtures.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaWriter.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/mount.h>
#include <sys/resource.h>

using namespace SegmentFixtures;

TEST(SegmentWriterSettings, BitRateAndQueueDepth) {
    const struct {
        QSize size;
        int fps;
        SegmentCodec codec;
        double bitRate;
    } cases[] = {
        {{1920, 1080}, 30, SegmentCodec::h264, 12'441'600},
        {{1920, 1080}, 30, SegmentCodec::hevc, 7'464'960},
        {{640, 480}, 30, SegmentCodec::h264, 4'000'000},
        {{3840, 2160}, 60, SegmentCodec::h264, 60'000'000},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SegmentWriter::bitRate(c.size, c.fps, c.codec), c.bitRate)
            << c.size.width() << "x" << c.size.height() << "@" << c.fps;
    EXPECT_EQ(SegmentWriter::queueDepth(30), 5);
    EXPECT_EQ(SegmentWriter::queueDepth(31), 8);
    EXPECT_EQ(SegmentWriter::queueDepth(60), 8);
}

TEST(SegmentWriter, RepeatsTheLastFrameEveryHalfSecondOfStillScreen) {
    QTemporaryDir dir;
    const QString path = dir.filePath("K.part1.mov");
    SegmentWriterSettings settings;
    settings.size = {64, 48};
    settings.realTime = false;
    auto writer = SegmentWriter::create(path, settings);
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    writer->keepAlive(99.0); // before the first frame: nothing
    writer->appendVideo(image, 100.0);
    for (double t : {100.4, 100.5, 100.9, 101.0, 101.2})
        writer->keepAlive(t);
    ASSERT_TRUE(writer->finish());
    const QStringList times = probe(path, "packet=pts_time", {"-select_streams", "v"});
    EXPECT_EQ(times, (QStringList{"0.000000", "0.500000", "1.000000"}));
}

// A pause or stop at 102.0 with the last frame at 100.5 (a still screen, or frames a loaded
// machine never grabbed): the video still lasts until the pause or stop.
TEST(SegmentWriter, TheVideoLastsUntilItsEnd) {
    QTemporaryDir dir;
    const QString path = dir.filePath("E.part1.mov");
    SegmentWriterSettings settings;
    settings.size = {64, 48};
    settings.realTime = false;
    auto writer = SegmentWriter::create(path, settings);
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    writer->appendVideo(image, 100.0);
    writer->appendVideo(image, 100.5);
    writer->endAt(102.0);
    ASSERT_TRUE(writer->finish());
    EXPECT_NEAR(duration(path), 2.0, 1.0 / 30 + 0.001);

    // An end within the last frame's own slot adds nothing.
    const QString shortPath = dir.filePath("F.part1.mov");
    auto second = SegmentWriter::create(shortPath, settings);
    second->appendVideo(image, 100.0);
    second->appendVideo(image, 100.5);
    second->endAt(100.51);
    ASSERT_TRUE(second->finish());
    EXPECT_EQ(probe(shortPath, "packet=pts_time", {"-select_streams", "v"}).size(), 2);
}

TEST(SegmentWriter, AudioStartsWithTheFirstFrame) {
    QTemporaryDir dir;
    const QString path = dir.filePath("A.part1.mov");
    SegmentWriterSettings settings;
    settings.size = {64, 48};
    settings.realTime = false;
    settings.audio = {SegmentAudio::system, SegmentAudio::microphone};
    auto writer = SegmentWriter::create(path, settings);
    const std::vector<float> stereo(480 * 2, 0.1f), mono(480, 0.1f);
    // One second of audio before the first frame, one after it.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int c = 0; c < 200; ++c) {
        const double t = 99.0 + c * 0.01;
        if (c == 100)
            writer->appendVideo(image, 100.0);
        writer->appendAudio({stereo.data(), 480, 2, 48000}, t, SegmentAudio::system);
        writer->appendAudio({mono.data(), 480, 1, 48000}, t, SegmentAudio::microphone);
        writer->keepAlive(t);
    }
    ASSERT_TRUE(writer->finish());
    const QStringList streams = probe(path, "stream=codec_type,channels,start_time", {});
    ASSERT_EQ(streams.size(), 3) << streams.join(" | ").toStdString();
    EXPECT_TRUE(streams[0].startsWith("video"));
    EXPECT_EQ(streams[1], "audio,2,0.000000");
    EXPECT_EQ(streams[2], "audio,1,0.000000");
    EXPECT_NEAR(duration(path), 1.0, 0.05);
}

TEST(SegmentWriter, ASegmentWithoutFramesLeavesNoFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("N.part1.mov");
    SegmentWriterSettings settings;
    settings.size = {64, 48};
    settings.audio = {SegmentAudio::system};
    auto writer = SegmentWriter::create(path, settings);
    EXPECT_TRUE(QFileInfo::exists(path));
    const std::vector<float> stereo(480 * 2, 0.0f);
    writer->appendAudio({stereo.data(), 480, 2, 48000}, 1.0, SegmentAudio::system);
    EXPECT_FALSE(writer->finish());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(SegmentWriter, RefusesSizesItCannotEncode) {
    QTemporaryDir dir;
    for (QSize size : {QSize(0, 0), QSize(63, 48), QSize(64, 47)}) {
        SegmentWriterSettings settings;
        settings.size = size;
        try {
            SegmentWriter::create(dir.filePath("S.part1.mov"), settings);
            ADD_FAILURE() << size.width() << "x" << size.height();
        } catch (const MediaError& error) {
            EXPECT_EQ(error.message(), "Can't record video at this size.");
        }
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("S.part1.mov")));
}

TEST(SegmentWriter, ALiveSourceDropsFramesTheEncoderCannotTake) {
    QTemporaryDir dir;
    SegmentWriterSettings settings;
    settings.size = {1920, 1080};
    auto writer = SegmentWriter::create(dir.filePath("D.part1.mov"), settings);
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(Qt::gray);
    // Far more frames at once than the queue holds: the rest are dropped, never waited for.
    for (int i = 0; i < 40; ++i)
        writer->appendVideo(image, 100.0 + i / 30.0);
    EXPECT_GT(writer->droppedFrames(), 0);
    EXPECT_TRUE(writer->finish());
}

// A disk that fills while a segment is written: the writer says so at once, with the reason,
// and the fragments written before stay readable. A small tmpfs of the test's own when it
// may mount one (as root), else a file-size limit, which fails the write the same way.
TEST(SegmentWriter, AWriteThatDoesNotFitIsReportedAtOnceAndTheRestStaysReadable) {
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const bool mounted = ::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=4m") == 0;
    rlimit saved{};
    if (!mounted) {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limit = saved;
        limit.rlim_cur = 4 << 20;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    const QString path = dir.filePath("F.part1.mov");
    std::mutex mutex;
    QList<int> failures;
    SegmentWriterSettings settings;
    settings.size = {320, 240};
    settings.realTime = false;
    settings.videoBitRate = 20e6;
    settings.keyFrameInterval = 0.5;
    settings.onFailure = [&](int error, const QString&) {
        std::lock_guard lock(mutex);
        failures << error;
    };
    auto writer = SegmentWriter::create(path, settings);
    QImage noise(320, 240, QImage::Format_RGB32);
    for (int frame = 0; frame < 900; ++frame) {
        for (int y = 0; y < noise.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x)
                line[x] = QRandomGenerator::global()->generate();
        }
        writer->appendVideo(noise, 100.0 + frame / 30.0);
        std::lock_guard lock(mutex);
        if (!failures.isEmpty())
            break;
    }
    EXPECT_FALSE(writer->finish());
    writer.reset();
    if (!mounted)
        ::setrlimit(RLIMIT_FSIZE, &saved);
    ASSERT_EQ(failures.size(), 1) << "one report, as the write failed";
    EXPECT_EQ(failures[0], mounted ? ENOSPC : EFBIG);
    EXPECT_GT(duration(path), 0.4) << "the fragments written before stay readable";
    if (mounted)
        ::umount2(folder.constData(), MNT_DETACH);
}

// Frames lie on the frame rate's grid, one slot after another (a late frame, then one on
// time; a new picture just after a repeat), so that a reader counting in frames never finds
// two at one time.
TEST(SegmentWriter, FramesLieOnTheFrameGridOneSlotApart) {
    QTemporaryDir dir;
    const QString path = dir.filePath("J.part1.mov");
    SegmentWriterSettings settings;
    settings.size = {64, 48};
    settings.fps = 30;
    settings.realTime = false;
    auto writer = SegmentWriter::create(path, settings);
    QImage image(64, 48, QImage::Format_RGB32);
    const double times[] = {100.0, 100.010, 100.050, 100.7, 101.0};
    for (int i = 0; i < 5; ++i) {
        image.fill(QColor::fromHsv(i * 60, 200, 200));
        if (i == 3)
            writer->keepAlive(100.66); // repeats the picture of 100.05
        writer->appendVideo(image, times[i]);
    }
    ASSERT_TRUE(writer->finish());
    const QStringList pts = probe(path, "packet=pts_time", {"-select_streams", "v:0"});
    QList<double> slots;
    for (const QString& p : pts)
        slots << p.toDouble() * 30;
    ASSERT_EQ(slots.size(), 6) << pts.join(' ').toStdString();
    const double expected[] = {0, 1, 2, 20, 21, 30};
    for (qsizetype i = 0; i < slots.size(); ++i)
        EXPECT_NEAR(slots[i], expected[i], 1e-3) << i;
}

// The recorder's segments and the exported movies share one encoder set-up and one colour
// conversion: the same flat colours come out of both alike, tagged BT.709 limited range, and
// a segment never reorders frames.
TEST(SegmentWriter, SegmentsAndExportsEncodeColoursAlike) {
    QTemporaryDir dir;
    const QString segment = dir.filePath("C.part1.mov"), movie = dir.filePath("C.mp4");
    const QSize size(320, 256); // tall enough to be converted in bands
    SegmentWriterSettings settings;
    settings.size = size;
    settings.realTime = false;
    auto writer = SegmentWriter::create(segment, settings);
    MediaWriterSettings exportSettings;
    exportSettings.videoSize = size;
    exportSettings.fps = 30;
    auto exporter = MediaWriter::create(movie, exportSettings);
    const QColor colours[] = {QColor(200, 30, 60), QColor(20, 160, 90), QColor(240, 240, 250)};
    QImage image(size, QImage::Format_RGB32);
    for (int i = 0; i < 3; ++i) {
        image.fill(colours[i]);
        writer->appendVideo(image, 100.0 + i);
        exporter->appendVideo(image, i * 30);
    }
    ASSERT_TRUE(writer->finish());
    exporter->finish();

    for (const QString& path : {segment, movie})
        EXPECT_EQ(probe(path, "stream=pix_fmt,color_range,color_space,color_primaries",
                        {"-select_streams", "v:0"}),
                  QStringList{"yuv420p,tv,bt709,bt709"})
            << path.toStdString();
    EXPECT_EQ(probe(segment, "stream=has_b_frames", {"-select_streams", "v:0"}), QStringList{"0"});
    // The middle pixel of each picture, as ffmpeg decodes it to RGB.
    const auto pixels = [](const QString& path) {
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     {"-v", "error", "-nostdin", "-i", path, "-vf", "crop=2:2:159:127,scale=1:1",
                      "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
        ffmpeg.waitForFinished(60000);
        return ffmpeg.readAllStandardOutput();
    };
    const QByteArray fromSegment = pixels(segment), fromMovie = pixels(movie);
    ASSERT_EQ(fromSegment.size(), 9);
    ASSERT_EQ(fromMovie.size(), 9);
    for (int i = 0; i < 3; ++i) {
        const int expected[] = {colours[i].red(), colours[i].green(), colours[i].blue()};
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(uchar(fromSegment[i * 3 + channel]), expected[channel], 3) << i;
            EXPECT_NEAR(uchar(fromMovie[i * 3 + channel]), expected[channel], 3) << i;
        }
    }
}
