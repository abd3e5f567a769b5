// The Studio's player on the synthetic test movie: exact seeks that show the export's frame,
// playing on its clock, a look-only change that keeps the item, and the status of an item.
#include "studio/window/StudioPlayer.h"
#include "platform/media/MediaProbeCache.h"
#include "selftest/SyntheticMovieWriter.h"
#include "studio/model/SmartZoom.h"
#include "studio/render/StudioComposer.h"
#include "studio/render/StudioExport.h"
#include "studio/render/StudioFrameSource.h"
#include "studio/render/StudioRenderer.h"
#include "studio/render/StudioRendererCache.h"
#include "support/PixelMatch.h"
#include "support/TestDocumentServices.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class StudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        source = dir.filePath("talk.mp4");
        VideoSelfTest::writeSynthetic(source, 4, 30, QSize(960, 540));
    }

    // The plan of `settings` on the test movie, drawn by the export's renderer.
    std::shared_ptr<const StudioFramePlan> plan(const StudioSettings& settings) {
        auto result = std::make_shared<const StudioComposer::Result>(
            StudioComposer::build(source, settings, 4, {}, std::nullopt, probes));
        auto renderer = StudioRenderer::make(settings, QSizeF(960, 540), 4, 30, nullptr, false,
                                             std::nullopt, cache, testPictures())
                            .result();
        return std::make_shared<const StudioFramePlan>(StudioExport::composition(result, renderer));
    }

    // A look the player has work to do for: a zoom with motion blur and a cut.
    static StudioSettings zoomedAndCut() {
        StudioSettings s;
        ZoomSegment z;
        z.start = 0.5;
        z.end = 3.0;
        z.scale = 2;
        z.follow = false;
        z.focusX = 0.7;
        z.focusY = 0.4;
        s.setSegments({z});
        s.setMotionBlur(0.8);
        ClipEdit cut;
        cut.kind = ClipEdit::Kind::cut;
        cut.start = 1.0;
        cut.end = 1.5;
        s.setClipEdits({cut});
        return s;
    }

    QTemporaryDir dir;
    QString source;
    MediaProbeCache probes;
    std::shared_ptr<StudioRendererCache> cache = std::make_shared<StudioRendererCache>();
};

TEST_F(StudioPlayerTest, ASeekShowsTheExportsFrameOfThatTime) {
    const auto p = plan(zoomedAndCut());
    StudioPlayer player(false);
    player.replaceItem(p);
    ASSERT_TRUE(player.waitForFrame());
    EXPECT_EQ(player.status(), StudioPlayer::Status::ready);
    const std::unique_ptr<StudioFrameSource> exported = p->makeSource();
    // Frame starts and times inside a frame: the frame shown is the one whose time it is.
    for (const double t : {0.0, 0.9, 1.0, 1.73, 2.4, 3.4}) {
        player.seek(t);
        ASSERT_TRUE(player.waitForFrame()) << t;
        const int64_t index = int64_t(std::floor(t * p->fps + 1e-6));
        EXPECT_DOUBLE_EQ(player.frameTime(), p->frameSeconds(index)) << t;
        EXPECT_DOUBLE_EQ(player.currentTime(), t);
        const QImage expected = exported->frame(p->frameSeconds(index));
        EXPECT_GE(PixelMatch::psnr(player.frame(), expected), 40.0) << t;
    }

    // Scaled to the view, the frame is the export's frame scaled.
    player.setTargetSize(QSize(640, 360));
    ASSERT_TRUE(player.waitForFrame());
    ASSERT_EQ(player.frame().size(), QSize(640, 360));
    const QImage expected =
        exported->frame(player.frameTime())
            .scaled(QSize(640, 360), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    EXPECT_GE(PixelMatch::psnr(player.frame(), expected), 40.0);
}

TEST_F(StudioPlayerTest, PlayingFollowsTheClockAndStopsAtTheEnd) {
    const auto p = plan(StudioSettings());
    StudioPlayer player(false);
    player.setTargetSize(QSize(480, 270));
    player.replaceItem(p);
    ASSERT_TRUE(player.waitForFrame());
    int ticks = 0;
    QObject::connect(&player, &StudioPlayer::timeChanged, [&](double) { ++ticks; });
    player.seek(2.5);
    ASSERT_TRUE(player.waitForFrame());
    player.play();
    EXPECT_TRUE(player.isPlaying());
    QTest::qWait(700);
    EXPECT_GT(player.currentTime(), 2.8);
    EXPECT_GT(ticks, 8) << "the playhead is told about 30 times a second";
    EXPECT_GT(player.framesShown(), 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player.isPlaying(); }, 5000));
    EXPECT_DOUBLE_EQ(player.currentTime(), player.duration());
    ASSERT_TRUE(player.waitForFrame());
    EXPECT_EQ(player.frameTime(), p->frameSeconds(p->frameCount() - 1)) << "the last frame";
}

TEST_F(StudioPlayerTest, ALookChangeKeepsThePositionAndThePlaying) {
    const auto p = plan(StudioSettings());
    StudioPlayer player(false);
    player.setTargetSize(QSize(480, 270));
    player.replaceItem(p);
    player.seek(1.2);
    ASSERT_TRUE(player.waitForFrame());
    const QImage before = player.frame();

    // Paused: the frame of the same time is drawn again with the new look.
    StudioSettings padded;
    BackgroundStyle wider = padded.background();
    wider.padding += 40;
    padded.setBackground(wider);
    auto renderer = StudioRenderer::make(padded, QSizeF(960, 540), 4, 30, nullptr, false,
                                         std::nullopt, cache, testPictures())
                        .result();
    auto look = std::make_shared<const StudioFramePlan>(
        StudioExport::composition(p->composition, renderer));
    player.replaceLook(look);
    ASSERT_TRUE(player.waitForFrame());
    EXPECT_EQ(player.item(), look);
    EXPECT_DOUBLE_EQ(player.currentTime(), 1.2);
    EXPECT_DOUBLE_EQ(player.frameTime(), p->frameSeconds(36));
    EXPECT_LT(PixelMatch::psnr(player.frame(), before), 40.0) << "drawn with the new look";

    // Playing: it plays on from where it was.
    player.play();
    QTest::qWait(300);
    const double at = player.currentTime();
    player.replaceLook(p);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_GE(player.currentTime(), at);
    QTest::qWait(300);
    EXPECT_GT(player.currentTime(), at + 0.15);
}

TEST_F(StudioPlayerTest, AnItemWhosePicturesAreGoneFails) {
    const auto p = plan(StudioSettings());
    ASSERT_TRUE(QFile::remove(source));
    StudioPlayer player(false);
    player.replaceItem(p);
    EXPECT_EQ(player.status(), StudioPlayer::Status::unknown);
    ASSERT_TRUE(player.waitForFrame());
    EXPECT_EQ(player.status(), StudioPlayer::Status::failed);
    EXPECT_TRUE(player.frame().isNull());
    // The failure's own text is kept.
    ASSERT_TRUE(player.error());
    EXPECT_EQ(*player.error(), "A frame couldn't be rendered.");
}

} // namespace

// In a movie with a key frame every 250 frames, a far seek shows a picture at once (its key
// frame's, drawn at the new time) and then its own frame; a seek back to a frame shown lately
// is over at once.
TEST_F(StudioPlayerTest, AFarSeekShowsAPictureFirstThenItsOwnFrame) {
    const QString keyed = dir.filePath("keyed.mp4");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-hide_banner", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                            "testsrc2=size=960x540:rate=30:duration=10", "-c:v", "libx264", "-g",
                            "250", "-pix_fmt", "yuv420p", keyed});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    const StudioSettings settings = zoomedAndCut();
    auto renderer = StudioRenderer::make(settings, QSizeF(960, 540), 10, 30, nullptr, false,
                                         std::nullopt, cache, testPictures())
                        .result();
    const auto p = std::make_shared<const StudioFramePlan>(StudioExport::composition(
        std::make_shared<const StudioComposer::Result>(
            StudioComposer::build(keyed, settings, 10, {}, std::nullopt, probes)),
        renderer));
    StudioPlayer player(false);
    player.replaceItem(p);
    ASSERT_TRUE(player.waitForFrame());
    int changes = 0;
    QObject::connect(&player, &StudioPlayer::frameChanged, [&] { ++changes; });
    player.seek(7.0);
    ASSERT_TRUE(player.waitForFrame());
    // The key frame's picture, then the frame itself (a busy GUI thread may see only the
    // frame).
    EXPECT_GE(changes, 1);
    EXPECT_LE(changes, 2);
    const int64_t index = p->frameAt(7.0);
    EXPECT_DOUBLE_EQ(player.frameTime(), p->frameSeconds(index));
    EXPECT_GE(PixelMatch::psnr(player.frame(), p->makeSource()->frame(p->frameSeconds(index))),
              40.0);

    changes = 0;
    player.seek(0);
    EXPECT_EQ(changes, 1);
    EXPECT_DOUBLE_EQ(player.frameTime(), 0);
    EXPECT_TRUE(player.waitForFrame(0));

    // A scrub: each seek overtakes the decoding of the one before, far from its key frame;
    // the last one's own frame shows.
    for (const double t : {8.1, 3.1, 6.6, 7.9, 5.0})
        player.seek(t);
    ASSERT_TRUE(player.waitForFrame());
    const int64_t last = p->frameAt(5.0);
    EXPECT_DOUBLE_EQ(player.frameTime(), p->frameSeconds(last));
    EXPECT_GE(PixelMatch::psnr(player.frame(), p->makeSource()->frame(p->frameSeconds(last))),
              40.0);
}

// A frame source asked for near pictures of a far time gives the pictures its decoding
// starts from, drawn at that time; its exact pictures follow from there.
TEST_F(StudioPlayerTest, NearPicturesOfAFarTimeAreTheDecodersStart) {
    const auto p = plan(StudioSettings());
    const std::unique_ptr<StudioFrameSource> pictures = p->makeSource();
    pictures->sourceFrames(0);
    const auto near = pictures->nearFrames(3.0);
    ASSERT_TRUE(near);
    EXPECT_DOUBLE_EQ(near->sourceTime, 3.0);
    // An earlier frame of the movie (the key frame before 3 s, or the frame at hand).
    const std::unique_ptr<StudioFrameSource> reference = p->makeSource();
    bool earlier = false;
    for (int i = 0; i < 90 && !earlier; ++i)
        earlier = reference->sourceFrames(i / 30.0).screen == near->screen;
    EXPECT_TRUE(earlier);
    EXPECT_EQ(pictures->sourceFrames(3.0).screen, reference->sourceFrames(3.0).screen);
    EXPECT_FALSE(pictures->nearFrames(3.02)) << "its own frame is at hand";
}

// Pictures for a preview smaller than the canvas are decoded smaller.
TEST_F(StudioPlayerTest, APreviewsPicturesAreDecodedAtTheSizeItNeeds) {
    const std::unique_ptr<StudioFrameSource> pictures = plan(StudioSettings())->makeSource();
    pictures->setScreenScale(0.5);
    EXPECT_EQ(pictures->sourceFrames(1.0).screen.size(), QSize(480, 270));
    pictures->setScreenScale(1);
    EXPECT_EQ(pictures->sourceFrames(1.0).screen.size(), QSize(960, 540));
}
