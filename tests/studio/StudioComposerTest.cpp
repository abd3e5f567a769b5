// The composition's layout from probed facts: no file is opened.
#include "studio/render/StudioComposer.h"

#include "export/RecorderError.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaProbeCache.h"
#include "studio/model/StudioSettings.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using CompositionTime::ticks;

// Facts by path; a path that is not there is a missing file, one in `broken` is unreadable.
class FakeProbes : public MediaProbeSource {
public:
    // Answers `probe` for the paths it holds. A path absent from here and from `broken` gets an
    // empty optional, so a test makes a file missing just by not inserting it.
    QHash<QString, MediaProbe> files;
    QStringList broken;
    // Paths passed to `probe`, in call order, including those that were missing or unreadable. The
    // clean voice test uses it to show that a file was looked for.
    QStringList asked;

    std::optional<MediaProbe> probe(const QString& path) override {
        asked.append(path);
        // `broken` is looked at before `files`, so a path in both throws. The last composer test
        // needs this order: it breaks a recording whose facts are present.
        if (broken.contains(path))
            throw MediaError(QStringLiteral("Could not open %1: Invalid data").arg(path));
        const auto it = files.constFind(path);
        return it == files.constEnd() ? std::nullopt : std::optional<MediaProbe>(*it);
    }
};

// One stream whose segments map source time to the same movie time. A start above 0 puts an empty
// segment first: stream(0, 2, 7) gives an empty stretch for 0–2 s and then the media from 2 s on.
MediaStreamProbe stream(int index, double start, double end) {
    MediaStreamProbe s;
    s.index = index;
    s.range = {start, end};
    if (start > 0)
        s.segments.push_back({true, {}, {0, start}});
    s.segments.push_back({false, s.range, s.range});
    return s;
}

// A recording of `seconds` with a picture from 0 and `audioTracks` sound tracks.
MediaProbe movie(double seconds, int audioTracks = 1) {
    // Times in the probes are seconds, while the composition counts ticks of 1/600 s, so 1 s is
    // 600 ticks and one frame at 30 fps is 20.
    MediaProbe p;
    p.duration = seconds;
    p.hasVideo = true;
    p.naturalSize = {1280, 720};
    p.frameRate = 30;
    p.video = stream(0, 0, seconds);
    // The picture is stream 0, so sound streams are numbered from 1. With `audioTracks` 0 the list
    // stays empty and `hasAudio` is false, a movie that is silent by structure and not by volume.
    for (int i = 0; i < audioTracks; ++i)
        p.audio.push_back(stream(1 + i, 0, seconds));
    p.hasAudio = audioTracks > 0;
    return p;
}

// A file with one sound stream and no picture. It serves as click, music and clean voice, and also
// as a recording or camera movie that has nothing to show.
MediaProbe sound(double seconds) {
    MediaProbe p;
    p.duration = seconds;
    p.hasAudio = true;
    p.audio.push_back(stream(0, 0, seconds));
    return p;
}

const QString kSource = QStringLiteral("/rec/take.mp4");
const QString kClick = QStringLiteral("/sounds/click-v1.caf");
const QString kMusic = QStringLiteral("/music/song.m4a");
const QString kCamera = QStringLiteral("/rec/take.camera.mp4");

struct Fixture {
    FakeProbes probes;
    StudioSettings settings;

    // Only the recording and the click sound exist at first. Music, camera and clean voice files
    // are missing until a test inserts them. The click's 0.07 s is 42 ticks, the length the lane
    // test expects.
    Fixture(double seconds = 10, int audioTracks = 1) {
        probes.files.insert(kSource, movie(seconds, audioTracks));
        probes.files.insert(kClick, sound(0.07));
    }

    // `sourceDuration` is what the caller claims, separate from the duration in the probe, so a
    // test can make the two disagree.
    StudioComposer::Result build(double sourceDuration,
                                 const QList<CursorTrack::Click>& clicks = {},
                                 const std::optional<QString>& camera = {}) {
        // The last argument only names the click file. Its facts still come from `probes`, which
        // is why removing or breaking kClick there reaches the composer.
        return StudioComposer::build(kSource, settings, sourceDuration, clicks, camera, probes,
                                     [] { return std::optional<QString>(kClick); });
    }
};

// Audio tracks of the result other than the recorded sound's.
std::vector<const CompositionTrack*> tracksPlaying(const StudioComposer::Result& r,
                                                   const QString& file) {
    // Any track with a segment from `file` counts, the picture track too: for kSource, index 0 is
    // the picture and index 1 the first recorded sound. The pointers lead into `r`, which must
    // outlive them.
    std::vector<const CompositionTrack*> found;
    for (const CompositionTrack& t : r.composition.tracks())
        for (const CompositionSegment& s : t.segments())
            if (s.file == file) {
                found.push_back(&t);
                // One match is enough. Without the break, looped music would list its single track
                // once per loop.
                break;
            }
    return found;
}

// Copies of the segments that play something; the empty ones, which only hold a gap open, are
// dropped. Targets keep their place, so gaps can still be read from the start times.
std::vector<CompositionSegment> media(const CompositionTrack& track) {
    std::vector<CompositionSegment> out;
    for (const CompositionSegment& s : track.segments())
        if (!s.empty)
            out.push_back(s);
    return out;
}

// Keeps the order given, so an unsorted list reaches the composer unsorted. The position is the
// same for each click, since these tests look at the time alone.
QList<CursorTrack::Click> clicksAt(std::initializer_list<double> times) {
    QList<CursorTrack::Click> clicks;
    for (double t : times)
        clicks.append({t, 0.5, 0.5});
    return clicks;
}

} // namespace

// A click takes 42 ticks and its lane stays closed for 6 more (10 ms). Clicks at 0, 12 and 24
// ticks fill three lanes; the one at 36 finds none free before 48 and is dropped. A click at 54
// ticks can use the first lane again. One at 9.95 s would end at 6012 ticks, past the movie's
// 6000, and gets no lane.
TEST(StudioComposer, ClicksShareThreeLanesAndUnusedLanesGo) {
    const struct {
        const char* what;
        QList<CursorTrack::Click> clicks;
        // The outer size is the number of lanes that must exist, so a lane without clicks may not
        // leave an empty track behind.
        std::vector<std::vector<int64_t>> lanes; // click starts per lane, ticks
    } cases[] = {
        {"four clicks 20 ms apart", clicksAt({0.00, 0.02, 0.04, 0.06}), {{0}, {12}, {24}}},
        {"one click", clicksAt({1.0}), {{600}}},
        {"a lane is free again after its click and 10 ms", clicksAt({0.0, 0.09}), {{0, 54}}},
        {"unsorted clicks are laid in time order", clicksAt({2.0, 1.0}), {{600, 1200}}},
        {"a click whose sound ends after the movie", clicksAt({9.95}), {}},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.settings.setClickSound(true);
        const auto r = f.build(10, c.clicks);
        const auto lanes = tracksPlaying(r, kClick);
        // The counts are asserted, not just expected, because the loops below index both lists
        // with the same `i`.
        ASSERT_EQ(lanes.size(), c.lanes.size()) << c.what;
        for (size_t i = 0; i < lanes.size(); ++i) {
            std::vector<int64_t> starts;
            for (const CompositionSegment& s : media(*lanes[i])) {
                starts.push_back(s.target.start);
                EXPECT_EQ(s.target.duration, 42) << c.what; // the whole 70 ms click
            }
            EXPECT_EQ(starts, c.lanes[i]) << c.what << " lane " << i;
        }
        // The recorded sound first at the project volume, then one input per lane at 0.55.
        ASSERT_TRUE(r.audioMix) << c.what;
        ASSERT_EQ(r.audioMix->inputs.size(), 1 + c.lanes.size()) << c.what;
        for (size_t i = 0; i < lanes.size(); ++i) {
            // The mix refers to tracks by id, so a volume set for the wrong lane shows up here
            // even when the number of inputs is right.
            EXPECT_EQ(r.audioMix->inputs[1 + i].track, lanes[i]->id()) << c.what;
            EXPECT_FLOAT_EQ(r.audioMix->inputs[1 + i].volume, 0.55f) << c.what;
        }
    }
}

TEST(StudioComposer, ClickTimesFollowTheEditsAndCutClicksAreSilent) {
    Fixture f;
    f.settings.setClickSound(true);
    // The cut takes out source 2–4 s. The click at 3 s lies inside it and goes; the one at 5 s
    // moves forward by the 2 s removed.
    f.settings.setClipEdits({ClipEdit{QUuid::createUuid(), ClipEdit::Kind::cut, 2, 4, 1}});
    const auto r = f.build(10, clicksAt({3.0, 5.0}));
    const auto lanes = tracksPlaying(r, kClick);
    ASSERT_EQ(lanes.size(), 1u);
    const auto clicks = media(*lanes[0]);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].target.start, ticks(3.0)); // source 5 s plays at 3 s
}

TEST(StudioComposer, AClickFileThatCannotBeReadLeavesOutTheClicks) {
    // The two ways to fail take different paths: a missing file gives an empty optional, a broken
    // one throws MediaError. Neither may stop the build, unlike the same failure of the recording
    // itself.
    for (bool missing : {false, true}) {
        Fixture f;
        f.settings.setClickSound(true);
        if (missing)
            f.probes.files.remove(kClick);
        else
            f.probes.broken.append(kClick);
        const auto r = f.build(10, clicksAt({1.0}));
        EXPECT_TRUE(tracksPlaying(r, kClick).empty()) << missing;
        EXPECT_EQ(r.duration, ticks(10)) << missing;
    }
}

// The expected fades fit 1 s in and 2 s out, each limited to a quarter of the output: 2 s of
// output gives 0.5 s for both, and at 8 s the quarter is just 2 s, so nothing is shortened. The
// last loop is cut to what remains, as 25 s over 10 s of music leaves 5 s.
TEST(StudioComposer, MusicLoopsUnderTheMovieAndFades) {
    const struct {
        const char* what;
        double output;
        double music;
        std::vector<double> loops; // seconds of each loop, in order
        double fadeIn, fadeOut;
    } cases[] = {
        {"10 s of music under 25 s", 25, 10, {10, 10, 5}, 1, 2},
        {"2 s output", 2, 10, {2}, 0.5, 0.5},
        {"8 s output", 8, 3, {3, 3, 2}, 1, 2},
        {"music of exactly 0.5 s is not used", 6, 0.5, {}, 0, 0},
    };
    for (const auto& c : cases) {
        // The recording is as long as the wanted output and has no edits, so output time equals
        // source time.
        Fixture f(c.output);
        f.probes.files.insert(kMusic, sound(c.music));
        f.settings.setMusicPath(kMusic);
        f.settings.setMusicVolume(0.4);
        const auto r = f.build(c.output);
        const auto tracks = tracksPlaying(r, kMusic);
        if (c.loops.empty()) {
            EXPECT_TRUE(tracks.empty()) << c.what;
            // The mix is still there for the recorded sound; only the music's input is absent.
            EXPECT_EQ(r.audioMix->inputs.size(), 1u) << c.what;
            continue;
        }
        ASSERT_EQ(tracks.size(), 1u) << c.what;
        const auto loops = media(*tracks[0]);
        ASSERT_EQ(loops.size(), c.loops.size()) << c.what;
        // Sum of the loops so far. Each loop must start exactly where the one before ended, with
        // no gap and no overlap.
        int64_t at = 0;
        for (size_t i = 0; i < loops.size(); ++i) {
            EXPECT_EQ(loops[i].source.start, 0) << c.what; // each loop from the music's start
            EXPECT_EQ(loops[i].target, (TickRange{at, ticks(c.loops[i])})) << c.what << i;
            at += ticks(c.loops[i]);
        }
        // Click sounds are off here, so the music's input comes right after the recorded sound's
        // and is the last.
        const auto& input = r.audioMix->inputs.back();
        EXPECT_EQ(input.track, tracks[0]->id()) << c.what;
        const int64_t total = ticks(c.output);
        ASSERT_EQ(input.ramps.size(), 2u) << c.what;
        EXPECT_EQ(input.ramps[0], (CompositionAudioMix::Ramp{{0, ticks(c.fadeIn)}, 0, 0.4f}))
            << c.what;
        // A ramp is a tick range with the level at its start and at its end. This one must end on
        // the movie's last tick: for 2 s of output it covers ticks 900 to 1200.
        EXPECT_EQ(input.ramps[1], (CompositionAudioMix::Ramp{
                                      {total - ticks(c.fadeOut), ticks(c.fadeOut)}, 0.4f, 0}))
            << c.what;
        // Halfway through the fade-in the level is half of 0.4. The middle of the movie lies
        // between the ramps even in the shortest case, at tick 600 between 300 and 900, so the
        // full level holds there.
        EXPECT_NEAR(input.level(ticks(c.fadeIn) / 2), 0.2, 1e-6) << c.what;
        EXPECT_NEAR(input.level(total / 2), 0.4, 1e-6) << c.what;
        EXPECT_NEAR(input.level(total), 0, 1e-6) << c.what;
    }
}

TEST(StudioComposer, MusicThatIsMissingUnreadableOrSilentIsLeftOut) {
    // Kind 0 leaves the music file missing, kind 1 makes its probe throw, and kind 2 gives a movie
    // that can be read but has no sound stream.
    for (int kind = 0; kind < 3; ++kind) {
        Fixture f;
        f.settings.setMusicPath(kMusic);
        if (kind == 1)
            f.probes.broken.append(kMusic);
        if (kind == 2)
            f.probes.files.insert(kMusic, movie(5, 0));
        const auto r = f.build(10);
        EXPECT_TRUE(tracksPlaying(r, kMusic).empty()) << kind;
    }
}

TEST(StudioComposer, SpeedPiecesAreScaledAndPiecesPastTheEndSkipped) {
    {
        Fixture f(6);
        // The edit splits the 6 s into 0–1, 1–4 and 4–6 s. At double speed the middle takes 1.5 s,
        // so the last piece starts at 2.5 s and the output ends at 4.5 s.
        f.settings.setClipEdits({ClipEdit{QUuid::createUuid(), ClipEdit::Kind::speed, 1, 4, 2}});
        const auto r = f.build(6);
        const auto screen = media(*r.composition.track(r.screenTrackID));
        ASSERT_EQ(screen.size(), 3u);
        // The 3 s piece at 2× takes 1.5 s; a piece at rate 1 is never scaled.
        EXPECT_EQ(screen[1].source, (TickRange{ticks(1), ticks(3)}));
        // TickRange holds a start and a duration, not an end: this target runs from 1 s to 2.5 s.
        EXPECT_EQ(screen[1].target, (TickRange{ticks(1), ticks(1.5)}));
        EXPECT_EQ(screen[2].target, (TickRange{ticks(2.5), ticks(2)}));
        EXPECT_EQ(screen[2].source.duration, screen[2].target.duration);
        EXPECT_EQ(r.duration, ticks(4.5));
        // The sound is scaled with the picture.
        const auto sound = media(*tracksPlaying(r, kSource)[1]);
        ASSERT_EQ(sound.size(), 3u);
        EXPECT_EQ(sound[1].target, screen[1].target);
    }
    {
        // The caller thinks the recording lasts 6 s; it holds 3 s.
        Fixture f(3);
        // The cut leaves the pieces 0–3.5 s and 4–6 s. The first is shortened to the 3 s that
        // exist, and the second starts past the end of the file and is skipped.
        f.settings.setClipEdits({ClipEdit{QUuid::createUuid(), ClipEdit::Kind::cut, 3.5, 4, 1}});
        const auto r = f.build(6);
        // The timeline goes by the caller's 6 s less the 0.5 s cut, while the composition's own
        // duration follows the media found. The two differ here on purpose.
        EXPECT_EQ(r.timeline.outputDuration(), 5.5);
        const auto screen = media(*r.composition.track(r.screenTrackID));
        ASSERT_EQ(screen.size(), 1u);
        EXPECT_EQ(screen[0].source, (TickRange{0, ticks(3)}));
        EXPECT_EQ(r.duration, ticks(3));
    }
}

TEST(StudioComposer, ShortSoundLeavesSilenceAtTheMatchingOffset) {
    Fixture f(10);
    MediaProbe p = movie(10);
    // The sound stops at 3.5 s while the picture runs the full 10 s. The insert below replaces the
    // facts the fixture put in for the same path.
    p.audio[0] = stream(1, 0, 3.5);
    f.probes.files.insert(kSource, p);
    // With source 1–3 s cut, the second piece starts at source 3 s and output 1 s. Its sound must
    // keep that offset, and the rest of the piece stays silent instead of being stretched.
    f.settings.setClipEdits({ClipEdit{QUuid::createUuid(), ClipEdit::Kind::cut, 1, 3, 1}});
    const auto r = f.build(10);
    const auto sound = media(*tracksPlaying(r, kSource)[1]);
    ASSERT_EQ(sound.size(), 2u);
    EXPECT_EQ(sound[0].target, (TickRange{0, ticks(1)}));
    // Of the piece 3–10 s only 3–3.5 s has sound.
    EXPECT_EQ(sound[1].source, (TickRange{ticks(3), ticks(0.5)}));
    EXPECT_EQ(sound[1].target, (TickRange{ticks(1), ticks(0.5)}));
}

TEST(StudioComposer, CameraFramesAreHeldBeforeAndAfterItsPicture) {
    Fixture f(10);
    MediaProbe cam = movie(10, 0);
    cam.video = stream(0, 2, 7); // starts 2 s late, stops 3 s early
    f.probes.files.insert(kCamera, cam);
    const auto r = f.build(10, {}, kCamera);
    ASSERT_TRUE(r.cameraTrackID);
    // Read without `media`, so an empty segment would be counted too: the camera track has to be
    // covered by pictures from 0 to 10 s.
    const auto& segments = r.composition.track(*r.cameraTrackID)->segments();
    ASSERT_EQ(segments.size(), 3u);
    const int64_t frame = 20; // 1/30 s
    // One frame of source, 20 ticks, is stretched over the 2 s before the camera's picture starts.
    EXPECT_EQ(segments[0].source, (TickRange{ticks(2), frame}));
    EXPECT_EQ(segments[0].target, (TickRange{0, ticks(2)}));
    EXPECT_EQ(segments[1].source, (TickRange{ticks(2), ticks(5)}));
    EXPECT_EQ(segments[1].target, (TickRange{ticks(2), ticks(5)}));
    // The last frame begins one frame before the picture's end, at tick 4180 of 4200, and is held
    // for the remaining 3 s.
    EXPECT_EQ(segments[2].source, (TickRange{ticks(7) - frame, frame}));
    EXPECT_EQ(segments[2].target, (TickRange{ticks(7), ticks(3)}));
    for (const auto& s : segments)
        EXPECT_EQ(s.file, kCamera);
}

TEST(StudioComposer, CameraThatIsMissingUnreadableOrWithoutPictureIsLeftOut) {
    for (int kind = 0; kind < 3; ++kind) {
        Fixture f;
        if (kind == 1)
            f.probes.broken.append(kCamera);
        if (kind == 2)
            f.probes.files.insert(kCamera, sound(10));
        const auto r = f.build(10, {}, kCamera);
        EXPECT_FALSE(r.cameraTrackID) << kind;
        // The screen's picture and the recorded sound remain, so a failed camera leaves no empty
        // track.
        EXPECT_EQ(r.composition.tracks().size(), 2u) << kind;
    }
}

TEST(StudioComposer, CleanVoiceStandsInPerTrackWhereItsFileIsThere) {
    Fixture f(10, 2);
    const QString clean1 = QStringLiteral("/rec/take.clean-1.m4a");
    // Only the second track's clean file exists, so one result shows both the replacement and the
    // fallback.
    f.probes.files.insert(clean1, sound(10));
    f.settings.setCleanVoice(true);
    const auto r = f.build(10);
    std::vector<const CompositionTrack*> audio;
    for (const CompositionTrack& t : r.composition.tracks())
        if (t.kind() == CompositionTrack::Kind::audio)
            audio.push_back(&t);
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(media(*audio[0])[0].file, kSource);
    // The recorded sound keeps its stream number in the movie, where 0 is the picture. The clean
    // file has just its sound, so its stream is 0.
    EXPECT_EQ(media(*audio[0])[0].stream, 1);
    EXPECT_EQ(media(*audio[1])[0].file, clean1);
    EXPECT_EQ(media(*audio[1])[0].stream, 0);
    EXPECT_TRUE(f.probes.asked.contains(QStringLiteral("/rec/take.clean-0.m4a")));

    // Cut short, or switched off: the recorded sound plays.
    f.probes.files.insert(clean1, sound(6));
    EXPECT_TRUE(tracksPlaying(f.build(10), clean1).empty());
    f.probes.files.insert(clean1, sound(10));
    f.settings.setCleanVoice(false);
    EXPECT_TRUE(tracksPlaying(f.build(10), clean1).empty());
}

TEST(StudioComposer, ResultWithoutSoundHasNoMix) {
    Fixture f(5, 0);
    const auto r = f.build(5);
    EXPECT_FALSE(r.audioMix);
    EXPECT_EQ(r.composition.tracks().size(), 1u);
    EXPECT_EQ(r.duration, ticks(5));
}

TEST(StudioComposer, RotatedRecordingsKeepTheirTurnAndShowUpright) {
    Fixture f;
    MediaProbe p = movie(10);
    // The picture is stored as 1280 × 720 and turned when shown. The track carries the 90 degrees,
    // and `sourceSize` is already swapped for whoever lays out the canvas.
    p.rotation = 90;
    f.probes.files.insert(kSource, p);
    const auto r = f.build(10);
    EXPECT_EQ(r.composition.track(r.screenTrackID)->rotation(), 90);
    EXPECT_EQ(r.sourceSize, QSize(720, 1280));
}

TEST(StudioComposer, RecordingWithoutPictureOrUnreadableFails) {
    Fixture f;
    // Three failures in turn: a readable file without picture gives RecorderError with a message
    // for the user, a missing one MediaError from the composer, and an unreadable one the probe's
    // own MediaError.
    f.probes.files.insert(kSource, sound(10));
    try {
        f.build(10);
        FAIL() << "no error";
    } catch (const RecorderError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("This video has no picture to edit."));
    }
    f.probes.files.remove(kSource);
    EXPECT_THROW(f.build(10), MediaError);
    f.probes.broken.append(kSource);
    // The facts are put back so that the last throw comes from `broken` and not from the file
    // still being missing.
    f.probes.files.insert(kSource, movie(10));
    EXPECT_THROW(f.build(10), MediaError);
}

TEST(MediaProbeCache, ProbesAFileOnceUntilItChanges) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.mp4"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1234");
    file.close();
    int loads = 0;
    MediaProbeCache cache([&](const QString&) {
        ++loads;
        // The duration equals the number of loads so far, so each result tells which load it came
        // from: 1 is the cached first probe, 2 a fresh one.
        return movie(loads);
    });
    EXPECT_EQ(cache.probe(path)->duration, 1);
    EXPECT_EQ(cache.probe(path)->duration, 1);
    EXPECT_EQ(loads, 1);
    // The append changes the file's size from 4 to 5 bytes, so the change can be seen even if both
    // writes carry the same time stamp.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("5");
    file.close();
    EXPECT_EQ(cache.probe(path)->duration, 2);
    // Only regular files are media.
    EXPECT_FALSE(cache.probe(dir.path()));
    EXPECT_FALSE(cache.probe(dir.filePath(QStringLiteral("none.mp4"))));
    // Still 2: the folder and the missing path were turned away without calling the loader.
    EXPECT_EQ(loads, 2);
}
