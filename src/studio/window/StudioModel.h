#pragma once

#include "background/BackgroundPictures.h"
#include "recording/core/CursorTrack.h"
#include "studio/model/ClipEdit.h"
#include "studio/model/EditTimeline.h"
#include "studio/model/EffectSpan.h"
#include "studio/model/StudioSettings.h"
#include "studio/model/VoiceActivity.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Defaults;
class StudioFileChooser;
class StudioMediaEngine;
class StudioRenderer;
class StudioRendererCache;
class WindowKeeper;
struct CameraSpan;
struct ZoomSegment;

// The state of one Studio window: the project of the open recording, the playhead in both
// clocks, the span selected on the timeline, the busy flags of long actions, the edit
// timeline, the preview renderer and the recording's voice activity. Every view edits the
// project through it. Works without a window (tests, the self-check). GUI thread only.
//
// Change rule: a write of an unequal project rebuilds `timeline` at once; 0.12 s after the
// last write of a burst the project is saved beside the recording and onRebuild is called,
// with true when the composition key changed since the previous save (the movie must be
// built again), else false (only a new preview renderer). Pending edits are also saved when
// the application quits and when the model is destroyed.
class StudioModel : public QObject {
    Q_OBJECT
public:
    // The one span selected on the timeline: a record of the project by its id.
    struct Selection {
        enum class Kind { zoom, clip, effect, camera };
        Kind kind = Kind::zoom;
        QUuid id;
        friend bool operator==(const Selection&, const Selection&) = default;
    };

    // What is known of the recording when its window opens; fixed for the model's life.
    struct Recording {
        QString source; // the video; the project is saved beside it
        double duration = 0;
        QSizeF sourceSize;
        int fps = 30;
        std::shared_ptr<const CursorTrack> track; // null without a cursor track
        bool hasCamera = false;
    };

    // A stretch of free time, for placing and dragging clip edits and camera spans.
    struct Gap {
        double start = 0;
        double end = 0;
        friend bool operator==(const Gap&, const Gap&) = default;
    };

    // The delay between the last write of a burst and the save.
    static constexpr int kSaveDelayMs = 120;

    // `media` and `chooser` serve the caption, voice, music and image actions; they must
    // outlive every action the model starts, so they are the application's own, as are
    // `defaults` (the saved look, the GIF options) and the caches of `pictures` (what
    // background fills draw). `windows` keeps the model while it lives, so that work that
    // ends after its window closed finds the model open on the same recording.
    StudioModel(const Recording& recording, const StudioSettings& settings,
                StudioMediaEngine& media, StudioFileChooser& chooser, Defaults& defaults,
                const BackgroundPictures& pictures, WindowKeeper& windows,
                QObject* parent = nullptr);
    ~StudioModel() override;

    // The model of `windows` open on a recording (the same path), or null.
    static StudioModel* openOn(const WindowKeeper& windows, const QString& source);

    const StudioSettings& settings() const { return settings_; }
    // The settings and background pictures the model was handed, for the window's views.
    Defaults& defaults() const { return defaults_; }
    const BackgroundPictures& pictures() const { return pictures_; }
    void setSettings(const StudioSettings& settings);

    // The playhead, in source seconds and in output seconds.
    double currentTime() const { return currentTime_; }
    double outputTime() const { return outputTime_; }
    void setCurrentTime(double seconds);
    void setOutputTime(double seconds);

    const std::optional<Selection>& selection() const { return selection_; }
    // Writes the selection; the preview renderer is renewed when the change selects or
    // deselects an area effect (blur, pixelate, highlight).
    void setSelection(const std::optional<Selection>& selection);
    std::optional<QUuid> selectedZoom() const { return selected(Selection::Kind::zoom); }
    std::optional<QUuid> selectedClip() const { return selected(Selection::Kind::clip); }
    std::optional<QUuid> selectedEffect() const { return selected(Selection::Kind::effect); }
    std::optional<QUuid> selectedCamera() const { return selected(Selection::Kind::camera); }

    bool exporting() const { return exporting_; }
    void setExporting(bool on);
    bool exportGIF() const { return exportGIF_; }
    void setExportGIF(bool on);
    // A transcription for captions, a voice clean-up is running.
    bool captioning() const { return captioning_; }
    bool cleaningVoice() const { return cleaningVoice_; }

    const EditTimeline& timeline() const { return timeline_; }

    const std::shared_ptr<const StudioRenderer>& previewRenderer() const { return preview_; }
    void setPreviewRenderer(std::shared_ptr<const StudioRenderer> renderer);

    const std::optional<VoiceActivity>& voice() const { return voice_; }
    // Every write, equal or not, calls onRebuild(false): the preview renderer reads it.
    void setVoice(std::optional<VoiceActivity> voice);

    const QString& source() const { return recording_.source; }
    double duration() const { return recording_.duration; }
    QSizeF sourceSize() const { return recording_.sourceSize; }
    int fps() const { return recording_.fps; }
    const std::shared_ptr<const CursorTrack>& track() const { return recording_.track; }
    bool hasCamera() const { return recording_.hasCamera; }

    // Installed by the owner. onRebuild(true): build the movie again; onRebuild(false): only
    // make a new preview renderer. onSeek: move the player to a source time.
    void setOnRebuild(std::function<void(bool)> callback) { onRebuild_ = std::move(callback); }
    void setOnSeek(std::function<void(double)> callback) { onSeek_ = std::move(callback); }
    // Moves the player to a source time through onSeek; nothing while none is installed.
    void seek(double t);
    // Calls onRebuild; nothing while none is installed. For views whose change lies outside
    // the project (a fresh desktop picture): the preview is drawn again with it.
    void rebuild(bool movieChanged);

    // The composition key of the project as it stood at the last delayed save.
    const QString& builtCompositionKey() const { return builtCompositionKey_; }
    // A delayed save is waiting.
    bool savePending() const { return saveTimer_.isActive(); }
    // Runs a waiting delayed save now and returns once every save has reached the disk.
    void flushSave();
    // Off: the project is never written beside the recording (a model that only computes
    // edits, such as the self-check's). On by default.
    void setSavesProject(bool on) { savesProject_ = on; }

    // The renderer of the project as it is (export), and the preview's: while an area effect
    // is selected, the preview shows the whole recording unzoomed with the camera in its
    // usual place, so the effect's rectangle can be edited against it. Set up off the GUI
    // thread; the project is taken as it is now.
    QFuture<std::shared_ptr<const StudioRenderer>> makeRenderer() const;
    QFuture<std::shared_ptr<const StudioRenderer>> makePreviewRenderer() const;
    // The project the preview renderer draws.
    StudioSettings previewSettings() const;

    // --- Span editing. Times are source seconds; d is the recording's duration.

    // Sets the selection; selecting an effect that the playhead is outside of seeks 0.3 s
    // into it (to its middle when it is shorter than 0.6 s).
    void select(const std::optional<Selection>& selection);
    // Removes the selected span and clears the selection.
    void deleteSelected();
    // Replaces the zoom segments by automatic zooms on the recorded clicks, or says why not.
    void autoZoom();
    // A zoom of 2.5 s (less at the end) at `t`, selected.
    void addSegment(double t);
    // A cut of 1.5 s or speed-up of 3 s in the free gap at `t`, selected; the clip edit
    // already at `t` is selected instead; "No room here" when the gap is under 0.3 s.
    void addClipEdit(ClipEdit::Kind kind, double t);
    // An effect of 3 s (less at the end) at `t`, selected.
    void addEffect(EffectSpan::Kind kind, double t);
    // A camera layout change of 4 s in the free gap at `t`, selected; the one at `t` is
    // selected instead; "No room here" when the gap is under 1 s.
    void addCameraSpan(double t);
    // Changes the first record with `id` in place and writes the project once; nothing
    // without such a record. Nothing is sorted or clamped.
    void updateSegment(const QUuid& id, const std::function<void(ZoomSegment&)>& change);
    void updateClip(const QUuid& id, const std::function<void(ClipEdit&)>& change);
    void updateEffect(const QUuid& id, const std::function<void(EffectSpan&)>& change);
    void updateCameraSpan(const QUuid& id, const std::function<void(CameraSpan&)>& change);
    // The free stretch around `around` among the clip edits (camera spans): from the latest
    // end at or before it to the earliest start at or after it, within [0, d], ignoring the
    // record `excluding`. A record containing the time bounds neither side.
    Gap clipBounds(const std::optional<QUuid>& excluding, double around) const;
    Gap cameraBounds(const std::optional<QUuid>& excluding, double around) const;

    // --- Automatic edits.

    // Cuts [from, to] (clamped to the recording): overlapping cuts merge into it, speed-ups
    // are split around it. Ranges of 0.05 s or less change nothing.
    void addCut(double from, double to);
    // Removes what cuts hold of [from, to], keeping their pieces outside it.
    void restore(double from, double to);
    // Whether the source moment is left out of the movie: cut (ends included) or trimmed.
    bool isCut(double t) const;
    // The stretches of typing that Speed Up Typing would speed up (none without key times).
    std::vector<std::pair<double, double>> typingBursts() const;
    // The one-click edits; each tells its outcome in the HUD.
    void removePauses();
    void removeFillerWords();
    void speedUpTyping();

    // --- Captions, subtitles, voice and music.

    // Transcribes the recording and stores its words and caption cues (with `burnIn`, also
    // burned-in captions), then calls `then`. A second call while one runs does nothing.
    void generateCaptions(bool burnIn, std::function<void()> then = {});
    // Asks for a file name and writes the captions there as SubRip text.
    void saveSubtitles();
    // On: cleans up the voice of every audio track, then plays the cleaned voice. Off: plays
    // the recorded sound again.
    void setCleanVoice(bool on);
    // Asks for an audio file and makes it the project's music.
    void chooseMusic();
    // Asks for an image file and makes it the background's fill.
    void chooseBackgroundImage();

Q_SIGNALS:
    void settingsChanged();
    void timelineChanged();
    void playheadChanged();
    void selectionChanged();
    // exporting, captioning or cleaningVoice changed.
    void busyChanged();
    void exportGIFChanged();
    void previewRendererChanged();
    void voiceChanged();

private:
    std::optional<QUuid> selected(Selection::Kind kind) const;
    bool isAreaEffect(const std::optional<Selection>& selection) const;
    void applyChange();
    void runDelayedSave();
    void queueSave(const StudioSettings& settings);
    QFuture<std::shared_ptr<const StudioRenderer>> rendererFor(const StudioSettings& s) const;

    void report(int count, const QString& noun, double saved, const QString& nothingFound);
    int cutAll(const std::vector<std::pair<double, double>>& ranges, double* saved);

    void transcribe(bool storeCaptions, bool burnIn, std::function<void()> then);
    void setCaptioning(bool on);
    void setCleaningVoice(bool on);

    QPointer<WindowKeeper> windows_;
    const Recording recording_;
    StudioMediaEngine& media_;
    StudioFileChooser& chooser_;
    Defaults& defaults_;
    BackgroundPictures pictures_;
    StudioSettings settings_;
    double currentTime_ = 0;
    double outputTime_ = 0;
    std::optional<Selection> selection_;
    bool exporting_ = false;
    bool exportGIF_ = false;
    bool captioning_ = false;
    bool cleaningVoice_ = false;
    EditTimeline timeline_;
    std::shared_ptr<const StudioRenderer> preview_;
    std::optional<VoiceActivity> voice_;
    std::function<void(bool)> onRebuild_;
    std::function<void(double)> onSeek_;
    QString builtCompositionKey_;
    std::shared_ptr<StudioRendererCache> cache_;

    QTimer saveTimer_;
    // Saves run here one after another, in the order they were asked for, off the GUI thread.
    QThreadPool saver_;
    // A failed save is told once; the next successful one arms the warning again.
    bool saveFailureShown_ = false;
    bool savesProject_ = true;
};
