/*
 * Runs a recording session as a state machine and owns its recorder, overlays and timers. User
 * actions check the state first and are ignored where they don't fit, so two sessions cannot
 * overlap. Pausing and resuming finish later: their continuations check the state again, because a
 * stop may have come in between, and only then move the clock and the state. cleanUp() takes down
 * what a session put up. Services outside the session are reached through the environment's hooks,
 * several of which may be unset.
 */
#include "recording/session/RecordingController.h"
#include "core/Defaults.h"

#include "core/Async.h"
#include "core/FailureMessage.h"
#include "core/TestLog.h"
#include "core/settings/RecordingPrefs.h"
#include "design/HUD.h"
#include "design/RegionBorder.h"
#include "history/HistoryStore.h"
#include "platform/capture/CameraSession.h"
#include "platform/clock/HostClock.h"
#include "recording/core/CameraRecorder.h"
#include "recording/core/CursorJournal.h"
#include "recording/core/CursorTracker.h"
#include "recording/core/MediaDevices.h"
#include "recording/core/MediaImport.h"
#include "recording/core/ScreenRecorder.h"
#include "recording/session/ClickOverlay.h"
#include "recording/session/KeystrokeOverlay.h"
#include "recording/session/RecordingSetupPanel.h"
#include "recording/session/ShortcutRunner.h"
#include "recording/session/SpeakerNotes.h"
#include "recording/session/WebcamBubble.h"
#include "recording/session/WindowSizer.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QLocale>
#include <QStorageInfo>
#include <QTimer>
#include <algorithm>

namespace {

// How often the free space of the recording's folder is looked at, and how little warns:
// more than a minute of the heaviest recording (60 Mb/s), many minutes of a usual one.
constexpr int spaceCheckMs = 2000;
// 512 MiB, or 536,870,912 bytes. At 60 Mb/s, which is 7.5 million bytes a second, that lasts about
// 71 seconds.
constexpr qint64 spaceMargin = qint64(512) << 20;

QString stateName(RecordingController::State state) {
    switch (state) {
    case RecordingController::State::idle:
        return QStringLiteral("idle");
    case RecordingController::State::preparing:
        return QStringLiteral("preparing");
    case RecordingController::State::recording:
        return QStringLiteral("recording");
    case RecordingController::State::paused:
        return QStringLiteral("paused");
    case RecordingController::State::finishing:
        return QStringLiteral("finishing");
    }
    return {};
}

} // namespace

// Fills in five hooks and nothing else. The settings have to be supplied as well before settings()
// is called, since it asserts them and then dereferences them.
RecordingController::Environment RecordingController::Environment::defaults() {
    Environment env;
    env.microphoneAccess = [] {
        return MediaDevices::requestAccess(MediaDevices::MediaType::audio);
    };
    env.runShortcut = ShortcutRunner::run;
    env.resizeWindow = [](quint32 id, const QRectF& frame, QSizeF size, const QRectF& visible) {
        return WindowSizer(WindowSizer::systemWindows()).resize(id, frame, size, visible);
    };
    env.message = [](const QString& title, const QString& detail, const QString& symbol,
                     double seconds) { HUD::show(title, detail, symbol, seconds); };
    env.now = HostClock::now;
    return env;
}

RecordingController::RecordingController(Environment environment, QObject* parent)
    : QObject(parent)
    , env_(std::move(environment))
    , spaceTimer_(new QTimer(this)) {
    // elapsed() and the pause handling call the clock without checking it, so it must never be
    // unset. setEnvironment() keeps the same rule.
    if (!env_.now)
        env_.now = HostClock::now;
    spaceTimer_->setInterval(spaceCheckMs);
    connect(spaceTimer_, &QTimer::timeout, this, &RecordingController::checkSpace);
}

RecordingController::~RecordingController() {
    // The overlays and the tracker go before the recorder, which ends its segment.
    clicks_.reset();
    keys_.reset();
    border_.reset();
    tracker_.reset();
    camera_.reset();
    recorder_.reset();
    // Deleting null does nothing, so a panel that is already gone needs no check.
    delete setup_.data();
}

void RecordingController::setEnvironment(Environment environment) {
    env_ = std::move(environment);
    if (!env_.now)
        env_.now = HostClock::now;
}

Defaults& RecordingController::settings() const {
    Q_ASSERT(env_.settings);
    return *env_.settings;
}

// The state is stored before the callback runs, so a listener that asks the controller sees the
// new one. The output path must be set before entering the recording state, because its file name
// is logged here.
void RecordingController::setState(State state) {
    state_ = state;
    QJsonObject fields{{"state", stateName(state)}};
    if (state == State::recording)
        fields.insert("file", QFileInfo(output_).fileName());
    TestLog::record(QStringLiteral("recording-state"), fields);
    if (onStateChange)
        onStateChange(state);
}

void RecordingController::message(const QString& title, const QString& detail,
                                  const QString& symbol, double seconds) const {
    if (env_.message)
        env_.message(title, detail, symbol, seconds);
}

// Time since the start without the pauses. Started at 100, with 5 seconds paused earlier and a new
// pause at 130, it gives 25 and stays there until the recording resumes. Before a start it is 0.
double RecordingController::elapsed() const {
    if (!startTime_)
        return 0;
    const double until = pausedAt_.value_or(env_.now());
    return std::max(0.0, until - *startTime_ - pausedTotal_);
}

RecordingSetupPanel* RecordingController::setupPanel() const {
    return setup_;
}

// Made on first use and kept between sessions; cleanUp() only hides it.
WebcamBubble& RecordingController::bubble() {
    if (!bubble_)
        bubble_ = env_.makeBubble
                      ? env_.makeBubble()
                      : std::make_unique<WebcamBubble>(CameraSession::create(), settings());
    return *bubble_;
}

SpeakerNotes& RecordingController::notes() {
    if (!notes_)
        notes_ = std::make_unique<SpeakerNotes>(settings());
    return *notes_;
}

void RecordingController::toggle(bool gif) {
    switch (state_) {
    case State::recording:
    case State::paused:
        stop();
        return;
    case State::idle:
        begin(gif, std::nullopt);
        return;
    // A press while a session is being set up or finished is dropped, not queued.
    case State::preparing:
    case State::finishing:
        return;
    }
}

// The screen is held by a QPointer, which turns null if the screen is removed before it is used.
void RecordingController::start(bool gif, const QRectF& region, QScreen* screen) {
    if (state_ == State::idle)
        begin(gif, std::make_pair(region, QPointer<QScreen>(screen)));
}

void RecordingController::discard() {
    // Only a session that can stop is discarded: a later recording must not inherit it.
    if ((state_ != State::recording && state_ != State::paused) || !recorder_)
        return;
    discardOnStop_ = true;
    stop();
}

void RecordingController::togglePause() {
    // One pause or resume at a time: a press that comes while the last one is still under way is
    // dropped.
    if (!recorder_ || (transition_ && !transition_->isFinished()))
        return;
    if (state_ == State::paused)
        resume();
    else if (state_ == State::recording)
        pause();
}

void RecordingController::pause() {
    ScreenRecorder* recorder = recorder_.get();
    // Passing the controller as context runs the continuation in its thread and drops it if the
    // controller is destroyed first. Taking the future rather than its result lets it run after a
    // failure too, with waitForFinished() rethrowing the exception.
    const QFuture<void> done = recorder->pause().then(this, [this](QFuture<void> paused) {
        try {
            paused.waitForFinished();
        } catch (...) {
            // The recorder's pause does not fail; were it to, the session goes on recording.
        }
        // A stop that came meanwhile has the session now.
        if (state_ != State::recording)
            return;
        if (journal_ && recorder_) {
            const QList<ScreenRecorder::Segment> segments = recorder_->segments();
            // The journal is told only when the last segment has an end, since that time is passed
            // on.
            if (!segments.isEmpty() && segments.last().end)
                journal_->segmentPaused(int(segments.size()), *segments.last().end);
        }
        // Taken when the recorder has paused, not when the user asked, and before setState(), so
        // that a listener reading elapsed() already gets the stopped time.
        pausedAt_ = env_.now();
        if (border_)
            border_->setRecording(false);
        setState(State::paused);
        // A left click on the tray icon stops the recording; resuming is in its menu.
        message(QStringLiteral("Recording paused"),
                QStringLiteral("Resume from the tray icon's menu or with your shortcut"),
                QStringLiteral("pause.circle.fill"), 1.6);
    });
    // This future finishes only after the handler above has run, so togglePause() stays shut until
    // the state has changed.
    transition_ = done;
}

void RecordingController::resume() {
    ScreenRecorder* recorder = recorder_.get();
    QFuture<void> resumed = recorder->isPaused() ? recorder->resume() : QtFuture::makeReadyFuture();
    const QFuture<void> done = resumed.then(this, [this](QFuture<void> result) {
        try {
            result.waitForFinished();
        } catch (...) {
            // A failed resume leaves the state and the pause time as they were: elapsed() stays
            // still and the user can try again.
            if (state_ == State::paused)
                message(QStringLiteral("Couldn't resume"), failureMessage(std::current_exception()),
                        QStringLiteral("exclamationmark.triangle.fill"), 2.5);
            return;
        }
        if (state_ != State::paused)
            return;
        // A pause from 130 to 142 adds 12 seconds to the total. The total is raised before the
        // pause time is cleared and the state announced, so elapsed() goes on from where it stood.
        if (pausedAt_)
            pausedTotal_ += env_.now() - *pausedAt_;
        pausedAt_.reset();
        if (border_)
            border_->setRecording(true);
        setState(State::recording);
    });
    transition_ = done;
}

void RecordingController::checkSpace() {
    // One check at a time, as a slow disk may take longer than the timer's two seconds, and no
    // more checks once the warning has been given.
    if (spaceChecking_ || spaceWarned_ || !recorder_)
        return;
    spaceChecking_ = true;
    const QString folder = QFileInfo(output_).absolutePath();
    // The folder is copied into the task, so the task does not touch the controller.
    Async::run([folder] {
        return QStorageInfo(folder).bytesAvailable();
    }).then(this, [this, folder](QFuture<qint64> checked) {
        spaceChecking_ = false;
        // -1 stands for unknown: a failed check gives no warning and the next tick tries again.
        qint64 free = -1;
        try {
            free = checked.result();
        } catch (...) {
        }
        // Asked again because the recorder may have gone while the check ran.
        if (spaceWarned_ || !recorder_ || free < 0 || free >= spaceMargin)
            return;
        spaceWarned_ = true;
        message(QStringLiteral("Disk space is running low"),
                QStringLiteral("%1 left in %2. The recording stops when the disk is full.")
                    .arg(QLocale().formattedDataSize(free), folder),
                QStringLiteral("exclamationmark.triangle.fill"), 4);
    });
}

void RecordingController::cleanUp() {
    spaceTimer_->stop();
    if (clicks_)
        clicks_->close();
    clicks_.reset();
    if (keys_)
        keys_->close();
    keys_.reset();
    border_.reset();
    // The bubble and the notes are hidden, not destroyed, so the next session finds them again.
    if (bubble_)
        bubble_->hide();
    if (notes_)
        notes_->hide();
    // Only icons that this session hid are shown again; the flag keeps a second call from doing it
    // twice.
    if (hidDesktopIcons_) {
        if (env_.showIcons)
            env_.showIcons();
        hidDesktopIcons_ = false;
    }
    // Runs the stop shortcut if the start shortcut ran, even when the setup was then given up, and
    // whenever a session is finishing. A setup given up before its start shortcut runs neither.
    // This reads the state, so it has to come before the change to idle below.
    if (ranStartShortcut_ || state_ == State::finishing) {
        ranStartShortcut_ = false;
        const QString name = RecordingPrefs::stopShortcutName.value(settings());
        // Not waited for: the session ends without it.
        if (env_.runShortcut)
            env_.runShortcut(name);
    }
    startDate_.reset();
    startTime_.reset();
    pausedAt_.reset();
    pausedTotal_ = 0;
    // Only a setup that was given up becomes idle here; in other states the caller has to move on.
    // It comes last, so listeners find the session's times already cleared.
    if (state_ == State::preparing)
        setState(State::idle);
}

MediaImport& RecordingController::importer() {
    // The store is fetched once, when the importer is made, so a later setEnvironment() does not
    // change it. The card hook is looked up at each import and does follow the new environment.
    if (!importer_)
        importer_ = std::make_unique<MediaImport>(env_.store(), [this](const ImportedMedia& media) {
            if (env_.presentCard)
                env_.presentCard(media);
        });
    return *importer_;
}

QFuture<std::optional<ImportFailure>> RecordingController::importMedia(const QString& path) {
    return importer().importMedia(path);
}

// Shares one importer with importMedia(), made by whichever of the two is called first.
QFuture<std::optional<QString>> RecordingController::importForStudio(const QString& path) {
    return importer().importForStudio(path);
}
