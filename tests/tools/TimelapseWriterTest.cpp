/*
 * Encodes small generated PNG files with TimelapseWriter::make and reads the resulting MP4 back
 * with ffprobe, so the checks rest on the file as well as on the count make returns. The fixture
 * keeps frames and videos in one temporary directory that goes away with it. The size rule is also
 * tested alone, without encoding. ffprobe has to be found on the PATH.
 */
#include "tools/TimelapseWriter.h"

#include "export/RecorderError.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What ffprobe reads of the first video stream and the file.
struct Probe {
    QString codec, pixelFormat;
    QSize size;
    int frames = 0;
    double duration = 0;
};

// Runs ffprobe, which prints one key=value line per entry. -count_frames makes it decode the
// stream, so the frame count is what can really be read. If it fails to run, the zero and empty
// defaults remain and the callers' comparisons fail.
Probe probe(const QString& path) {
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                        "stream=codec_name,pix_fmt,width,height,nb_read_frames:format=duration",
                        "-of", "default=noprint_wrappers=1", path});
    p.waitForFinished(60000);
    Probe result;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        // Splits at the first '=' and keeps later ones in the value; a line with an unknown key is
        // ignored.
        const QString key = line.section('=', 0, 0), value = line.section('=', 1);
        if (key == "codec_name")
            result.codec = value;
        else if (key == "pix_fmt")
            result.pixelFormat = value;
        else if (key == "width")
            result.size.setWidth(value.toInt());
        else if (key == "height")
            result.size.setHeight(value.toInt());
        else if (key == "nb_read_frames")
            result.frames = value.toInt();
        else if (key == "duration")
            result.duration = value.toDouble();
    }
    return result;
}

class TimelapseWriterTest : public ::testing::Test {
protected:
    // Frame files of `size`, each a different grey.
    QStringList frames(int count, QSize size, const QString& prefix = "frame") {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            QImage image(size, QImage::Format_RGB32);
            // Steps of 20 keep neighbouring frames different, and the remainder keeps the red
            // value valid: i = 13 gives 260 % 256 = 4.
            image.fill(QColor(20 * i % 256, 90, 160));
            const QString path = dir.filePath(QStringLiteral("%1-%2.png").arg(prefix).arg(i + 1));
            EXPECT_TRUE(image.save(path));
            paths << path;
        }
        return paths;
    }
    QString output() const { return dir.filePath("Timelapse.mp4"); }

    QTemporaryDir dir;
};

// 5120 wide is scaled by 0.75 to 3840. 2880 by 5120 is narrow enough but has too large an area,
// and the same 0.75 brings it to that of 3840 by 2160. Odd sides drop to the even number below,
// and an empty frame gives an invalid QSize.
TEST(TimelapseSize, WidthAndAreaAreCappedAndSidesEven) {
    const struct {
        QSize frame, video;
    } cases[] = {
        {{2880, 1800}, {2880, 1800}},
        {{5120, 2880}, {3840, 2160}},
        {{2880, 5120}, {2160, 3840}},
        {{1001, 601}, {1000, 600}},
        {{3, 3}, {2, 2}},
        {{0, 10}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimelapseWriter::videoSize(c.frame), c.video) << c.frame.width();
}

TEST_F(TimelapseWriterTest, OneH264FramePerFileAtTheFrameRate) {
    EXPECT_EQ(TimelapseWriter::make(frames(24, {1001, 601}), 12, output()), 24);
    const Probe p = probe(output());
    EXPECT_EQ(p.codec, "h264");
    EXPECT_EQ(p.pixelFormat, "yuv420p");
    // yuv420p stores colour at half the width and height, hence the even sides.
    EXPECT_EQ(p.size, QSize(1000, 600));
    EXPECT_EQ(p.frames, 24);
    // 24 frames at 12 per second last 2 seconds.
    EXPECT_NEAR(p.duration, 2.0, 0.001);
}

TEST_F(TimelapseWriterTest, ATallFirstFrameIsCappedByArea) {
    EXPECT_EQ(TimelapseWriter::make(frames(2, {2880, 5120}), 12, output()), 2);
    EXPECT_EQ(probe(output()).size, QSize(2160, 3840));
}

TEST_F(TimelapseWriterTest, UnreadableFilesAreSkippedAndThePictureBeforeStays) {
    QStringList files = frames(5, {64, 48});
    QFile::remove(files[2]);
    // The first file too: the size then comes from the first that reads.
    QStringList later = frames(1, {64, 48}, "broken");
    // Cut to 10 bytes, the file exists but cannot be decoded, unlike the removed one, which is
    // missing altogether.
    QFile(later[0]).resize(10);
    EXPECT_EQ(TimelapseWriter::make(files, 12, output()), 4);
    const Probe p = probe(output());
    EXPECT_EQ(p.frames, 4);
    // Four frames fill five slots: the second picture stays through the slot of the missing third.
    // Closing the gap would give 4/12 of a second, well outside the tolerance.
    EXPECT_NEAR(p.duration, 5.0 / 12, 0.002);

    // The list is broken, 2, missing, 4, 5, so three frames are written.
    EXPECT_EQ(TimelapseWriter::make(later + files.mid(1), 12, dir.filePath("late.mp4")), 3);
    EXPECT_EQ(probe(dir.filePath("late.mp4")).size, QSize(64, 48));
}

TEST_F(TimelapseWriterTest, AnExistingVideoIsReplacedOnlyByAFinishedOne) {
    {
        // The inner scope closes the file, so its text is on disk before make runs.
        QFile old(output());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old video");
    }
    try {
        TimelapseWriter::make({dir.filePath("missing-1.png"), dir.filePath("missing-2.png")}, 12,
                              output());
        // Reached just when make returns instead of throwing.
        FAIL() << "no frame reads";
    } catch (const RecorderError& error) {
        EXPECT_EQ(error.message(), "Unreadable frame");
    }
    QFile old(output());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old video");
    old.close();

    EXPECT_EQ(TimelapseWriter::make(frames(3, {64, 48}), 12, output()), 3);
    EXPECT_EQ(probe(output()).frames, 3);
    // The trailing * and the Hidden flag also match a partial file left beside the video under a
    // longer or dotted name.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.mp4*"}, QDir::Files | QDir::Hidden),
              QStringList{"Timelapse.mp4"});
}

} // namespace
