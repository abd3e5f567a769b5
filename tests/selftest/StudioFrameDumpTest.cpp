// The Studio frame dump on the self-check's synthetic recording: what it reports, the frame
// drawn the export's way and the player's way, a time inside a cut, and the outputs and
// times it refuses.
#include "selftest/StudioSelfTest.h"
#include "selftest/SyntheticMovieWriter.h"
#include "studio/model/StudioSettings.h"
#include "support/ModeRun.h"
#include "support/PixelMatch.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array, while an existing file gives a digest even
// when it has no content.
QByteArray sha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A recording as the self-check leaves it: the 960 × 540, 4 s synthetic movie with the
// check's pointer track beside it and no project.
class StudioFrameDumpTest : public ::testing::Test {
protected:
    // The movie is written once and shared by all tests of the suite, so a test must leave it and
    // the pointer track unchanged. The members are static because the suite's set-up runs before
    // any test object exists.
    static void SetUpTestSuite() {
        folder_ = new QTemporaryDir;
        video_ = new QString(folder_->filePath("studio-src.mp4"));
        VideoSelfTest::writeSynthetic(*video_, 4, 30, QSize(960, 540));
        // The track is saved under a name derived from the movie's path, which makes it the
        // studio-src.cursor.json that a later test refers to.
        StudioSelfTest::syntheticTrack().save(*video_);
    }
    static void TearDownTestSuite() {
        delete video_;
        // Deleting the QTemporaryDir also removes the folder and everything the tests wrote into
        // it.
        delete folder_;
    }

    // A fatal failure here keeps the test body from running, so a movie that was not written is
    // reported once per test and not as a string of follow-up errors.
    void SetUp() override { ASSERT_TRUE(QFile::exists(*video_)); }
    // A project left by one test would change the cuts and layout seen by the next. Removing a
    // file that does not exist merely returns false, so tests without a project need nothing
    // special.
    void TearDown() override { QFile::remove(StudioSettings::fileFor(*video_)); }

    static QString file(const QString& name) { return folder_->filePath(name); }

    static QTemporaryDir* folder_;
    static QString* video_;
};

QTemporaryDir* StudioFrameDumpTest::folder_ = nullptr;
QString* StudioFrameDumpTest::video_ = nullptr;

TEST_F(StudioFrameDumpTest, ReportsTheRecordingAndWritesTheSameFrameBothWays) {
    const QString out = file("f.png");
    const ModeRun run = ModeRun::of({"--studio-frame", *video_, "1.5", out});
    const std::string all = run.lines.join('\n').toStdString();
    EXPECT_EQ(run.status, 0) << all;
    // Six lines are needed for the indexing below. The seventh, about the player's frame, is
    // required separately further down, so the first six are still compared when it is missing.
    ASSERT_GE(run.lines.size(), 6) << all;
    EXPECT_EQ(run.lines[0], "video (960.0, 540.0) 4.00s; camera file: no; layout overlay");
    EXPECT_EQ(run.lines[1], "camera track in the movie: none; screen track 1");
    // The recording's picture and its sound, each one piece.
    EXPECT_EQ(run.lines[2], "  track 1 vide: 1 segments, 0.00-4.00s");
    EXPECT_EQ(run.lines[3], "  track 2 soun: 1 segments, 0.00-4.00s");
    EXPECT_TRUE(run.lines[4].startsWith("camera state at 1.50s: rect ")) << all;
    EXPECT_EQ(run.lines[5], "wrote " + out);
    ASSERT_EQ(run.lines.size(), 7) << all;
    // The player's frame takes the output's name with ".player" put before the extension. The
    // "status 1" is part of the printed text; the process itself ended with 0.
    EXPECT_EQ(run.lines[6], "player frame: wrote " + file("f.player.png") + " (status 1)");

    const QImage exported(out);
    const QImage played(file("f.player.png"));
    ASSERT_EQ(exported.size(), QSize(1920, 1080));
    // The two frames come by different ways, so they are compared for closeness and not for
    // equality. By the usual definition, 40 dB on 8-bit channels is a root mean square difference
    // of about 2.5 steps.
    EXPECT_GE(PixelMatch::psnr(exported, played), 40.0);
}

// A time inside a cut shows the first frame after it; the project's layout is reported even
// without a camera file.
TEST_F(StudioFrameDumpTest, ATimeInsideACutShowsTheFrameAfterIt) {
    StudioSettings project;
    ClipEdit cut;
    cut.kind = ClipEdit::Kind::cut;
    cut.start = 1.0;
    cut.end = 2.0;
    // setClipEdits answers true when it accepts the edits, while save answers with something that
    // is false on success, hence the opposite checks.
    ASSERT_TRUE(project.setClipEdits({cut}));
    project.setCameraLayout(CameraLayout::side);
    ASSERT_FALSE(project.save(*video_));

    // The time is given on the recording's own clock, where 1.5 lies inside the cut from 1.0 to
    // 2.0. Cutting one second leaves two pieces and 4.00 - 1.00 = 3.00 s, which the track line
    // shows.
    const ModeRun inside = ModeRun::of({"--studio-frame", *video_, "1.5", file("cut.png")});
    ASSERT_EQ(inside.status, 0) << inside.lines.join('\n').toStdString();
    EXPECT_EQ(inside.lines[0], "video (960.0, 540.0) 4.00s; camera file: no; layout side");
    EXPECT_EQ(inside.lines[1], "camera track in the movie: none; screen track 1");
    EXPECT_EQ(inside.lines[2], "  track 1 vide: 2 segments, 0.00-3.00s");
    // Time 2 is the end of the cut and so the first frame kept after it; 0.9 lies just before the
    // cut. Both reference frames are drawn with the same project, so layout and background agree
    // and only the moment differs.
    const ModeRun after = ModeRun::of({"--studio-frame", *video_, "2", file("after.png")});
    ASSERT_EQ(after.status, 0) << after.lines.join('\n').toStdString();
    const ModeRun before = ModeRun::of({"--studio-frame", *video_, "0.9", file("before.png")});
    ASSERT_EQ(before.status, 0) << before.lines.join('\n').toStdString();
    const QImage shown(file("cut.png"));
    EXPECT_GE(PixelMatch::psnr(shown, QImage(file("after.png"))), 40.0);
    // Without this check the test would also pass if the picture hardly changed across the cut.
    EXPECT_LT(PixelMatch::psnr(shown, QImage(file("before.png"))), 40.0)
        << "not the frame before the cut";
}

TEST_F(StudioFrameDumpTest, AnOutputWithoutExtensionHasItsPlayerFrameBesideIt) {
    // The folder is made first, so the run has a valid place to write to.
    QDir(folder_->path()).mkpath("pictures");
    const QString out = file("pictures/frame");
    const ModeRun run = ModeRun::of({"--studio-frame", *video_, "0", out});
    ASSERT_EQ(run.status, 0) << run.lines.join('\n').toStdString();
    // The main picture keeps the name exactly as given, while the player's frame gets
    // ".player.png" added. QImage can still load the first one, because it recognises the format
    // from the content.
    EXPECT_EQ(run.lines.last(),
              "player frame: wrote " + file("pictures/frame.player.png") + " (status 1)");
    EXPECT_EQ(QImage(out).size(), QSize(1920, 1080));
    EXPECT_EQ(QImage(file("pictures/frame.player.png")).size(), QSize(1920, 1080));
}

TEST_F(StudioFrameDumpTest, RefusesToReplaceTheRecordingOrAFileBesideIt) {
    const QString cursor = file("studio-src.cursor.json");
    // Digests are taken before the runs, since a refusal that comes after the file was opened for
    // writing would already have damaged it.
    const QByteArray movieBefore = sha256(*video_);
    const QByteArray cursorBefore = sha256(cursor);
    // The third case names the movie by way of its parent folder, so comparing the path texts
    // would not notice that it is the same file. The last case has a usable output but a negative
    // time.
    const struct {
        QString time;
        QString output;
    } cases[] = {
        {"1", *video_},
        {"1", cursor},
        {"1", file("../" + QFileInfo(folder_->path()).fileName() + "/studio-src.mp4")},
        {"-1", file("negative.png")},
    };
    for (const auto& c : cases) {
        const ModeRun run = ModeRun::of({"--studio-frame", *video_, c.time, c.output});
        const std::string all = run.lines.join('\n').toStdString();
        EXPECT_NE(run.status, 0) << all;
        ASSERT_EQ(run.lines.size(), 1) << all;
        EXPECT_TRUE(run.lines[0].startsWith("error: ")) << all;
    }
    // The files must be unchanged byte for byte after all four runs, not merely still there.
    EXPECT_EQ(sha256(*video_), movieBefore);
    EXPECT_EQ(sha256(cursor), cursorBefore);
    EXPECT_FALSE(QFile::exists(file("negative.png")));
}

TEST_F(StudioFrameDumpTest, AFileThatIsNoVideoIsSaidSo) {
    // The file exists and can be read, so the refusal comes from its content and not from a
    // missing path.
    const QString text = file("notes.txt");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a movie\n");
    f.close();
    const ModeRun run = ModeRun::of({"--studio-frame", text, "1", file("notes.png")});
    // This is the whole output and it carries no "error: " prefix, unlike the refusals in the test
    // above.
    EXPECT_EQ(run.lines, QStringList{"not a video"});
    EXPECT_NE(run.status, 0);
    EXPECT_FALSE(QFile::exists(file("notes.png")));
}

} // namespace
