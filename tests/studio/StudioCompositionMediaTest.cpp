// The composition on real files: the frame source's pictures and the audio mix.
#include "media/MediaFixtures.h"
#include "platform/media/CompositionAudio.h"
#include "platform/media/MediaProbeCache.h"
#include "selftest/SyntheticMovieWriter.h"
#include "studio/model/StudioSettings.h"
#include "studio/render/StudioComposer.h"
#include "studio/render/StudioExport.h"
#include "studio/render/StudioFrameError.h"
#include "studio/render/StudioFrameSource.h"
#include "studio/render/StudioRenderer.h"
#include "support/TestDocumentServices.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

class StudioCompositionMedia : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // The self-check's 4 s synthetic source, 960 × 540 at 30 fps with its 440 Hz tone.
    QString synthetic() {
        const QString s = path("studio-src.mp4");
        if (!QFileInfo::exists(s))
            VideoSelfTest::writeSynthetic(s, 4, 30, QSize(960, 540));
        return s;
    }

    std::shared_ptr<const StudioComposer::Result>
    build(const QString& source, const StudioSettings& settings, double duration,
          const QList<CursorTrack::Click>& clicks = {}, const std::optional<QString>& camera = {}) {
        return std::make_shared<const StudioComposer::Result>(
            StudioComposer::build(source, settings, duration, clicks, camera, probes));
    }

    // The whole mix from `from` on.
    static std::vector<float> mixOf(const StudioComposer::Result& r, double from = 0) {
        auto audio = CompositionAudio::open(r.composition, r.audioMix ? &*r.audioMix : nullptr,
                                            r.duration, from);
        std::vector<float> samples;
        while (audio->read(samples, 4096) > 0) {
        }
        return samples;
    }

    MediaProbeCache probes;
};

// The left channel's RMS over [from, to) seconds of interleaved stereo at 48 kHz.
double rms(const std::vector<float>& s, double from, double to) {
    const size_t a = size_t(from * 48000), b = size_t(to * 48000);
    double sum = 0;
    for (size_t i = a; i < b; ++i)
        sum += double(s[2 * i]) * s[2 * i];
    return std::sqrt(sum / double(b - a));
}

// The frequency between `low` and `high` Hz (1 Hz steps) with the most energy in the left
// channel over [from, to) seconds (Goertzel).
double peakFrequency(const std::vector<float>& s, double from, double to, int low, int high) {
    const size_t a = size_t(from * 48000), b = size_t(to * 48000);
    double best = 0, bestPower = -1;
    for (int f = low; f <= high; ++f) {
        const double w = 2 * std::numbers::pi * f / 48000;
        const double coeff = 2 * std::cos(w);
        double q1 = 0, q2 = 0;
        for (size_t i = a; i < b; ++i) {
            const double q0 = coeff * q1 - q2 + s[2 * i];
            q2 = q1;
            q1 = q0;
        }
        const double power = q1 * q1 + q2 * q2 - coeff * q1 * q2;
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

// The left edge of the synthetic movie's yellow square on its middle row.
int squareLeft(const QImage& image) {
    const int y = image.height() / 2;
    for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        if (qRed(p) > 200 && qGreen(p) > 150 && qBlue(p) < 110)
            return x;
    }
    return -1;
}

// Where the square starts in frame k of the 4 s, 30 fps, 960-wide movie.
int squareLeftOfFrame(int k) {
    return int(40 + k / 120.0 * (960 - 160));
}

StudioSettings editedProject(const QString& music) {
    StudioSettings e;
    e.setTrimStart(0.2);
    e.setClipEdits({ClipEdit{QUuid::createUuid(), ClipEdit::Kind::cut, 1.8, 2.3, 2.0},
                    ClipEdit{QUuid::createUuid(), ClipEdit::Kind::speed, 2.6, 3.6, 2.0}});
    e.setClickSound(true);
    e.setMusicPath(music);
    e.setMusicVolume(0.3);
    return e;
}

} // namespace

TEST_F(StudioCompositionMedia, EditedProjectMapsOutputFramesToTheirSource) {
    const QString s = synthetic();
    const QList<CursorTrack::Click> clicks{{1.1, 0.55, 0.39}, {1.5, 0.68, 0.42}, {3.2, 0.42, 0.61}};
    const auto r = build(s, editedProject(s), 4, clicks);
    EXPECT_NEAR(r->seconds(), 2.80, 1e-9);
    EXPECT_EQ(r->sourceSize, QSize(960, 540));

    StudioFrameSource frames(r, nullptr);
    const struct {
        double output;
        double source;
    } cases[] = {{0.0, 0.2}, {1.7, 2.4}, {2.05, 2.9}, {2.75, 3.95}};
    for (const auto& c : cases) {
        const auto f = frames.sourceFrames(c.output);
        EXPECT_NEAR(f.sourceTime, c.source, 1e-9) << c.output;
        ASSERT_EQ(f.screen.size(), QSize(960, 540)) << c.output;
        EXPECT_EQ(f.screen.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_NEAR(squareLeft(f.screen), squareLeftOfFrame(int(std::floor(c.source * 30 + 1e-6))),
                    3)
            << c.output;
        EXPECT_TRUE(f.camera.isNull());
    }

    // Rendered through the renderer: canvas-size frames.
    const StudioSettings look;
    auto renderer = std::make_shared<const StudioRenderer>(
        look, QSizeF(960, 540), 4, 30, nullptr, false, std::nullopt, nullptr, testPictures());
    StudioFrameSource rendered(r, renderer);
    EXPECT_EQ(rendered.frame(1.7).size(), renderer->canvas());

    // The mix lasts exactly as long as the movie.
    EXPECT_EQ(mixOf(*r).size(), size_t(std::llround(2.8 * 48000)) * 2);
}

TEST_F(StudioCompositionMedia, MusicFadesInAndAToneKeepsItsPitchWhenSpedUp) {
    const QString s = synthetic();
    // Music: 0.5 s into its 1 s fade-in, 6 dB under its held level. The recording is muted.
    const QString source = path("eight.mp4");
    writeClip(source, {.size = {64, 36}, .frames = 80, .fps = 10});
    StudioSettings music;
    music.setVolume(0);
    music.setMusicPath(s);
    music.setMusicVolume(1);
    const auto m = build(source, music, 8);
    ASSERT_NEAR(m->seconds(), 8, 1e-9);
    const std::vector<float> mixed = mixOf(*m);
    ASSERT_EQ(mixed.size(), size_t(8 * 48000) * 2);
    const double fading = rms(mixed, 0.48, 0.52);
    const double held = rms(mixed, 2.5, 3.5);
    ASSERT_GT(held, 0.05);
    EXPECT_NEAR(20 * std::log10(fading / held), -6.0, 1.0);
    EXPECT_LT(rms(mixed, 7.99, 8.0), held * 0.05); // faded out at the end

    // A seek starts the same mix from there.
    const std::vector<float> later = mixOf(*m, 3.0);
    ASSERT_EQ(later.size(), size_t(5 * 48000) * 2);
    EXPECT_NEAR(rms(later, 0, 0.5), rms(mixed, 3.0, 3.5), 0.01);

    // The 440 Hz tone inside a 2× piece still peaks at 440 Hz.
    StudioSettings fast;
    fast.setClipEdits({ClipEdit{QUuid::createUuid(), ClipEdit::Kind::speed, 1, 3, 2}});
    const auto f = build(s, fast, 4);
    ASSERT_NEAR(f->seconds(), 3, 1e-9);
    const std::vector<float> tone = mixOf(*f);
    EXPECT_NEAR(peakFrequency(tone, 1.2, 1.8, 380, 500), 440, 5);
    EXPECT_NEAR(peakFrequency(tone, 2.2, 2.8, 380, 500), 440, 5);
}

TEST_F(StudioCompositionMedia, RotatedRecordingsAreDrawnUpright) {
    const QString turned = path("turned.mp4");
    writeClip(turned, {.size = {640, 360}, .frames = 5, .fps = 10, .rotation = 90});
    const auto r = build(turned, StudioSettings(), 0.5);
    EXPECT_EQ(r->sourceSize, QSize(360, 640));
    StudioFrameSource frames(r, nullptr);
    const QImage screen = frames.sourceFrames(0.25).screen;
    EXPECT_EQ(screen.size(), QSize(360, 640));
    EXPECT_GT(StudioRenderer::canvasFor(StudioFormat::original, r->sourceSize, 1080).height(),
              StudioRenderer::canvasFor(StudioFormat::original, r->sourceSize, 1080).width());
}

TEST_F(StudioCompositionMedia, CameraMovieGivesACameraTrackAndPictures) {
    const QString source = path("take.mp4");
    const QString camera = path("take.camera.mp4");
    writeClip(source, {.size = {64, 36}, .frames = 20, .fps = 10, .audio = true});
    writeClip(camera, {.size = {48, 36}, .frames = 20, .fps = 10});
    const auto r = build(source, StudioSettings(), 2, {}, camera);
    ASSERT_TRUE(r->cameraTrackID);
    StudioFrameSource frames(r, nullptr);
    const auto f = frames.sourceFrames(1.25);
    ASSERT_EQ(f.camera.size(), QSize(48, 36));
    EXPECT_NEAR(greyLevel(f.camera), 20 * 12, 6);
    EXPECT_NEAR(greyLevel(f.screen), 20 * 12, 6);

    // A camera path that is no movie: no camera track, no error.
    EXPECT_FALSE(build(source, StudioSettings(), 2, {}, path("none.mp4"))->cameraTrackID);

    // The frame plan draws the camera only for a renderer with one, and makes a segmenter
    // only for a camera drawn without its background.
    StudioSettings cutout;
    cutout.setCameraRemoveBackground(true);
    const struct {
        bool rendererHasCamera;
        bool removeBackground;
        bool cameraDrawn;
        bool segmenter;
    } cases[] = {{true, false, true, false},
                 {true, true, true, true},
                 {false, true, false, false},
                 {false, false, false, false}};
    for (const auto& c : cases) {
        const StudioSettings look = c.removeBackground ? cutout : StudioSettings();
        auto renderer = std::make_shared<const StudioRenderer>(look, QSizeF(64, 36), 2, 10, nullptr,
                                                               c.rendererHasCamera, std::nullopt,
                                                               nullptr, testPictures());
        const StudioFramePlan plan = StudioExport::composition(r, renderer);
        EXPECT_EQ(plan.cameraTrackID.has_value(), c.cameraDrawn) << c.rendererHasCamera;
        EXPECT_EQ(plan.segmenter != nullptr, c.segmenter) << c.removeBackground;
        EXPECT_EQ(plan.canvas, renderer->canvas());
        EXPECT_EQ(plan.frameCount(), 2 * renderer->fps());
        EXPECT_EQ(plan.makeSource()->sourceFrames(1.25).camera.isNull(), !c.cameraDrawn);
    }
}

TEST_F(StudioCompositionMedia, NoScreenPictureIsAFrameThatCannotBeRendered) {
    const QString source = path("take.mp4");
    writeClip(source, {.size = {64, 36}, .frames = 10, .fps = 10});
    auto r = build(source, StudioSettings(), 1);
    QFile::remove(source); // the recording goes away under the player
    StudioFrameSource frames(r, nullptr);
    try {
        frames.sourceFrames(0.5);
        FAIL() << "no error";
    } catch (const StudioFrameError& e) {
        EXPECT_EQ(e.code(), 1);
        EXPECT_EQ(StudioFrameError::domain(), QStringLiteral("Vistrel.Studio"));
        EXPECT_EQ(e.message(), QStringLiteral("A frame couldn't be rendered."));
    }
    // Its sound plays as silence.
    const std::vector<float> mixed = mixOf(*r);
    EXPECT_EQ(mixed.size(), size_t(48000) * 2);
}
