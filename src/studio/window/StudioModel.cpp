/*
 * Holds one open project in memory and passes its changes on to the controls, the disk and the
 * preview. An edit enters through setSettings(), which refreshes the timeline, emits the signals
 * and starts the save timer; when the edits pause, runDelayedSave() queues the write and asks for
 * a rebuild through a callback. Writes run on a one-thread pool, and their results return to the
 * model's thread. Playhead, selection, GIF switch and busy flags are kept beside the project and
 * are not saved with it.
 */
#include "studio/window/StudioModel.h"

#include "core/Async.h"
#include "core/Defaults.h"
#include "design/HUD.h"
#include "design/WindowKeeper.h"
#include "studio/render/StudioRenderer.h"
#include "studio/render/StudioRendererCache.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

namespace {

// The models of the open Studio windows are kept under this kind, so that a transcription or
// a clean-up that ends after its window closed still reaches the window open on that
// recording now.
const QString kModelKind = QStringLiteral("studio-model");

// Makes a relative path absolute, without resolving symbolic links. Registering and looking up
// must both use it, or the same recording would not be found.
QString samePath(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

StudioModel::StudioModel(const Recording& recording, const StudioSettings& settings,
                         StudioMediaEngine& media, StudioFileChooser& chooser, Defaults& defaults,
                         const BackgroundPictures& pictures, WindowKeeper& windows, QObject* parent)
    : QObject(parent)
    , windows_(&windows)
    , recording_(recording)
    , media_(media)
    , chooser_(chooser)
    , defaults_(defaults)
    , pictures_(pictures)
    , settings_(settings)
    , timeline_(settings, recording.duration)
    , builtCompositionKey_(settings.compositionKey())
    , cache_(std::make_shared<StudioRendererCache>()) {
    saveTimer_.setSingleShot(true);
    saveTimer_.setTimerType(Qt::PreciseTimer);
    saveTimer_.setInterval(kSaveDelayMs);
    connect(&saveTimer_, &QTimer::timeout, this, &StudioModel::runDelayedSave);
    // One thread means that saves run in the order they were queued, so an older state cannot
    // overwrite a newer one.
    saver_.setMaxThreadCount(1);
    // Edits of the last 0.12 s before quitting are not lost.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &StudioModel::flushSave);
    windows.keep(this, kModelKind, samePath(recording.source));
}

// Leaves the keeper first, so openOn() no longer finds a model that is going away. A waiting save
// is queued directly, not through runDelayedSave(), which would also call the rebuild callback
// during destruction. The final wait blocks until the writes are done.
StudioModel::~StudioModel() {
    if (windows_)
        windows_->forget(this);
    if (saveTimer_.isActive()) {
        saveTimer_.stop();
        queueSave(settings_);
    }
    saver_.waitForDone();
}

// Null when no model is registered for this recording.
StudioModel* StudioModel::openOn(const WindowKeeper& windows, const QString& source) {
    return qobject_cast<StudioModel*>(windows.find(kModelKind, samePath(source)));
}

void StudioModel::setSettings(const StudioSettings& settings) {
    if (settings == settings_)
        return;
    settings_ = settings;
    applyChange();
}

void StudioModel::applyChange() {
    // Replaced before either signal is emitted, so a slot of settingsChanged already finds the
    // timeline that belongs to the new settings.
    timeline_ = EditTimeline(settings_, recording_.duration);
    Q_EMIT settingsChanged();
    Q_EMIT timelineChanged();
    saveTimer_.start(); // restarts a waiting save: one save per burst
}

// Tells the rebuild whether the composition differs from the last one built. The keys are compared
// only after the pause: a change that is undone before the timer fires gives the same key and
// rebuild(false).
void StudioModel::runDelayedSave() {
    queueSave(settings_);
    const QString key = settings_.compositionKey();
    const bool changed = key != builtCompositionKey_;
    builtCompositionKey_ = key;
    rebuild(changed);
}

void StudioModel::queueSave(const StudioSettings& settings) {
    if (!savesProject_)
        return;
    // The worker gets copies of the path and the settings, because editing goes on while it
    // writes.
    const QString source = recording_.source;
    Async::run([settings, source] { return settings.save(source); }, &saver_)
        .then(this, [this](const std::optional<QString>& error) {
            if (!error) {
                saveFailureShown_ = false;
                return;
            }
            // The project stays in memory and is written again at the next change.
            if (!saveFailureShown_)
                HUD::show(QStringLiteral("Couldn't save the project"), *error,
                          QStringLiteral("exclamationmark.triangle.fill"), 2.5);
            // One message per run of failures: fail, fail, success, fail shows two, since only a
            // success resets the flag.
            saveFailureShown_ = true;
        });
}

// Does the waiting save now, including its rebuild, then blocks. The wait is needed even when the
// timer is idle, as an earlier save may still be running.
void StudioModel::flushSave() {
    if (saveTimer_.isActive()) {
        saveTimer_.stop();
        runDelayedSave();
    }
    saver_.waitForDone();
}

void StudioModel::rebuild(bool movieChanged) {
    if (onRebuild_)
        onRebuild_(movieChanged);
}

// Only passes the request on; currentTime_ changes when setCurrentTime() is called.
void StudioModel::seek(double t) {
    if (onSeek_)
        onSeek_(t);
}

// Shares playheadChanged with setOutputTime(), so when both times move, a listener is called twice
// and may see one new and one old value the first time.
void StudioModel::setCurrentTime(double seconds) {
    if (seconds == currentTime_)
        return;
    currentTime_ = seconds;
    Q_EMIT playheadChanged();
}

void StudioModel::setOutputTime(double seconds) {
    if (seconds == outputTime_)
        return;
    outputTime_ = seconds;
    Q_EMIT playheadChanged();
}

void StudioModel::setSelection(const std::optional<Selection>& selection) {
    const std::optional<Selection> replaced = selection_;
    selection_ = selection;
    if (replaced != selection)
        Q_EMIT selectionChanged();
    // The preview shows an area effect's whole picture: its renderer changes exactly when
    // the selection starts or stops being one.
    if (isAreaEffect(selection) != isAreaEffect(replaced))
        rebuild(false);
}

std::optional<QUuid> StudioModel::selected(Selection::Kind kind) const {
    if (selection_ && selection_->kind == kind)
        return selection_->id;
    return std::nullopt;
}

// Looks the id up in the settings as they are now, so a selection whose effect has been removed is
// no area effect. Hiding the cursor does not count as one either.
bool StudioModel::isAreaEffect(const std::optional<Selection>& selection) const {
    if (!selection || selection->kind != Selection::Kind::effect)
        return false;
    for (const EffectSpan& effect : settings_.effects())
        if (effect.id == selection->id)
            return effect.kind != EffectSpan::Kind::hideCursor;
    return false;
}

void StudioModel::setExporting(bool on) {
    if (on == exporting_)
        return;
    exporting_ = on;
    Q_EMIT busyChanged();
}

void StudioModel::setExportGIF(bool on) {
    if (on == exportGIF_)
        return;
    exportGIF_ = on;
    Q_EMIT exportGIFChanged();
}

void StudioModel::setCaptioning(bool on) {
    if (on == captioning_)
        return;
    captioning_ = on;
    Q_EMIT busyChanged();
}

void StudioModel::setCleaningVoice(bool on) {
    if (on == cleaningVoice_)
        return;
    cleaningVoice_ = on;
    Q_EMIT busyChanged();
}

void StudioModel::setPreviewRenderer(std::shared_ptr<const StudioRenderer> renderer) {
    preview_ = std::move(renderer);
    Q_EMIT previewRendererChanged();
}

// Voice activity goes into every renderer, so the preview has to be made again, but the movie
// stays the same, hence false.
void StudioModel::setVoice(std::optional<VoiceActivity> voice) {
    voice_ = std::move(voice);
    Q_EMIT voiceChanged();
    rebuild(false);
}

// Works on a copy: zoom and camera layouts are switched off for the preview only, and the project
// keeps them.
StudioSettings StudioModel::previewSettings() const {
    if (!isAreaEffect(selection_))
        return settings_;
    StudioSettings shown = settings_;
    shown.setZoomEnabled(false);
    shown.setCameraLayout(CameraLayout::overlay);
    shown.setCameraSpans({});
    return shown;
}

// The cache is shared by all renderers made here, and the shared pointer lets it outlive the model
// if one of them still holds it.
QFuture<std::shared_ptr<const StudioRenderer>>
StudioModel::rendererFor(const StudioSettings& settings) const {
    return StudioRenderer::make(settings, recording_.sourceSize, recording_.duration,
                                recording_.fps, recording_.track, recording_.hasCamera, voice_,
                                cache_, pictures_);
}

QFuture<std::shared_ptr<const StudioRenderer>> StudioModel::makeRenderer() const {
    return rendererFor(settings_);
}

QFuture<std::shared_ptr<const StudioRenderer>> StudioModel::makePreviewRenderer() const {
    return rendererFor(previewSettings());
}
