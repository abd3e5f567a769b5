#pragma once

#include "background/BackgroundStyle.h"
#include "studio/model/CameraOptions.h"
#include "studio/model/CameraSpan.h"
#include "studio/model/CaptionCue.h"
#include "studio/model/CaptionOptions.h"
#include "studio/model/CaptionWord.h"
#include "studio/model/ClipEdit.h"
#include "studio/model/EffectSpan.h"
#include "studio/model/StudioCursorStyle.h"
#include "studio/model/StudioFormat.h"
#include "studio/model/ZoomSegment.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The Studio project of one recording: how it is framed, zoomed, cut, captioned, mixed and
// drawn. A plain value kept as JSON beside the video ("<name>.studio.json"); the editor
// replaces the whole value on every change. Times are seconds of the source recording.
//
// Every field has a getter of its own name and a setter. Setters of numbers refuse values
// that are not finite (returning false and keeping the old value), and list setters refuse a
// list holding such a value, so that a document can always be written back: JSON has no NaN.
class StudioSettings {
public:
    // The built-in defaults.
    StudioSettings();

    // A new project: the defaults overlaid with the look saved under "studioDefaultLook".
    static StudioSettings newProject(const Defaults& defaults);

    // Reads a project file's JSON tolerantly: every key that is present and valid is taken,
    // anything else keeps its default. A bad element of a list drops that element only.
    // Numbers are checked: a value that is not finite keeps the default, one outside its
    // range is clamped (resolution 144…4320, zoom scales 1…8, …). Each key or element not
    // taken as written adds a line to `problems`. Throws DecodingError when the text is not
    // a JSON object.
    static StudioSettings fromJson(const QByteArray& bytes, QStringList* problems = nullptr);
    // Compact JSON of all fields, "trimEnd" and "musicPath" only when present; none when a
    // number is not finite.
    std::optional<QByteArray> toJson() const;
    bool isFinite() const;

    // "<folder>/<name without its last extension>.studio.json" of a video file, and the
    // backup kept beside it ("….studio.json.bak").
    static QString fileFor(const QString& videoPath);
    static QString backupFileFor(const QString& videoPath);
    // The largest project file read.
    static constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
    // The most elements a list of a project file is read with (the transcript's words, and
    // every other list); elements past them are left out with a note.
    static constexpr qsizetype kMaxWords = 200'000;
    static constexpr qsizetype kMaxListItems = 10'000;
    // How many generations of backups are kept ("….bak", "….bak.1", "….bak.2", newest first).
    static constexpr int kBackupGenerations = 3;
    // The backup generation `n` (0: the newest).
    static QString backupFileFor(const QString& videoPath, int generation);
    // Keeps `bytes` as the newest backup, the older ones moving down a generation and the
    // oldest going. Bytes equal to the newest backup's keep the backups as they are. The
    // failure's text, or none.
    static std::optional<QString> keepBackup(const QString& videoPath, const QByteArray& bytes);

    // What opening a video's project gave: the document, whether a project file existed,
    // and what in it could not be taken as written (empty when it read cleanly). Without a
    // readable file the document is `fresh` (a new project: see newProject).
    struct Loaded;
    static Loaded load(const QString& videoPath, const StudioSettings& fresh = StudioSettings());

    // Writes the document beside the video, atomically and readable by the user only. When
    // the file it replaces did not read cleanly (or was no JSON object), its bytes are first
    // kept as the backup, so nothing of it is lost to the save. Returns the failure's text,
    // none on success; on failure the previous file stays as it was.
    std::optional<QString> save(const QString& videoPath) const;
    // Fits the times to a recording `duration` seconds long: a trim outside it (or a trim
    // end that leaves less than half a second) is dropped for the default, spans that begin
    // after the end are dropped and those that run past it are cut at the end. Each change
    // adds a line to `notes`.
    void fitToRecording(double duration, QStringList* notes);

    // The fields that shape the composition (trims, clip edits, volume, music, click sound,
    // cleaned voice) as text: equal keys share one composition, so every other change only
    // redraws. Numbers as NumberText::shortest writes them; the defaults give
    // "0.0|-1.0||1.0||0.25|false|false".
    QString compositionKey() const;

    // Field by field; numbers by value (a NaN is never equal), lists element by element.
    friend bool operator==(const StudioSettings&, const StudioSettings&) = default;

    StudioFormat format() const { return format_; }
    void setFormat(StudioFormat v) { format_ = v; }
    // The canvas's shorter side in pixels.
    qint64 resolution() const { return resolution_; }
    void setResolution(qint64 v) { resolution_ = v; }
    const BackgroundStyle& background() const { return background_; }
    bool setBackground(const BackgroundStyle& v);
    bool zoomEnabled() const { return zoomEnabled_; }
    void setZoomEnabled(bool v) { zoomEnabled_ = v; }
    // The scale of new zoom segments and automatic zooms.
    double defaultZoom() const { return defaultZoom_; }
    bool setDefaultZoom(double v) { return setFinite(defaultZoom_, v); }
    const QList<ZoomSegment>& segments() const { return segments_; }
    bool setSegments(const QList<ZoomSegment>& v) { return setFiniteList(segments_, v); }
    bool drawCursor() const { return drawCursor_; }
    void setDrawCursor(bool v) { drawCursor_ = v; }
    StudioCursorStyle cursorStyle() const { return cursorStyle_; }
    void setCursorStyle(StudioCursorStyle v) { cursorStyle_ = v; }
    double cursorSize() const { return cursorSize_; }
    bool setCursorSize(double v) { return setFinite(cursorSize_, v); }
    // Pointer-path smoothing, 0 … 1.
    double smoothing() const { return smoothing_; }
    bool setSmoothing(double v) { return setFinite(smoothing_, v); }
    bool clickEffect() const { return clickEffect_; }
    void setClickEffect(bool v) { clickEffect_ = v; }
    double motionBlur() const { return motionBlur_; }
    bool setMotionBlur(double v) { return setFinite(motionBlur_, v); }
    bool hevc() const { return hevc_; }
    void setHevc(bool v) { hevc_ = v; }
    bool hideIdleCursor() const { return hideIdleCursor_; }
    void setHideIdleCursor(bool v) { hideIdleCursor_ = v; }
    // Seconds of rest before the pointer fades out.
    double idleDelay() const { return idleDelay_; }
    bool setIdleDelay(double v) { return setFinite(idleDelay_, v); }
    bool clickSound() const { return clickSound_; }
    void setClickSound(bool v) { clickSound_ = v; }
    // The kept range of the source; no end means the end of the recording.
    double trimStart() const { return trimStart_; }
    bool setTrimStart(double v) { return setFinite(trimStart_, v); }
    std::optional<double> trimEnd() const { return trimEnd_; }
    bool setTrimEnd(std::optional<double> v);
    const QList<ClipEdit>& clipEdits() const { return clipEdits_; }
    bool setClipEdits(const QList<ClipEdit>& v) { return setFiniteList(clipEdits_, v); }
    const QList<EffectSpan>& effects() const { return effects_; }
    bool setEffects(const QList<EffectSpan>& v) { return setFiniteList(effects_, v); }
    const QList<CaptionCue>& captions() const { return captions_; }
    bool setCaptions(const QList<CaptionCue>& v) { return setFiniteList(captions_, v); }
    // The timed words of the last transcription.
    const QList<Captions::Word>& transcript() const { return transcript_; }
    bool setTranscript(const QList<Captions::Word>& v) { return setFiniteList(transcript_, v); }
    bool burnCaptions() const { return burnCaptions_; }
    void setBurnCaptions(bool v) { burnCaptions_ = v; }
    CaptionStyle captionStyle() const { return captionStyle_; }
    void setCaptionStyle(CaptionStyle v) { captionStyle_ = v; }
    CaptionSize captionSize() const { return captionSize_; }
    void setCaptionSize(CaptionSize v) { captionSize_ = v; }
    CaptionPosition captionPosition() const { return captionPosition_; }
    void setCaptionPosition(CaptionPosition v) { captionPosition_ = v; }
    // Write SubRip subtitles beside an exported movie.
    bool saveSubtitles() const { return saveSubtitles_; }
    void setSaveSubtitles(bool v) { saveSubtitles_ = v; }
    double volume() const { return volume_; }
    bool setVolume(double v) { return setFinite(volume_, v); }
    const std::optional<QString>& musicPath() const { return musicPath_; }
    void setMusicPath(const std::optional<QString>& v) { musicPath_ = v; }
    double musicVolume() const { return musicVolume_; }
    bool setMusicVolume(double v) { return setFinite(musicVolume_, v); }
    // Play the cleaned voice files instead of the recorded sound.
    bool cleanVoice() const { return cleanVoice_; }
    void setCleanVoice(bool v) { cleanVoice_ = v; }
    CameraLayout cameraLayout() const { return cameraLayout_; }
    void setCameraLayout(CameraLayout v) { cameraLayout_ = v; }
    CameraCorner cameraCorner() const { return cameraCorner_; }
    void setCameraCorner(CameraCorner v) { cameraCorner_ = v; }
    // The camera frame's size as a fraction of the canvas's shorter side.
    double cameraSize() const { return cameraSize_; }
    bool setCameraSize(double v) { return setFinite(cameraSize_, v); }
    StudioCameraShape cameraShape() const { return cameraShape_; }
    void setCameraShape(StudioCameraShape v) { cameraShape_ = v; }
    bool cameraMirror() const { return cameraMirror_; }
    void setCameraMirror(bool v) { cameraMirror_ = v; }
    bool cameraRemoveBackground() const { return cameraRemoveBackground_; }
    void setCameraRemoveBackground(bool v) { cameraRemoveBackground_ = v; }
    bool hideCameraWhenSilent() const { return hideCameraWhenSilent_; }
    void setHideCameraWhenSilent(bool v) { hideCameraWhenSilent_ = v; }
    const QList<CameraSpan>& cameraSpans() const { return cameraSpans_; }
    bool setCameraSpans(const QList<CameraSpan>& v) { return setFiniteList(cameraSpans_, v); }
    bool deviceFrame() const { return deviceFrame_; }
    void setDeviceFrame(bool v) { deviceFrame_ = v; }

private:
    friend class StudioSettingsReader;

    static bool setFinite(double& field, double value);
    template <typename Record>
    static bool setFiniteList(QList<Record>& field, const QList<Record>& value) {
        for (const Record& record : value)
            if (!record.isFinite())
                return false;
        field = value;
        return true;
    }

    // Brings every ranged number into its range; each change adds a line to `notes`.
    void clampNumbers(QStringList* notes);
    friend struct StudioLook; // a saved look is clamped like a file

    StudioFormat format_ = StudioFormat::landscape;
    qint64 resolution_ = 1080;
    BackgroundStyle background_;
    bool zoomEnabled_ = true;
    double defaultZoom_ = 1.8;
    QList<ZoomSegment> segments_;
    bool drawCursor_ = true;
    StudioCursorStyle cursorStyle_ = StudioCursorStyle::arrow;
    double cursorSize_ = 1.6;
    double smoothing_ = 0.6;
    bool clickEffect_ = true;
    double motionBlur_ = 0.5;
    bool hevc_ = false;
    bool hideIdleCursor_ = false;
    double idleDelay_ = 2;
    bool clickSound_ = false;
    double trimStart_ = 0;
    std::optional<double> trimEnd_;
    QList<ClipEdit> clipEdits_;
    QList<EffectSpan> effects_;
    QList<CaptionCue> captions_;
    QList<Captions::Word> transcript_;
    bool burnCaptions_ = true;
    CaptionStyle captionStyle_ = CaptionStyle::box;
    CaptionSize captionSize_ = CaptionSize::medium;
    CaptionPosition captionPosition_ = CaptionPosition::bottom;
    bool saveSubtitles_ = false;
    double volume_ = 1;
    std::optional<QString> musicPath_;
    double musicVolume_ = 0.25;
    bool cleanVoice_ = false;
    CameraLayout cameraLayout_ = CameraLayout::overlay;
    CameraCorner cameraCorner_ = CameraCorner::bottomRight;
    double cameraSize_ = 0.26;
    StudioCameraShape cameraShape_ = StudioCameraShape::circle;
    bool cameraMirror_ = true;
    bool cameraRemoveBackground_ = false;
    bool hideCameraWhenSilent_ = false;
    QList<CameraSpan> cameraSpans_;
    bool deviceFrame_ = false;
};

struct StudioSettings::Loaded {
    StudioSettings settings;
    bool found = false;   // a project file existed beside the video
    QStringList problems; // empty when the file read cleanly (or there was none)
};
