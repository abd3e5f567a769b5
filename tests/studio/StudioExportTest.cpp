// The Studio export on real files: the edited movie, its sound, the camera, GIFs, refused
// destinations and failures that must leave existing files alone.
#include "studio/render/StudioExport.h"
#include "core/AppPaths.h"
#include "core/Defaults.h"
#include "export/RecorderError.h"
#include "media/MediaFixtures.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaProbeCache.h"
#include "platform/media/MediaReader.h"
#include "platform/media/MediaWriter.h"
#include "recording/core/CursorTrack.h"
#include "selftest/SyntheticMovieWriter.h"
#include "studio/model/SmartZoom.h"
#include "studio/model/StudioSettings.h"
#include "studio/model/StudioSpans.h"
#include "studio/render/StudioFrameError.h"
#include "studio/render/StudioMovieWriter.h"
#include "studio/render/StudioRenderer.h"
#include "support/MovieProbe.h"
#include "support/PortraitFixture.h"
#include "support/TestDocumentServices.h"
#include "util/VideoInfo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The same three clicks feed the cursor track and the zoom segments, so the zooms a project holds
// match clicks that the track really contains. Each is a time in seconds followed by a position
// given as a fraction of the recorded region.
const QList<CursorTrack::Click> kClicks{{1.1, 0.55, 0.39}, {1.5, 0.68, 0.42}, {3.2, 0.42, 0.61}};

// Each test gets a fresh fixture, so its folder starts empty and nothing carries over from one
// test to the next. A test usually calls exportTo(), which writes the recording on first use,
// builds a renderer for the settings and exports; the result is then read back from disk.
class StudioExportTest : public ::testing::Test {
protected:
    // Deletes itself with its contents when the fixture goes, so exports need no cleaning up.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // The self-check's source: 4 s of 960 × 540 at 30 fps with a 440 Hz tone, and a
    // cursor track with its three clicks beside it.
    QString source() {
        const QString s = path("studio-src.mp4");
        // The clip is written once per test and reused by later calls. The check is on the file,
        // so a test that renames the recording gets a new one from its next call to source().
        if (!QFileInfo::exists(s)) {
            // The length, rate and size here are repeated in renderer() and, as 4 seconds, in
            // project(). Change them together: the expected counts, such as 4 × 30 = 120 frames,
            // follow from them.
            VideoSelfTest::writeSynthetic(s, 4, 30, QSize(960, 540));
            track_ = std::make_shared<CursorTrack>();
            track_->region = QRectF(0, 0, 960, 540);
            // 241 samples at 60 per second cover both ends of the clip, from 0 to 4.0 s. The
            // cursor moves steadily from x = 0.2 to 0.2 + 0.1 × 4 = 0.6 at a constant height.
            for (int i = 0; i <= 240; ++i)
                track_->samples.append({i / 60.0, 0.2 + 0.1 * i / 60.0, 0.4});
            track_->clicks = kClicks;
            track_->cursorHidden = true;
        }
        return s;
    }

    // A project of the landscape format, small unless a test needs the full canvas.
    static StudioSettings project(qint64 resolution = 360) {
        // Landscape is what the settings start with; the resolution is the shorter side, so 360
        // gives a 640 × 360 canvas.
        StudioSettings s;
        s.setResolution(resolution);
        s.setSegments(SmartZoom::segments(kClicks, 4, 2));
        return s;
    }

    std::shared_ptr<const StudioRenderer> renderer(const StudioSettings& settings,
                                                   bool camera = false) {
        // Fills track_, which is null until the recording has been written. Calling it here also
        // makes exportTo() independent of the order in which its arguments are evaluated.
        source();
        return std::make_shared<const StudioRenderer>(settings, QSizeF(960, 540), 4, 30, track_,
                                                      camera, std::nullopt, nullptr,
                                                      testPictures());
    }

    // True means the movie or GIF was written, false that the stop check ended the export.
    // Failures come out as exceptions, so a test expecting success needs only the return value.
    bool exportTo(const StudioSettings& settings, const QString& to, bool gif = false,
                  StudioExport::GifOptions gifs = {}, bool camera = false,
                  const StopCheck& stop = {}) {
        return StudioExport::exportMovieBlocking(source(), renderer(settings, camera), gif, to,
                                                 gifs, stop);
    }

    // Compares contents without keeping whole files in the tests. A file that can't be opened
    // gives an empty array, which is never equal to a real 32-byte digest.
    static QByteArray sha256(const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    // Files in the folder besides the ones named.
    QStringList entries() const {
        // Lists every file in the folder, sorted by name, so callers compare it with the complete
        // expected list. Hidden files are included so that a leftover temporary with a leading dot
        // is noticed too.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Null until source() has run; the renderers then share it. A test that uses it directly has
    // to call source() first.
    std::shared_ptr<CursorTrack> track_;
};

// Durations read from a container may be off by a fraction of a frame or a rounding step, so they
// are compared as text with two decimals.
QString twoDecimals(double v) {
    return QString::asprintf("%.2f", v);
}

// The recording is unedited, so the movie must have all 4 × 30 = 120 frames and keep its sound.
TEST_F(StudioExportTest, ExportsEveryFrameWithTheMixCutToTheVideo) {
    const QString out = path("landscape.mp4");
    ASSERT_TRUE(exportTo(project(), out));
    const auto streams = probeStreams(out);
    const auto video = streamsOf(streams, "video");
    const auto audio = streamsOf(streams, "audio");
    ASSERT_EQ(video.size(), 1);
    EXPECT_EQ(video[0].codec, "h264");
    EXPECT_EQ(video[0].frames, 120);
    EXPECT_EQ(QSize(video[0].width, video[0].height), QSize(640, 360));
    ASSERT_EQ(audio.size(), 1);
    EXPECT_EQ(audio[0].codec, "aac");
    // The sound may end early but not outlast the 4 s picture; the extra millisecond only absorbs
    // rounding in the reported duration.
    EXPECT_LE(audio[0].duration, 4.0 + 1e-3);
    const auto info = VideoInfo::load(out);
    ASSERT_TRUE(info);
    EXPECT_EQ(twoDecimals(info->duration), "4.00");
    EXPECT_TRUE(info->hasAudio);

    // Exporting again over it replaces it.
    const QByteArray before = sha256(out);
    StudioSettings vertical = project();
    // The shorter side stays 360, so the canvas turns from 640 × 360 to 360 × 640. The second
    // export therefore can't be mistaken for the first if replacing fails.
    vertical.setFormat(StudioFormat::vertical);
    ASSERT_TRUE(exportTo(vertical, out));
    EXPECT_NE(sha256(out), before);
    EXPECT_EQ(VideoInfo::load(out)->naturalSize, QSize(360, 640));
    // No encoder's temporary file is left beside it.
    EXPECT_EQ(entries(), QStringList({"landscape.mp4", "studio-src.mp4"}));
}

// Puts the edits, effects, captions, click sound and music into one export, to show that they work
// together and agree on the length.
TEST_F(StudioExportTest, EditedProjectExportsItsCutAndSpeedUp) {
    const QString s = source();
    StudioSettings e = project(1080);
    e.setTrimStart(0.2);
    ClipEdit cut;
    cut.kind = ClipEdit::Kind::cut;
    cut.start = 1.8;
    cut.end = 2.3;
    // A cut takes its whole span out whatever its rate. Were the rate applied, the 0.5 s would
    // shrink to 0.25 s and the movie would come out longer than expected.
    cut.rate = 2;
    ClipEdit speed;
    speed.kind = ClipEdit::Kind::speed;
    speed.start = 2.6;
    speed.end = 3.6;
    speed.rate = 2;
    e.setClipEdits({cut, speed});
    // These spans are in the recording's time, not the edited movie's: the highlight ends at 3.9 s
    // although the result lasts only 2.8 s. The same goes for the captions below.
    e.setEffects(
        {StudioSpans::effect(0.3, 1.5, EffectSpan::Kind::blur, {0.05, 0.08, 0.35, 0.3}),
         StudioSpans::effect(2.4, 3.9, EffectSpan::Kind::highlight, {0.5, 0.35, 0.35, 0.35}),
         StudioSpans::effect(3.0, 3.5, EffectSpan::Kind::hideCursor, {0.3, 0.35, 0.4, 0.3})});
    CaptionCue first, second;
    first.start = 0.3;
    first.end = 1.6;
    first.text = "Captions are drawn on the finished frame";
    second.start = 2.4;
    second.end = 3.6;
    second.text = "This one comes after the cut, during the speed-up";
    e.setCaptions({first, second});
    e.setCaptionStyle(CaptionStyle::box);
    e.setHideIdleCursor(true);
    e.setClickSound(true);
    // The recording doubles as the music, which saves a second sound file. Its tone, the music and
    // the clicks must still end up mixed into a single audio stream.
    e.setMusicPath(s);
    e.setMusicVolume(0.3);
    e.setZoomEnabled(false);

    const QString out = path("studio-edited.mp4");
    ASSERT_TRUE(exportTo(e, out));
    const auto streams = probeStreams(out);
    ASSERT_EQ(streamsOf(streams, "video").size(), 1);
    // 4 s less the 0.2 s trim and the 0.5 s cut leaves 3.3 s; the 1 s stretch at double speed
    // takes 0.5 s, giving 2.8 s. At 30 fps that is 84 frames.
    EXPECT_EQ(streamsOf(streams, "video")[0].frames, 84);
    EXPECT_EQ(streamsOf(streams, "audio").size(), 1);
    const auto info = VideoInfo::load(out);
    ASSERT_TRUE(info);
    EXPECT_EQ(twoDecimals(info->duration), "2.80");
    EXPECT_EQ(info->naturalSize, QSize(1920, 1080));
}

// The export takes no camera path: it finds the camera movie by its name beside the recording,
// studio-src.camera.mp4 for studio-src.mp4. The clip's 40 frames at 10 fps last as long as the
// recording.
TEST_F(StudioExportTest, CameraIsDrawnAndItsCutoutStillExports) {
    const QString s = source();
    // A camera picture unlike the recording: flat grey turning white.
    writeClip(path("studio-src.camera.mp4"), {.size = {640, 480}, .frames = 40, .fps = 10});
    StudioSettings pc = project();
    pc.setZoomEnabled(false);
    CameraSpan side, only;
    side.start = 1.2;
    side.end = 2.2;
    side.layout = CameraLayout::side;
    only.start = 2.8;
    only.end = 3.8;
    only.layout = CameraLayout::camera;
    pc.setCameraSpans({side, only});

    const QString withCamera = path("studio-camera.mp4");
    const QString without = path("studio-no-camera.mp4");
    ASSERT_TRUE(exportTo(pc, withCamera, false, {}, true));
    // A renderer without camera leaves the camera file beside the recording out.
    ASSERT_TRUE(exportTo(pc, without, false, {}, false));
    // 3.3 s is the middle of the camera-only span from 2.8 to 3.8 s, away from any change of
    // layout at its ends.
    const auto a = MediaReader::open(withCamera)->frameAt(3.3);
    const auto b = MediaReader::open(without)->frameAt(3.3);
    ASSERT_TRUE(a && b);
    // The loop reads both pictures at the same coordinates, so their sizes have to agree first.
    ASSERT_EQ(a->size(), b->size());
    // In the camera-only span the picture is the camera's, not the framed recording.
    qint64 difference = 0;
    // Every fourth pixel in both directions is enough for an average: 160 × 90 = 14400 samples at
    // 640 × 360.
    for (int y = 0; y < a->height(); y += 4)
        for (int x = 0; x < a->width(); x += 4)
            difference += std::abs(qGray(a->pixel(x, y)) - qGray(b->pixel(x, y)));
    // The mean grey difference per sample. The division drops the fraction, so the mean has to
    // reach 11, more than lossy encoding alone should cause.
    EXPECT_GT(difference / ((a->width() / 4) * (a->height() / 4)), 10);

    StudioSettings px = pc;
    px.setCameraRemoveBackground(true);
    const QString cutout = path("studio-camera-cutout.mp4");
    ASSERT_TRUE(exportTo(px, cutout, false, {}, true));
    // value(0) gives a default entry when there is no video stream, where indexing an empty list
    // would abort the whole test run.
    EXPECT_EQ(streamsOf(probeStreams(cutout), "video").value(0).frames, 120);
}

// The camera: the hand-marked portrait's person in front of a plain wall, 16:9.
void writePersonCamera(const QString& path, const QColor& wall, int frames) {
    // The 256 × 144 crop is already 16:9, so scaling it to 640 × 360 enlarges both sides by 2.5
    // and doesn't distort the person, even with the aspect ratio ignored.
    const QImage picture = PortraitFixture::pasted(wall).copy(0, 0, 256, 144);
    MediaWriterSettings settings;
    settings.videoSize = QSize(640, 360);
    settings.fps = 10;
    auto writer = MediaWriter::create(path, settings);
    const QImage frame =
        picture.scaled(settings.videoSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The same still goes in at each frame number; 40 of them at 10 fps make a 4 s camera movie,
    // as long as the recording.
    for (int k = 0; k < frames; ++k)
        writer->appendVideo(frame, k);
    // The file has to be finished before an export can open it.
    writer->finish();
}

// Sum of the three channel differences, from 0 for equal colours to 765 for black against white.
// Alpha is ignored.
int colourDistance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

// Compares one moment of three exports: camera with its background, camera cut out, and no camera.
// The last shows what should appear where the wall was.
TEST_F(StudioExportTest, CutOutCameraShowsTheScreenBehindThePerson) {
    source();
    const QColor wall(40, 190, 70);
    writePersonCamera(path("studio-src.camera.mp4"), wall, 40);
    StudioSettings bubble = project();
    bubble.setZoomEnabled(false);
    bubble.setCameraShape(StudioCameraShape::rounded);
    bubble.setCameraSize(0.45);
    // Copied after the shape and size are set, so the two projects differ in the background switch
    // alone.
    StudioSettings cutout = bubble;
    cutout.setCameraRemoveBackground(true);

    const QString withBubble = path("bubble.mp4"), withCutout = path("cutout.mp4"),
                  without = path("no-camera.mp4");
    ASSERT_TRUE(exportTo(bubble, withBubble, false, {}, true));
    ASSERT_TRUE(exportTo(cutout, withCutout, false, {}, true));
    ASSERT_TRUE(exportTo(bubble, without, false, {}, false));
    const auto b = MediaReader::open(withBubble)->frameAt(2.0);
    const auto c = MediaReader::open(withCutout)->frameAt(2.0);
    const auto n = MediaReader::open(without)->frameAt(2.0);
    ASSERT_TRUE(b && c && n);

    // The upper corners of the camera's square show the wall beside the person's hair (inside
    // the bubble's rounded corners).
    const QRectF camera = renderer(cutout, true)->cameraState(2.0).camera;
    ASSERT_FALSE(camera.isEmpty());
    // Each point lies 12% of the width in from a side and 8% of the height down: for a camera 160
    // pixels square, about 19 across and 13 down.
    for (const QPointF& at :
         {camera.topLeft() + QPointF(0.12 * camera.width(), 0.08 * camera.height()),
          camera.topRight() + QPointF(-0.12 * camera.width(), 0.08 * camera.height())}) {
        SCOPED_TRACE(QString("%1, %2").arg(at.x()).arg(at.y()).toStdString());
        const QPoint p = at.toPoint();
        // With the switch off, the bubble shows the camera's wall.
        EXPECT_LT(colourDistance(b->pixel(p), wall.rgb()), 60);
        // With it on, the wall is gone: the screen behind shows, as without camera.
        EXPECT_GT(colourDistance(c->pixel(p), wall.rgb()), 120);
        // The limit leaves room for lossy encoding, as the two movies are compressed separately
        // and their pixels are rarely identical.
        EXPECT_LT(colourDistance(c->pixel(p), n->pixel(p)), 40);
    }
    // The person stays: the middle of the lower edge is the suit in both.
    const QPoint suit =
        (camera.bottomLeft() + QPointF(0.45 * camera.width(), -0.1 * camera.height())).toPoint();
    EXPECT_LT(colourDistance(c->pixel(suit), b->pixel(suit)), 40);
    // Needed besides the comparison above, which would also hold if both movies showed the wall at
    // this point.
    EXPECT_GT(colourDistance(c->pixel(suit), wall.rgb()), 120);
}

// HEVC in MP4 can be tagged hvc1 or hev1, and Apple's players expect hvc1, so the tag is checked
// as well as the codec.
TEST_F(StudioExportTest, HevcMoviesAreTaggedHvc1AndGifsStillComeOut) {
    StudioSettings hevc = project();
    hevc.setHevc(true);
    const QString out = path("hevc.mp4");
    ASSERT_TRUE(exportTo(hevc, out));
    const auto video = streamsOf(probeStreams(out), "video");
    ASSERT_EQ(video.size(), 1);
    EXPECT_EQ(video[0].codec, "hevc");
    EXPECT_EQ(video[0].tag, "hvc1");
    EXPECT_EQ(video[0].frames, 120);

    const QString gif = path("hevc.gif");
    // 10 frames a second and at most 320 pixels wide. With the HEVC setting still on, the 4 s must
    // come out as 40 GIF frames.
    ASSERT_TRUE(exportTo(hevc, gif, true, {10, 320}));
    const auto reader = MediaReader::open(gif);
    EXPECT_EQ(reader->frameDurations().size(), 40u);
}

TEST_F(StudioExportTest, OddCanvasSidesArePaddedByOnePixel) {
    // Each side is rounded up to an even number on its own: 1282 stays while 721 becomes 722.
    // Encoding with halved colour resolution needs even sides.
    EXPECT_EQ(StudioMovieWriter::encodedSize(QSize(1282, 721)), QSize(1282, 722));
    EXPECT_EQ(StudioMovieWriter::encodedSize(QSize(641, 361)), QSize(642, 362));
    EXPECT_EQ(StudioMovieWriter::encodedSize(QSize(640, 360)), QSize(640, 360));
    QImage small(3, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            small.setPixel(x, y, qRgb(10 * x, 10 * y, 200));
    // The added column and row repeat the last ones of the picture, so no dark line shows at the
    // edge. Every pixel of the small image has its own colour, so a copy from the wrong place is
    // noticed: (3, 1) must be (20, 10, 200), taken from (2, 1).
    const QImage padded = StudioMovieWriter::padded(small);
    ASSERT_EQ(padded.size(), QSize(4, 4));
    EXPECT_EQ(padded.pixel(3, 1), small.pixel(2, 1));
    EXPECT_EQ(padded.pixel(1, 3), small.pixel(1, 2));
    EXPECT_EQ(padded.pixel(3, 3), small.pixel(2, 2));

    const StudioSettings odd = project(361);
    const QSize canvas = renderer(odd)->canvas();
    // Makes sure that 361 really gives an odd side; otherwise the export below would pass without
    // any padding.
    ASSERT_TRUE(canvas.width() % 2 == 1 || canvas.height() % 2 == 1) << canvas.width();
    const QString out = path("odd.mp4");
    ASSERT_TRUE(exportTo(odd, out));
    const auto video = streamsOf(probeStreams(out), "video");
    ASSERT_EQ(video.size(), 1);
    EXPECT_EQ(QSize(video[0].width, video[0].height), StudioMovieWriter::encodedSize(canvas));
    EXPECT_EQ(video[0].frames, 120);
}

// Missing values fall back to 15 fps and a width of 800. Rates below 5 are raised to 5, so 2 and
// -3 both give 5, and a negative width becomes 0, which sets no limit.
TEST_F(StudioExportTest, GifSettingsAreReadWithTheirFloorAndFallbacks) {
    // Kept in memory, so the test neither reads nor changes the user's stored settings.
    const std::unique_ptr<Defaults> owned = Defaults::inMemory();
    Defaults& defaults = *owned;
    const struct {
        std::optional<qint64> fps, width;
        int expectedFps, expectedWidth;
    } cases[] = {
        {std::nullopt, std::nullopt, 15, 800}, {2, 0, 5, 0}, {24, 640, 24, 640}, {-3, -1, 5, 0}};
    for (const auto& c : cases) {
        // The same store serves all the cases, so a missing value has to be removed explicitly or
        // the one from an earlier case would remain.
        if (c.fps)
            defaults.setInteger("gifFPS", *c.fps);
        else
            defaults.remove("gifFPS");
        if (c.width)
            defaults.setInteger("gifMaxWidth", *c.width);
        else
            defaults.remove("gifMaxWidth");
        const auto options = StudioExport::gifOptions(defaults);
        EXPECT_EQ(options.fps, c.expectedFps) << c.expectedFps;
        EXPECT_EQ(options.maxWidth, c.expectedWidth) << c.expectedWidth;
    }
}

TEST_F(StudioExportTest, GifKeepsTheCanvasWidthAndLeavesNoTemporaryMovie) {
    // A GIF export goes through a temporary movie in the runtime folder, not beside the
    // destination, so entries() would not see it.
    const QDir runtime(AppPaths::runtimeFolder());
    const auto temporaries = [&] {
        return runtime.entryList({"studio-export-*"}, QDir::Files | QDir::Hidden);
    };
    const QString gif = path("out.gif");
    // A width of 0 keeps the canvas width of 640, and 5 fps over 4 s makes 20 frames.
    ASSERT_TRUE(exportTo(project(), gif, true, {5, 0}));
    const auto reader = MediaReader::open(gif);
    EXPECT_EQ(reader->frameDurations().size(), 20u);
    const auto first = reader->frameAtIndex(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), 640);
    EXPECT_TRUE(temporaries().isEmpty());

    // The GIF step fails (its folder does not exist): the movie made for it goes too.
    EXPECT_THROW(exportTo(project(), path("missing/out.gif"), true, {5, 0}), RecorderError);
    EXPECT_TRUE(temporaries().isEmpty());
}

TEST_F(StudioExportTest, DestinationsThatBelongToTheRecordingAreRefused) {
    const QString s = source();
    // Writes the cursor file beside the recording, so that there is a real one to hash and
    // protect.
    track_->save(s);
    const QString cursor = CursorTrack::fileFor(s);
    ASSERT_TRUE(QFileInfo::exists(cursor));
    const QByteArray sourceHash = sha256(s), cursorHash = sha256(cursor);
    // The project, camera and cleaned-sound files don't exist here, so they are refused by name
    // alone. The last entry spells the recording's own path differently and must still be
    // recognised.
    const QStringList refused{s,
                              cursor,
                              path("studio-src.studio.json"),
                              path("studio-src.camera.mp4"),
                              path("studio-src.clean-0.m4a"),
                              path("studio-src.clean-12.m4a"),
                              dir.path() + "/./studio-src.mp4"};
    for (const QString& to : refused) {
        // Caught by hand rather than with EXPECT_THROW, because the message has to be checked too:
        // another RecorderError would not prove that the destination was the reason.
        try {
            exportTo(project(), to);
            ADD_FAILURE() << "not refused: " << to.toStdString();
        } catch (const RecorderError& e) {
            EXPECT_TRUE(e.message().contains("belongs to the recording")) << to.toStdString();
        }
    }
    // The refusal has to come before anything is opened for writing, so both files keep their
    // contents.
    EXPECT_EQ(sha256(s), sourceHash);
    EXPECT_EQ(sha256(cursor), cursorHash);
    // Sharing the recording's base name is not enough for a refusal: clean- must be followed by a
    // number, and x is none.
    EXPECT_NO_THROW(StudioExport::checkDestination(s, path("studio-src.clean-x.m4a")));
    EXPECT_NO_THROW(StudioExport::checkDestination(s, path("studio-src.export.mp4")));
}

TEST_F(StudioExportTest, AFailedOrStoppedExportLeavesTheOldFileAsItWas) {
    const QString s = source();
    const QString out = path("keep.mp4");
    {
        // The inner scope closes the file, so its text is on disk before it is hashed.
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an earlier export");
    }
    const QByteArray before = sha256(out);
    const auto files = [&] { return entries(); };
    const QStringList start = files();

    // Stopped after a few frames: nothing written, nothing replaced.
    int asked = 0;
    // The check answers true from its eleventh call on. Stopping is not an error: the export
    // returns false instead of throwing.
    EXPECT_FALSE(exportTo(project(), out, false, {}, false, [&] { return ++asked > 10; }));
    EXPECT_EQ(sha256(out), before);
    EXPECT_EQ(files(), start);

    // The recording goes away while its frames are drawn: the encoder's file is dropped.
    MediaProbeCache probes;
    const auto r = renderer(project());
    auto result = std::make_shared<const StudioComposer::Result>(
        StudioComposer::build(s, r->settings(), 4, {}, std::nullopt, probes));
    // The composition is built while the recording still exists, and the writer is then used
    // directly. Going through exportTo() after the rename would call source(), which would write
    // the recording again and hide the failure.
    const StudioMovieWriter writer(StudioExport::composition(result, r), {});
    const QString moved = path("elsewhere.mp4");
    ASSERT_TRUE(QFile::rename(s, moved));
    EXPECT_THROW(writer.write(out), StudioFrameError);
    EXPECT_EQ(sha256(out), before);
    // The rename may be the only change in the folder. The list is sorted again because entries()
    // sorts by name, which puts elsewhere.mp4 before keep.mp4.
    QStringList expected = start;
    expected.removeAll("studio-src.mp4");
    expected.append("elsewhere.mp4");
    expected.sort();
    EXPECT_EQ(files(), expected);
}

// Every second cut: the preview's timeline and the export's are the whole recording at
// normal speed, and the exported movie is as long as the recording.
TEST_F(StudioExportTest, CutsThatLeaveNothingPlayAndExportTheWholeRecording) {
    StudioSettings all = project();
    all.setTrimStart(1);
    // The cut covers 0 to 4 s, leaving nothing for the trim or the speed-up to act on. Both are
    // dropped along with it, so the length is 4 s and not 3 s or 2 s.
    all.setClipEdits({{QUuid::createUuid(), ClipEdit::Kind::cut, 0, 4, 1},
                      {QUuid::createUuid(), ClipEdit::Kind::speed, 1, 3, 2}});

    const EditTimeline preview(all, 4); // as the editor model builds it
    ASSERT_EQ(preview.pieces().size(), 1);
    // One piece from 0 to 4 s of the recording, at rate 1.
    EXPECT_EQ(preview.pieces()[0], (EditTimeline::Piece{0, 4, 1, 0}));
    MediaProbeCache probes;
    const StudioComposer::Result built =
        StudioComposer::build(source(), all, 4, {}, std::nullopt, probes);
    // The export's composer must reach the same timeline as the editor, or the preview would show
    // something other than the exported movie.
    EXPECT_EQ(built.timeline, preview);
    EXPECT_EQ(twoDecimals(built.seconds()), "4.00");

    const QString out = path("everything-cut.mp4");
    ASSERT_TRUE(exportTo(all, out));
    const auto info = VideoInfo::load(out);
    ASSERT_TRUE(info);
    EXPECT_EQ(twoDecimals(info->duration), "4.00");
}

} // namespace

// Decoding, drawing and encoding run side by side, several frames apart, and drawn frames
// reuse the pictures of frames already encoded: one render thread or several, the movie's
// frames come out the same and in order, through zoom and rest.
TEST_F(StudioExportTest, OneRenderThreadOrSeveralGiveTheSameFrames) {
    // Exports the same project with the given number of render threads and returns one hash per
    // decoded frame, in order. Hashing frames rather than the file leaves out container details.
    const auto frameHashes = [&](int threads) {
        const QString out = path(QStringLiteral("threads-%1.mp4").arg(threads));
        StudioMovieWriter::Encoding encoding;
        encoding.renderThreads = threads;
        EXPECT_TRUE(StudioExport::exportMovieBlocking(source(), renderer(project()), false, out, {},
                                                      {}, encoding));
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     {"-v", "error", "-nostdin", "-i", out, "-map", "0:v", "-f", "framemd5", "-"});
        // Waits up to two minutes. If ffmpeg can't be started there is no output, and the list
        // stays empty.
        ffmpeg.waitForFinished(120000);
        QStringList hashes;
        // Lines starting with # are headers; each remaining line describes one frame, with its
        // hash after the last comma.
        for (const QByteArray& line : ffmpeg.readAllStandardOutput().split('\n'))
            if (!line.isEmpty() && !line.startsWith('#'))
                hashes << QString::fromLatin1(line.split(',').last().trimmed());
        return hashes;
    };
    const QStringList one = frameHashes(1);
    // Checked before the comparison, since two empty lists would be equal as well.
    EXPECT_EQ(one.size(), 120);
    // Comparing whole lists catches swapped, repeated and missing frames, as well as pictures that
    // were reused too early.
    EXPECT_EQ(frameHashes(4), one);
}
