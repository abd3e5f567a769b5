// The Studio self-check's edited project: an old partial project file, the edit timeline of
// a trim, a cut and a speed-up, effects, captions, music and idle-cursor hiding in the drawn
// frames, and the tracks and subtitles of the edited movie.
#include "selftest/StudioCheckRun.h"

#include "platform/media/MediaTracks.h"
#include "selftest/CommandLineMode.h"
#include "studio/model/Captions.h"
#include "studio/model/CursorVisibility.h"
#include "studio/model/EditTimeline.h"
#include "studio/model/StudioSpans.h"
#include "studio/render/StudioComposer.h"
#include "studio/render/StudioRenderer.h"

#include <cmath>

namespace {

constexpr double kSourceSeconds = 4;
// The edited movie's length that the trim, the cut and the speed-up leave, and how far the
// export may stray from it (a frame and a half).
constexpr double kEditedSeconds = 2.8;
constexpr double kEditedTolerance = 0.05;

// The project text of an early version, which knew only these three keys.
const char kLegacyProject[] = R"({"format":"square","resolution":720,"motionBlur":0.2})";

QString typeText(CompositionTrack::Kind kind) {
    return MediaTracks::typeText(kind == CompositionTrack::Kind::video
                                     ? MediaTracks::Track::Kind::video
                                     : MediaTracks::Track::Kind::audio);
}

CaptionCue cue(double start, double end, const QString& text) {
    CaptionCue caption;
    caption.start = start;
    caption.end = end;
    caption.text = text;
    return caption;
}

// A pointer that moves until 1.0 s, rests at x = 0.3 until 3.5 s, then jumps on and moves.
CursorTrack idleTrack() {
    CursorTrack track;
    track.region = QRectF(0, 0, 960, 540);
    for (int i = 0; i <= 240; ++i) {
        const double t = i / 60.0;
        const double x = t >= 1.0 && t <= 3.5 ? 0.3 : 0.2 + 0.1 * t;
        track.samples.append({t, x, 0.5});
    }
    track.cursorHidden = true;
    return track;
}

} // namespace

void StudioCheckRun::legacyProject() {
    const StudioSettings legacy = StudioSettings::fromJson(QByteArray(kLegacyProject));
    CommandLineMode::printLine(
        QStringLiteral("legacy project: format=%1 resolution=%2 blur=%3 cuts=%4 volume=%5")
            .arg(toString(legacy.format()))
            .arg(legacy.resolution())
            .arg(CommandLineMode::number(legacy.motionBlur()))
            .arg(legacy.clipEdits().size())
            .arg(CommandLineMode::number(legacy.volume())));
}

// The trim, cut and speed-up of the edited project, mapped both ways.
void StudioCheckRun::editTimeline() {
    edited_ = project_;
    edited_.setTrimStart(0.2);
    edited_.setClipEdits({StudioSpans::clip(1.8, 2.3, ClipEdit::Kind::cut, 2.0),
                          StudioSpans::clip(2.6, 3.6, ClipEdit::Kind::speed, 2.0)});
    const EditTimeline timeline(edited_, kSourceSeconds);
    const std::optional<double> cut = timeline.output(2.0);
    const std::optional<double> sped = timeline.output(3.0);
    CommandLineMode::printLine(QString::asprintf(
        "timeline: %.2fs in %d pieces; out 1.70 -> src %.2f; out 2.05 -> "
        "src %.2f; src 2.0 cut=%s; src 3.0 -> out %.2f",
        timeline.outputDuration(), int(timeline.pieces().size()), timeline.source(1.7),
        timeline.source(2.05), cut ? "no" : "yes", sped.value_or(-1.0)));
}

// Effects, captions, music, click sounds and idle hiding added; frames at source times.
void StudioCheckRun::editedFrames() {
    edited_.setEffects({
        StudioSpans::effect(0.3, 1.5, EffectSpan::Kind::blur, QRectF(0.05, 0.08, 0.35, 0.3)),
        StudioSpans::effect(2.4, 3.9, EffectSpan::Kind::highlight, QRectF(0.5, 0.35, 0.35, 0.35)),
        StudioSpans::effect(3.0, 3.5, EffectSpan::Kind::hideCursor, QRectF(0.3, 0.35, 0.4, 0.3)),
    });
    edited_.setCaptions({
        cue(0.3, 1.6, QStringLiteral("Captions are drawn on the finished frame")),
        cue(2.4, 3.6, QStringLiteral("This one comes after the cut, during the speed-up")),
    });
    edited_.setCaptionStyle(CaptionStyle::box);
    edited_.setHideIdleCursor(true);
    edited_.setClickSound(true);
    // The source doubles as background music.
    edited_.setMusicPath(source_);
    edited_.setMusicVolume(0.3);
    edited_.setZoomEnabled(false);
    editedRenderer_ = rendererFor(edited_);
    for (const double t : {1.0, 3.2})
        writeFrame(*editedRenderer_, t, QString::asprintf("edited-%.2f.png", t));
    CommandLineMode::printLine(
        QString::asprintf("cursor alpha: t=1.0 %.2f, t=2.2 (resting) %.2f, t=3.2 (hidden) %.2f",
                          editedRenderer_->cursorAlpha(1.0), editedRenderer_->cursorAlpha(2.2),
                          editedRenderer_->cursorAlpha(3.2)));
}

void StudioCheckRun::idleCursor() {
    const CursorTrack track = idleTrack();
    const CursorVisibility visibility(&track, kSourceSeconds, true, 1);
    CommandLineMode::printLine(
        QString::asprintf("idle cursor (rests 1.0-3.5s, delay 1s): t=0.5 %.2f, 2.2 %.2f, "
                          "3.0 %.2f, 3.42 %.2f",
                          visibility.alpha(0.5), visibility.alpha(2.2), visibility.alpha(3.0),
                          visibility.alpha(3.42)));
}

// The tracks the edited project composes, its export and the tracks the movie holds.
void StudioCheckRun::editedComposition() {
    const StudioComposer::Result composed = StudioComposer::build(
        source_, edited_, kSourceSeconds, track_->clicks, std::nullopt, probes_);
    for (const CompositionTrack& track : composed.composition.tracks())
        CommandLineMode::printLine(
            QStringLiteral("  composed %1 track: %2")
                .arg(typeText(track.kind()),
                     QString::asprintf("%.3f-%.3fs", 0.0, CompositionTime::seconds(track.end()))));

    const QString movie = file(QStringLiteral("studio-edited.mp4"));
    exportTo(editedRenderer_, movie);
    const std::optional<VideoInfo> info = VideoInfo::load(movie);
    editedDuration_ = info ? std::optional(info->duration) : std::nullopt;
    editedSize_ = sizeText(info);

    // A movie whose tracks cannot be listed shows none.
    std::vector<MediaTracks::Track> tracks;
    try {
        tracks = MediaTracks::list(movie);
    } catch (const std::exception&) {
    }
    editedAudioTracks_ = 0;
    for (const MediaTracks::Track& track : tracks) {
        CommandLineMode::printLine(
            QStringLiteral("  exported %1 track: %2")
                .arg(MediaTracks::typeText(track.kind),
                     QString::asprintf("%.3f-%.3fs", track.start, track.end)));
        if (track.kind == MediaTracks::Track::Kind::audio)
            ++editedAudioTracks_;
    }
}

void StudioCheckRun::editedExportResult() {
    const double seconds = editedDuration_.value_or(-1.0);
    expect(editedDuration_ && std::abs(seconds - kEditedSeconds) <= kEditedTolerance);
    CommandLineMode::printLine(
        QStringLiteral("edited export: %1s (expected 2.80) %2, audio tracks=%3")
            .arg(QString::asprintf("%.2f", seconds), editedSize_)
            .arg(editedAudioTracks_));
    CommandLineMode::printLine(
        QStringLiteral("srt:\n") +
        Captions::srt(edited_.captions(), EditTimeline(edited_, kSourceSeconds)));
}
