// The screen recorder on a real X display and PulseAudio, run by the recorder driver: frame
// counts, pause and resume with sound, both sound tracks, and random sequences of pause,
// resume and stop over fake sources.
#include "support/ChildProcess.h"
#include "support/DriverProcess.h"
#include "support/E2ESession.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Runs the recorder driver as a separate process, then judges the files it leaves with ffprobe and
// ffmpeg and its printed lines with text searches. The two sound tests first bring up a session
// with a 1920 by 1080 screen and audio, start ffmpeg tone players and wait for their streams,
// since a recording begun earlier could hold silence. The driver gets an area, a frame rate, an
// output path and, after "--", a script of steps with their seconds. The last test needs no
// session: it hands the driver a folder and a count and reads the totals it prints.
QString driver() {
    return TestPaths::driverDir() + "/driver_RecorderDriver";
}

E2EOptions fullHDWithSound() {
    E2EOptions options;
    options.screen = {1920, 1080};
    options.trayHost = false;
    options.audio = true;
    return options;
}

// Runs a helper program to its end, for at most two minutes, and returns one of its two output
// channels. `errors` picks standard error, where ffmpeg's silencedetect and volumedetect filters
// log what they measure; ffprobe's values come from standard output.
QString run(const QString& program, const QStringList& args, bool errors = false) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return QString::fromUtf8(errors ? p.readAllStandardError() : p.readAllStandardOutput());
}

// ffprobe's "key=value" lines for the streams `select` picks.
QMap<QString, QString> probe(const QString& path, const QString& select, const QString& entries) {
    QMap<QString, QString> values;
    const QString out = run("ffprobe", {"-v", "error", "-select_streams", select, "-count_frames",
                                        "-show_entries", entries, "-of", "default", path});
    for (const QString& line : out.split('\n')) {
        // Section marks such as [STREAM] hold no "=" and are skipped. The first value of a
        // repeated key is kept: "width=640" has its sign at 5, giving the key "width" and the
        // value "640".
        const qsizetype eq = line.indexOf('=');
        if (eq > 0 && !values.contains(line.left(eq)))
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    return values;
}

double duration(const QString& path) {
    // The csv writer with p=0 leaves out the section name, so the output is a bare number such as
    // "4.02". Text that is no number gives 0, which lies outside the range the caller accepts.
    return run("ffprobe",
               {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path})
        .trimmed()
        .toDouble();
}

// A sine tone played into `sink` in real time until the process is stopped.
bool playTone(ChildProcess& player, const E2ESession& session, int frequency, const QString& sink) {
    // -re holds ffmpeg to the tone's own pace, and -t ends it after 120 seconds, twice the time
    // the driver is given in these tests. A true result only means that the player started, so
    // callers wait for the sound stream before they record.
    return player.start("ffmpeg",
                        {"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                         QStringLiteral("sine=frequency=%1:sample_rate=48000").arg(frequency), "-t",
                         "120", "-f", "pulse", "-device", sink, "tone"},
                        session.environment(), session.root() + "/player.log");
}

} // namespace

TEST(RecorderE2E, RecordsPausesAndResumesWithSound) {
    E2ESession session{fullHDWithSound()};
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    QTemporaryDir dir;
    // Another program animates a window in the area all the time.
    DriverProcess animated("CaptureSourceDriver",
                           {"window", "150", "150", "300", "200", "#2060c0", "--animate"},
                           session.environment());
    ASSERT_FALSE(animated.line("shown").isEmpty());

    const QString plain = dir.filePath("plain.mp4");
    // The area has odd sides, 641 by 481, while the checks below want 640 by 480: each side is
    // rounded down to an even number, as H.264 with halved colour planes needs.
    const auto first = session.run(
        driver(), {"script", "100", "100", "641", "481", "30", plain, "--", "rec", "5"}, 60000);
    ASSERT_TRUE(QString::fromUtf8(first.out).contains("recorded " + plain))
        << first.out.toStdString();
    const auto video = probe(plain, "v", "stream=width,height,nb_read_frames");
    EXPECT_EQ(video["width"], "640");
    EXPECT_EQ(video["height"], "480");
    // 30 fps for 5 s, within what a loaded machine keeps (the rate is measured in bench/).
    EXPECT_GE(video["nb_read_frames"].toInt(), 100);
    // Five seconds at 30 frames make 150, so the ceiling leaves room for five more frames, about
    // 0.17 s. The floor of 100 still passes when a third of them are lost.
    EXPECT_LE(video["nb_read_frames"].toInt(), 155);

    ChildProcess tone;
    ASSERT_TRUE(playTone(tone, session, 440, "vistrel_null"));
    ASSERT_TRUE(session.waitForSoundStreams(1));
    const QString paused = dir.filePath("paused.mp4");
    const auto second = session.run(driver(),
                                    {"script", "100", "100", "641", "481", "30", paused, "--system",
                                     "--", "rec", "2", "pause", "2", "rec", "2"},
                                    60000);
    const QString out = QString::fromUtf8(second.out);
    ASSERT_TRUE(out.contains("recorded " + paused)) << out.toStdString();
    // Four seconds recorded; the two paused ones would make it six.
    EXPECT_NEAR(duration(paused), 4.0, 0.8) << out.toStdString();
    EXPECT_TRUE(out.contains("pause 0 maps none")) << out.toStdString();
    // The pause splits the recording into segments; none of their .mov files may remain beside the
    // finished .mp4.
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.part*.mov"}).isEmpty());
    // The tone plays on at the resumed segment's start: no silence there.
    const auto resumed = QRegularExpression("segment 1 starts ([0-9.]+)").match(out);
    ASSERT_TRUE(resumed.hasMatch()) << out.toStdString();
    const double resumedAt = resumed.captured(1).toDouble();
    // The filter reports stretches quieter than -40 dB that last at least 0.1 s, so shorter dips
    // at the join go unnoticed. The null output decodes the track without writing a file.
    const QString silences = run("ffmpeg",
                                 {"-hide_banner", "-nostats", "-i", paused, "-map", "0:a:0", "-af",
                                  "silencedetect=n=-40dB:d=0.1", "-f", "null", "-"},
                                 true);
    QRegularExpressionMatchIterator it =
        QRegularExpression("silence_start: ([-0-9.]+)").globalMatch(silences);
    while (it.hasNext()) {
        const double start = it.next().captured(1).toDouble();
        // Only a silence that begins near the join counts. With the segment starting at 2.0, one
        // at 1.95 fails, while one at 0 or at the very end of the file passes.
        EXPECT_FALSE(start > resumedAt - 0.2 && start < resumedAt + 0.1)
            << "silence at " << start << " near the resumed segment at " << resumedAt << "\n"
            << silences.toStdString();
    }
    tone.stop();
}

TEST(RecorderE2E, BothSoundsBecomeTwoTracks) {
    E2ESession session{fullHDWithSound()};
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    // Builds a microphone out of a sink: what is played into micsink comes out of its monitor,
    // which testmic offers as a source. The order matters, because the remap names the sink's
    // monitor and the last command names the remapped source.
    for (const QStringList& args :
         {QStringList{"load-module", "module-null-sink", "sink_name=micsink"},
          QStringList{"load-module", "module-remap-source", "master=micsink.monitor",
                      "source_name=testmic"},
          QStringList{"set-default-source", "testmic"}})
        ASSERT_EQ(session.run("pactl", args).exitCode, 0);
    ChildProcess low, high;
    ASSERT_TRUE(playTone(low, session, 440, "vistrel_null"));
    ASSERT_TRUE(playTone(high, session, 880, "micsink"));
    // Both players must be connected before the driver starts, or one track could open with
    // silence and pull its mean volume down.
    ASSERT_TRUE(session.waitForSoundStreams(2));
    QTemporaryDir dir;
    const QString output = dir.filePath("both.mp4");
    const auto result = session.run(driver(),
                                    {"script", "100", "100", "641", "481", "30", output, "--system",
                                     "--microphone", "--", "rec", "3"},
                                    60000);
    ASSERT_TRUE(QString::fromUtf8(result.out).contains("recorded")) << result.out.toStdString();
    low.stop();
    high.stop();
    // The expected order and shape of the tracks: system sound first in stereo, the microphone
    // second in mono.
    struct Track {
        QString select, channels;
    } tracks[] = {{"a:0", "2"}, {"a:1", "1"}};
    for (const Track& track : tracks) {
        SCOPED_TRACE(track.select.toStdString());
        const auto audio = probe(output, track.select, "stream=codec_name,sample_rate,channels");
        EXPECT_EQ(audio["codec_name"], "aac");
        EXPECT_EQ(audio["sample_rate"], "48000");
        EXPECT_EQ(audio["channels"], track.channels);
        const QString volume = run("ffmpeg",
                                   {"-hide_banner", "-nostats", "-i", output, "-map",
                                    "0:" + track.select, "-af", "volumedetect", "-f", "null", "-"},
                                   true);
        const auto mean = QRegularExpression("mean_volume: ([-0-9.]+) dB").match(volume);
        ASSERT_TRUE(mean.hasMatch()) << volume.toStdString();
        // Shows that the track carries the tone and not just an empty stream: a mean of -21 dB
        // passes, while digital silence, about -91 dB in 16-bit samples, fails.
        EXPECT_GT(mean.captured(1).toDouble(), -30.0);
    }
}

TEST(RecorderE2E, RandomPauseResumeAndStopSequencesEndCleanly) {
    QTemporaryDir dir;
    QProcess p;
    // Fake sources: no display needed.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform opens no window on a display. The variable has to be in the
    // environment before the driver starts, as Qt reads it when the application object is created.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(driver(), {"random", dir.path(), "12"});
    ASSERT_TRUE(p.waitForFinished(300000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains("done 12")) << out.toStdString();
    EXPECT_FALSE(out.contains("bad ")) << out.toStdString();
    const auto threads = QRegularExpression("threads (\\d+) (\\d+)").match(out);
    ASSERT_TRUE(threads.hasMatch()) << out.toStdString();
    // The second thread count may exceed the first by two at most: 5 and 7 pass, 5 and 8 fail. One
    // thread left behind by each of the twelve sequences would go well past that.
    EXPECT_LE(threads.captured(2).toInt(), threads.captured(1).toInt() + 2);
}
