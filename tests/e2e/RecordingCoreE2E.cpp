// The recording core run by the segment driver: segment files checked with ffprobe, and the
// cursor tracker on a real X display driven with xdotool.
#include "support/ChildProcess.h"
#include "support/E2ESession.h"
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Drives the segment driver in three modes: "write" makes a segment, "join" turns segments into an
// mp4, and "track" records the pointer until a stop file appears. The first two run to their end
// and ffprobe reads the resulting files. The tracker runs beside the test, which moves the
// pointer, clicks and types, and after most steps polls the journal named in the driver's log
// before going on. Only after the stop file is made and the driver has exited is the finished JSON
// track read and compared with those steps.
QString driver() {
    return TestPaths::driverDir() + "/driver_SegmentDriver";
}

// The driver run to its end; its standard output.
QString runDriver(const QStringList& args, int timeoutMs = 120000) {
    // A failed start, a timeout or a nonzero exit gives text that begins with "failed: ", followed
    // by what the driver printed, so that a caller's assertion has something to reject.
    QProcess p;
    p.start(driver(), args);
    if (!p.waitForFinished(timeoutMs) || p.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(p.readAll());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// ffprobe's "key=value" lines for `entries`.
QMap<QString, QString> probe(const QString& path, const QStringList& args) {
    QProcess p;
    p.start("ffprobe", QStringList{"-v", "error"} + args + QStringList{"-of", "default", path});
    p.waitForFinished(60000);
    QMap<QString, QString> values;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        // The first value of a repeated key stays. A key ffprobe did not print is absent from the
        // map, and reading it later gives an empty string, or 0 as a number.
        if (eq > 0 && !values.contains(line.left(eq)))
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    return values;
}

// Collects the fields the tests compare for one stream, "v" for video or "a:0" and "a:1" for
// sound. -count_frames makes ffprobe decode the whole stream, which nb_read_frames depends on.
QMap<QString, QString> stream(const QString& path, const QString& select) {
    return probe(path, {"-select_streams", select, "-count_frames", "-show_entries",
                        "stream=codec_name,profile,color_space,color_primaries,color_transfer,"
                        "nb_read_frames,sample_rate,channels,bit_rate,start_time"});
}

} // namespace

TEST(RecordingCoreE2E, SegmentOfFullHDWithBothAudioKinds) {
    QTemporaryDir dir;
    const QString segment = dir.filePath("R.part1.mov");
    ASSERT_TRUE(runDriver({"write", segment, "3"}).contains("finished 1"));

    const auto video = stream(segment, "v");
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["profile"], "High");
    EXPECT_EQ(video["color_space"], "bt709");
    EXPECT_EQ(video["color_primaries"], "bt709");
    EXPECT_EQ(video["color_transfer"], "bt709");
    // Three seconds at 30 frames a second make 90; 89 to 91 pass.
    EXPECT_NEAR(video["nb_read_frames"].toInt(), 90, 1);

    const auto system = stream(segment, "a:0");
    EXPECT_EQ(system["codec_name"], "aac");
    EXPECT_EQ(system["sample_rate"], "48000");
    EXPECT_EQ(system["channels"], "2");
    // An encoder only comes near its target rate, so about a tenth either way is accepted: 144000
    // to 176000 here, and 86000 to 106000 for the microphone below.
    EXPECT_NEAR(system["bit_rate"].toDouble(), 160000, 16000);
    const auto microphone = stream(segment, "a:1");
    EXPECT_EQ(microphone["channels"], "1");
    EXPECT_NEAR(microphone["bit_rate"].toDouble(), 96000, 10000);
    // No audio before the first frame.
    EXPECT_GE(system["start_time"].toDouble(), video["start_time"].toDouble());
    EXPECT_GE(microphone["start_time"].toDouble(), video["start_time"].toDouble());
}

TEST(RecordingCoreE2E, StillPictureKeepsPaceWithTheAudio) {
    QTemporaryDir dir;
    const QString segment = dir.filePath("S.part1.mov");
    ASSERT_TRUE(runDriver({"write", segment, "10", "--still"}).contains("finished 1"));
    const QString joined = dir.filePath("S.mp4");
    ASSERT_TRUE(runDriver({"join", joined, segment}).startsWith("durations "));
    const double duration =
        probe(joined, {"-show_entries", "format=duration"})["duration"].toDouble();
    // A picture that never changes must not shorten the file: it has to last the 10 seconds that
    // were written, give or take 0.3.
    EXPECT_NEAR(duration, 10.0, 0.3);
    const int frames = stream(joined, "v")["nb_read_frames"].toInt();
    // Without this check a file with no frames would pass the rate limit below. That limit allows
    // some 30 frames in 10 seconds, where a full 30 a second would give 300, so an unchanged
    // picture may not be stored again at every tick.
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames / duration, 3.0);
}

TEST(RecordingCoreE2E, TrackerFollowsThePointerClicksAndKeys) {
    E2ESession session{E2EOptions{true, {1280, 800}, false, false, false}};
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    QTemporaryDir dir;
    const QString out = dir.filePath("T.cursor.json");
    const QString stop = dir.filePath("stop");
    const QString log = dir.filePath("driver.log");
    ChildProcess tracker;
    ASSERT_TRUE(tracker.start(driver(), {"track", out, stop}, session.environment(), log));
    const auto logged = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // Each step waits until the tracker's journal shows what it did, so that a slow machine
    // only makes the track longer.
    const auto journalLines = [&](const QString& kind) {
        // The log names the journal's path after "journal ", up to the end of that line. Until the
        // driver has printed it the path is empty, the file does not open and the list stays
        // empty, so callers simply poll again.
        const QString path = logged().section("journal ", 1).section('\n', 0, 0);
        QFile f(path);
        QList<QStringList> lines;
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (const QStringList fields = QString::fromUtf8(line).split(' ');
                    fields.value(0) == kind)
                    lines.append(fields);
        return lines;
    };
    const auto waitFor = [](const std::function<bool()>& done) {
        for (QDeadlineTimer deadline(30000); !deadline.hasExpired(); QThread::msleep(20))
            if (done())
                return true;
        // One last try after the deadline, for a condition that came true during the final sleep.
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return logged().contains("tracking"); })) << logged().toStdString();

    // The clicks below happen at the last of these places, and the check on the first click
    // expects its x of 320, so a change to the last entry must be made there too.
    const QList<QPoint> moves = {{100, 100}, {640, 400}, {1200, 700}, {320, 600}};
    for (const QPoint& at : moves) {
        session.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
        EXPECT_TRUE(waitFor([&] {
            const auto samples = journalLines("s");
            return std::any_of(samples.begin(), samples.end(), [&](const QStringList& s) {
                // Samples hold the place as a fraction of the 1280 by 800 screen: x 0.25 and y
                // 0.75 stand for 320, 600. Waiting for a match before the next move keeps a quick
                // series of moves from falling between two samples.
                return std::abs(s.value(2).toDouble() * 1280 - at.x()) < 1 &&
                       std::abs(s.value(3).toDouble() * 800 - at.y()) < 1;
            });
        })) << at.x()
            << "," << at.y();
    }
    session.xdotool({"click", "1"});
    // The count must be exactly one, so press and release together make a single entry.
    EXPECT_TRUE(waitFor([&] { return journalLines("c").size() == 1; }));
    session.xdotool({"click", "3"});
    EXPECT_TRUE(waitFor([&] { return journalLines("c").size() == 2; }));
    // The wheel leaves nothing to wait for; the keys typed after it come later in the same
    // event stream.
    session.xdotool({"click", "4"});
    session.xdotool({"type", "--delay", "50", "abc"});
    EXPECT_TRUE(waitFor([&] { return journalLines("k").size() >= 3; }));
    // Creates the empty stop file and closes it at once, as the temporary object ends with the
    // statement. The driver's exit is awaited next, so that the track is complete when it is read.
    QFile(stop).open(QIODevice::WriteOnly);
    ASSERT_TRUE(tracker.waitForExit(20000)) << logged().toStdString();
    ASSERT_EQ(tracker.exitCode(), 0) << logged().toStdString();

    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QJsonObject track = QJsonDocument::fromJson(bytes).object();
    const QJsonArray samples = track["samples"].toArray();
    ASSERT_FALSE(samples.isEmpty());
    // Sixty samples a second for as long as it tracked.
    const double span = samples.last().toObject()["t"].toDouble();
    // The last sample's time is taken as the length in seconds, and 5% of the samples may be
    // missing: a span of 10 needs at least 570 of 600.
    EXPECT_GE(samples.size(), int(0.95 * 60 * span)) << span;
    // Every place the pointer was moved to shows up among the samples.
    for (const QPoint& at : moves) {
        // The same comparison as with the journal, now on the finished track, so samples lost
        // between the two would show.
        const bool seen = std::any_of(samples.begin(), samples.end(), [&](const QJsonValue& v) {
            const QJsonObject s = v.toObject();
            return std::abs(s["x"].toDouble() * 1280 - at.x()) < 1 &&
                   std::abs(s["y"].toDouble() * 800 - at.y()) < 1;
        });
        EXPECT_TRUE(seen) << at.x() << "," << at.y();
    }
    // Left and right clicks count, the wheel does not; both at the last place moved to.
    const QJsonArray clicks = track["clicks"].toArray();
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_NEAR(clicks[0].toObject()["x"].toDouble() * 1280, 320, 1);
    // Typed keys leave their times and nothing else.
    const QJsonArray keys = track["keys"].toArray();
    EXPECT_GE(keys.size(), 3);
    for (const QJsonValue& k : keys) {
        // Each entry must be a bare number, which leaves no room for the key's name. Its time may
        // lie up to half a second after the last sample.
        EXPECT_TRUE(k.isDouble());
        EXPECT_GE(k.toDouble(), 0);
        EXPECT_LE(k.toDouble(), span + 0.5);
    }
    // QJsonObject returns its keys sorted, so the list is in alphabetical order. It is compared
    // whole: any field added to the track fails here until it is listed.
    EXPECT_EQ(track.keys(), (QStringList{"clicks", "cursorHidden", "keys", "region", "samples"}));
}
