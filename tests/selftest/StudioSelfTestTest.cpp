// The Studio self-check run once over its synthetic sources: every group's lines in order,
// the files it leaves and the ones it must not.
#include "recording/session/DeviceRecorderController.h"
#include "support/ModeRun.h"
#include "support/MovieProbe.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The check runs once for the suite, and the tests read its lines and files without changing them,
// so they can run in any order or alone. A new test has to keep to that.
class StudioSelfTestRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        // The "studio" folder is not created here; the mode makes it itself.
        run_ = new ModeRun(ModeRun::of({"--studio-test", dir_->filePath("studio")}, 600000));
    }
    static void TearDownTestSuite() {
        delete run_;
        delete dir_;
    }

    static const QStringList& lines() { return run_->lines; }
    static QString all() { return run_->lines.join('\n'); }
    static QDir folder() { return QDir(dir_->filePath("studio")); }
    // The index of the first line starting with `prefix`; -1 when none does.
    static qsizetype lineWith(const QString& prefix) {
        // The prefix has to match from the very start of a line, so leading spaces count and text
        // in the middle of a line is not found. Callers use the index as the start of their group
        // and must rule out -1 first.
        for (qsizetype i = 0; i < run_->lines.size(); ++i)
            if (run_->lines[i].startsWith(prefix))
                return i;
        return -1;
    }

    static QTemporaryDir* dir_;
    static ModeRun* run_;
};

QTemporaryDir* StudioSelfTestRun::dir_ = nullptr;
ModeRun* StudioSelfTestRun::run_ = nullptr;

TEST_F(StudioSelfTestRun, EndsWellAfterTheCaptionGrouping) {
    EXPECT_EQ(run_->status, 0) << all().toStdString();
    // Here -1 is the wanted answer: no line begins with an error.
    EXPECT_EQ(lineWith("error: "), -1) << all().toStdString();
    ASSERT_FALSE(lines().isEmpty());
    // The caption grouping is the last thing the check prints, so finding it at the end shows that
    // no earlier group stopped the run.
    EXPECT_EQ(lines().last(),
              "caption grouping: [0.00-0.90 Hello there.] [1.50-2.60 This is Studio]");
}

TEST_F(StudioSelfTestRun, PrintsTheSourcesLayoutAndBothExports) {
    // The highest index used below is 8, so nine lines must exist.
    ASSERT_GE(lines().size(), 9) << all().toStdString();
    EXPECT_EQ(lines()[0], "zooms: 0.3-4.0s x2.0");
    EXPECT_EQ(lines()[1], "canvas (1920.0, 1080.0), video rect (100.0, 56.0, 1721.0, 968.0)");
    const QStringList zooms{"t=0.05 zoom ", "t=1.00 zoom ", "t=1.50 zoom ", "t=2.85 zoom ",
                            "t=3.30 zoom "};
    for (int i = 0; i < zooms.size(); ++i)
        EXPECT_TRUE(lines()[2 + i].startsWith(zooms[i])) << lines()[2 + i].toStdString();
    // The line goes on with the time the export took, which differs from run to run, so the
    // comparison stops before it.
    EXPECT_TRUE(lines()[7].startsWith("landscape export: 4.00s (1920.0, 1080.0) in "))
        << lines()[7].toStdString();
    EXPECT_EQ(lines()[8], "vertical export: 4.00s (1080.0, 1920.0), audio=yes");

    // These times are not the ones printed above: 0.62 has a picture but no line, and 1.00 has a
    // line but no picture.
    for (const char* name : {"frame-0.05.png", "frame-0.62.png", "frame-1.50.png", "frame-2.85.png",
                             "frame-3.30.png"}) {
        const QImage frame(folder().filePath(name));
        EXPECT_EQ(frame.size(), QSize(1920, 1080)) << name;
    }
    EXPECT_TRUE(QFile::exists(folder().filePath("studio-src.cursor.json")));
    // The first exports use settings held in memory, so no project file may be left beside the
    // source movie.
    EXPECT_FALSE(QFile::exists(folder().filePath("studio-src.studio.json")));
    const auto streams = probeStreams(folder().filePath("studio-landscape.mp4"));
    const auto video = streamsOf(streams, "video");
    ASSERT_EQ(video.size(), 1);
    EXPECT_EQ(video[0].codec, "h264");
    // 4.00 s at 30 frames per second make 120 frames, so a dropped or doubled frame fails here.
    EXPECT_EQ(video[0].frames, 120);
    EXPECT_EQ(QSize(video[0].width, video[0].height), QSize(1920, 1080));
    const auto audio = streamsOf(streams, "audio");
    ASSERT_EQ(audio.size(), 1);
    EXPECT_EQ(audio[0].codec, "aac");
}

// A partial old project, the trimmed, cut and sped-up timeline, the cursor's opacity, the
// composed and exported tracks and the subtitles of the edited project.
TEST_F(StudioSelfTestRun, EditedProjectLines) {
    const qsizetype from = lineWith("legacy project: ");
    ASSERT_GE(from, 0) << all().toStdString();
    // Source 2.90 to 3.0 passes in 2.05 to 2.10 of the output, 0.1 s in 0.05 s, so that piece
    // plays at double speed. The idle cursor rests from 1.0 and, after its delay of 1 s, starts to
    // fade at 2.0: it is at 0.43 by 2.2, gone at 3.0 and already returning at 3.42. The three
    // composed sound tracks are mixed down to the single one in the export.
    const QStringList expected{
        "legacy project: format=square resolution=720 blur=0.2 cuts=0 volume=1.0",
        "timeline: 2.80s in 4 pieces; out 1.70 -> src 2.40; out 2.05 -> src 2.90; src 2.0 "
        "cut=yes; src 3.0 -> out 2.10",
        // Drawn while it moves and while it rests (1 s is no idle for the renderer's 2 s
        // delay), hidden by the hide-cursor span.
        "cursor alpha: t=1.0 1.00, t=2.2 (resting) 1.00, t=3.2 (hidden) 0.00",
        "idle cursor (rests 1.0-3.5s, delay 1s): t=0.5 1.00, 2.2 0.43, 3.0 0.00, 3.42 0.11",
        // The picture, the recorded sound, the clicks (the last one at output 2.2 s) and
        // the music.
        "  composed vide track: 0.000-2.800s",
        "  composed soun track: 0.000-2.800s",
        "  composed soun track: 0.000-2.270s",
        "  composed soun track: 0.000-2.800s",
        "  exported vide track: 0.000-2.800s",
        "  exported soun track: 0.000-2.800s",
        "edited export: 2.80s (expected 2.80) (1920.0, 1080.0), audio tracks=1",
        "srt:",
        "1",
        "00:00:00,100 --> 00:00:01,400",
        "Captions are drawn on the finished frame",
        "2",
        "00:00:01,700 --> 00:00:02,400",
        "This one comes after the cut, during the speed-up",
    };
    // The block must appear without a gap or an extra line inside it. When fewer lines remain, mid
    // returns what there is, and the comparison fails without reading past the end.
    EXPECT_EQ(lines().mid(from, expected.size()), expected) << all().toStdString();
    for (const char* name : {"edited-1.00.png", "edited-3.20.png"})
        EXPECT_EQ(QImage(folder().filePath(name)).size(), QSize(1920, 1080)) << name;
}

TEST_F(StudioSelfTestRun, CameraLinesAndFiles) {
    const qsizetype from = lineWith("camera t=0.50: ");
    ASSERT_GE(from, 0) << all().toStdString();
    // At 1.70 the columns fill the canvas with a margin and gap of 56: 56 + 1121 + 56 = 1233,
    // where the camera begins, and 1233 + 631 = 1864 = 1920 - 56. The values at 1.32 lie between
    // those at 0.50 and 1.70, so that sample falls within the move. At 3.30 the camera is 1920 -
    // 112 = 1808 wide, and the screen still has a rectangle but is fully transparent.
    const QStringList expected{
        // Before the spans the bubble sits in its corner; the side-by-side span moves the
        // screen aside; the camera-only span fades the screen out.
        "camera t=0.50: screen 1721x968 at 100,56 alpha 1.00; camera 281x281 at 1601,761 alpha "
        "1.00",
        "camera t=1.32: screen 1656x932 at 95,74 alpha 1.00; camera 319x355 at 1561,685 alpha "
        "1.00",
        "camera t=1.70: screen 1121x631 at 56,225 alpha 1.00; camera 631x968 at 1233,56 alpha "
        "1.00",
        "camera t=3.30: screen 1514x852 at 203,114 alpha 0.00; camera 1808x968 at 56,56 alpha "
        "1.00",
    };
    EXPECT_EQ(lines().mid(from, expected.size()), expected) << all().toStdString();
    // The four camera lines take from to from + 3, so the export line is the next one. Its ending
    // is left out because it gives the time the export took.
    EXPECT_TRUE(lines()[from + 4].startsWith("camera export: 4.00s (1920.0, 1080.0) in "))
        << all().toStdString();
    EXPECT_EQ(lines()[from + 5], "camera track in the edited movie: yes");
    EXPECT_EQ(lines()[from + 6], "camera cutout export: ok");
    for (const char* name : {"camera-0.50.png", "camera-1.32.png", "camera-1.70.png",
                             "camera-3.30.png", "camera-export-3.30.png"})
        EXPECT_EQ(QImage(folder().filePath(name)).size(), QSize(1920, 1080)) << name;
    // The cut-out export stays in the folder as a result, whereas the camera source checked below
    // must be gone.
    EXPECT_TRUE(QFile::exists(folder().filePath("studio-camera-cutout.mp4")));
    EXPECT_FALSE(QFile::exists(folder().filePath("studio-src.camera.mp4")))
        << "the camera movie is removed after its group";
}

TEST_F(StudioSelfTestRun, VoiceDeviceAndTranscriptionLines) {
    const qsizetype from = lineWith("voice presence: ");
    ASSERT_GE(from, 0) << all().toStdString();
    // The number of attached devices depends on the machine, so it is asked for here and put into
    // the expected line. It has to be the same now as when the check ran.
    const qsizetype devices = DeviceRecorderController::connectedDevices().result().size();
    // Presence does not switch at the edges of the silence from 1.00 to 3.50: at 2.0 it is still
    // 1.00, at 3.0 it has dropped to 0.00, and at 3.4 it is back at 0.67, shortly before the sound
    // returns. Adjacent string literals join, so the long refusal is one entry of the list.
    const QStringList expected{
        "voice presence: 0.5s 1.00, 2.0s 1.00, 3.0s 0.00, 3.4s 0.67; silences 1.00-3.50",
        "voice clean-up: 1 track(s), 4.00s (expected about 4.00)",
        "clean voice export: ok",
        QString("device frame: video (744.0, 72.0, 433.0, 936.0); iOS devices connected now: %1")
            .arg(devices),
        "silent transcription: refused: This recording has no sound to transcribe. Turn on the "
        "microphone when you record to get captions and transcripts.",
    };
    EXPECT_EQ(lines().mid(from, expected.size()), expected) << all().toStdString();
    EXPECT_TRUE(QFile::exists(folder().filePath("studio-src.clean-0.m4a")));
    EXPECT_TRUE(QFile::exists(folder().filePath("studio-clean.mp4")));
    EXPECT_FALSE(QImage(folder().filePath("device-frame.png")).isNull());
    // The movie behind the refused transcription must have a picture but no sound stream;
    // otherwise the refusal would have another cause.
    const auto silent = probeStreams(folder().filePath("silent.mp4"));
    EXPECT_EQ(streamsOf(silent, "video").size(), 1);
    EXPECT_TRUE(streamsOf(silent, "audio").isEmpty());
}

TEST_F(StudioSelfTestRun, AutomaticEditsMatchTheirExpectations) {
    const qsizetype from = lineWith("edits: ");
    ASSERT_GE(from, 0) << all().toStdString();
    // The check prints what it found and, in brackets, what it expected, and both halves are
    // pinned here. A change to its own expectation therefore fails this test as well.
    const QStringList expected{
        "edits: speed 2.0-3.0, cut 3.0-3.2, cut 3.5-4.0, speed 4.0-6.0, cut 7.0-9.0 (expected "
        "speed 2.0-3.0, cut 3.0-3.2, cut 3.5-4.0, speed 4.0-6.0, cut 7.0-9.0)",
        "pauses: 1.05-2.35, 3.75-5.75 (expected 1.05-2.35, 3.75-5.75); fillers: um,",
        "typing bursts: 5.15-10.32 (expected one, about 5.15-10.32)",
        "caption grouping: [0.00-0.90 Hello there.] [1.50-2.60 This is Studio]",
    };
    // No length is given, so this group must reach to the end of the output, and any line printed
    // after the caption grouping fails the test.
    EXPECT_EQ(lines().mid(from), expected) << all().toStdString();
    EXPECT_FALSE(QFile::exists(folder().filePath("none.studio.json")))
        << "the editor model of the check saves nothing";
}

// Stands outside the fixture because it needs a failing run of its own, and the shared successful
// run would be of no use to it.
TEST(StudioSelfTestFailure, AnUnwritableFolderEndsWithOneErrorLine) {
    QTemporaryDir dir;
    // A folder inside a plain file can never be made.
    const QString file = dir.filePath("plain");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const ModeRun run = ModeRun::of({"--studio-test", file + "/out"});
    // The folder problem has to be noticed before anything else is printed, so the error is the
    // first line and the only one.
    ASSERT_EQ(run.lines.size(), 1) << run.lines.join('\n').toStdString();
    EXPECT_TRUE(run.lines[0].startsWith("error: ")) << run.lines[0].toStdString();
    EXPECT_NE(run.status, 0);
    EXPECT_FALSE(QFile::exists(file + "/out"));
}

} // namespace
