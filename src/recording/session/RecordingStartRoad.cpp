// The start road of a recording: from the record action to a running screen recorder.
#include "recording/session/RecordingController.h"

#include "core/Async.h"
#include "core/FailureMessage.h"
#include "core/UserError.h"
#include "core/settings/CapturePrefs.h"
#include "core/settings/RecordingPrefs.h"
#include "design/RegionBorder.h"
#include "history/HistoryStore.h"
#include "recording/core/CameraRecorder.h"
#include "recording/core/CursorJournal.h"
#include "recording/core/CursorTracker.h"
#include "recording/core/RecordingOptions.h"
#include "recording/core/ScreenRecorder.h"
#include "recording/core/SegmentFiles.h"
#include "recording/session/ClickOverlay.h"
#include "recording/session/KeystrokeOverlay.h"
#include "recording/session/RecordingSetupModel.h"
#include "recording/session/RecordingSetupPanel.h"
#include "recording/session/SpeakerNotes.h"
#include "recording/session/WebcamBubble.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QUuid>
#include <cmath>

namespace {

// Leads a recording from permission check and selection, through setup bar, microphone question,
// countdown, icon hiding and start shortcut, to a started ScreenRecorder. Steps run in a fixed
// order, mostly as future continuations or callbacks on the controller, and pass one shared Road
// along, each filling in what later steps read. The controller's road_ marks the road that is
// current, so late answers from the setup bar can be told from live ones. A road ends in
// recorderStarted, which hands the recorder to the session or undoes the start, or earlier in
// endRoad.
const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");

// How long the overlays get to appear before the first frame is taken.
constexpr int overlaySettleMs = 150;

// The rectangle grown outward to whole points.
QRectF integral(const QRectF& rect) {
    // Floor the near edges and ceil the far ones, so no part of the input is cut off: left 10.4
    // and right 20.2 give left 10 and width 21 - 10 = 11.
    const double left = std::floor(rect.left()), top = std::floor(rect.top());
    return QRectF(left, top, std::ceil(rect.right()) - left, std::ceil(rect.bottom()) - top);
}

// The screen that holds the centre of `frame`, first in the system's order; none when no
// screen does.
QScreen* screenHolding(const QRectF& frame) {
    // QRectF::contains counts the edges as inside, so a centre lying exactly on the border shared
    // by two screens goes to the one listed first.
    for (QScreen* screen : QGuiApplication::screens())
        if (QRectF(screen->geometry()).contains(frame.center()))
            return screen;
    return nullptr;
}

} // namespace

// The working values of one start road, shared with the setup bar's handlers, which read
// the current region when they run.
struct RecordingController::Road {
    // What was asked for when the road began. It only presets the setup bar; from there on
    // choices.gif decides.
    bool gif = false;
    QRectF region;
    // A QPointer, because the display can be unplugged while the road waits for an answer. Steps
    // that use it test it again.
    QPointer<QScreen> screen;
    std::optional<quint32> windowID; // a window selection
    // The whole frame, not clipped to the screen as region is, since env_.resizeWindow is given
    // the window's real position and size.
    QRectF windowFrame;              // its last known frame
    RecordingChoices choices;
    // The choice combined with the system's answer. The recorder options take this value and not
    // choices.microphone.
    bool microphone = false;
    // Window numbers of our own that the recorder shall show. shortcutDone fills it once the
    // overlays exist.
    QList<quint32> include;
    QString output;
    // Stays here until the start has succeeded; only then does it move to recorder_, which stop()
    // requires.
    std::unique_ptr<ScreenRecorder> recorder;
};

QString RecordingController::selectionHint() {
    return QStringLiteral(
        "Drag to record an area  \u00B7  Click for full screen  \u00B7  Space for a window");
}

// Without screen access nothing has begun yet: the state is untouched and no road exists, so
// returning is enough. A preselected region skips the selection overlay and joins the same path at
// areaChosen.
void RecordingController::begin(bool gif,
                                std::optional<std::pair<QRectF, QPointer<QScreen>>> preselected) {
    if (!env_.screenAccess || !env_.screenAccess()) {
        if (env_.showPermissionPrompt)
            env_.showPermissionPrompt();
        return;
    }
    setState(State::preparing);
    auto road = std::make_shared<Road>();
    road->gif = gif;
    // Makes this road the current one. Handlers of an earlier road compare themselves with road_
    // and then do nothing.
    road_ = road;
    if (preselected) {
        road->region = preselected->first;
        road->screen = preselected->second;
        areaChosen(road);
        return;
    }
    if (!env_.select) {
        endRoad(road);
        return;
    }
    // The continuation takes the future itself and not its value, so it also runs when the overlay
    // failed; result() then rethrows inside the try.
    env_.select(selectionHint(), CapturePrefs::freezeScreen.value(settings()))
        .then(this, [this, road](QFuture<Selection> answer) {
            Selection selection;
            try {
                selection = answer.result();
            } catch (...) {
                // An overlay that failed to open counts as cancelled.
            }
            switch (selection.kind) {
            case Selection::Kind::cancelled:
                endRoad(road);
                return;
            case Selection::Kind::window: {
                QScreen* screen = screenHolding(selection.windowFrame);
                if (!screen) {
                    endRoad(road);
                    return;
                }
                road->screen = screen;
                // Only the part on the chosen screen is recorded. On a screen starting at x = 0, a
                // window from -50 to 350 gives a region from 0 to 350.
                road->region =
                    integral(selection.windowFrame.intersected(QRectF(screen->geometry())));
                road->windowID = selection.windowID;
                road->windowFrame = selection.windowFrame;
                break;
            }
            case Selection::Kind::area:
                road->region = selection.rect;
                road->screen = selection.screen;
                break;
            }
            areaChosen(road);
        });
}

// Refuses an empty region or a vanished screen, then puts up the border and the setup bar. The
// bar's handlers are connected before run(), so that a change made in the bar finds them in place.
// A region equal to the whole screen gets no border here.
void RecordingController::areaChosen(const std::shared_ptr<Road>& road) {
    QScreen* screen = road->screen;
    if (!screen || road->region.isEmpty()) {
        endRoad(road);
        return;
    }
    if (road->region != QRectF(screen->geometry()))
        border_ = std::make_unique<RegionBorder>(road->region);

    auto* bar = new RecordingSetupPanel(road->region, screen, road->gif, settings(), this);
    setup_ = bar;
    RecordingSetupModel* model = bar->model();
    // The handlers live in the model, so they hold the road weakly: a model that outlasts the road
    // neither keeps it alive nor acts on it.
    const std::weak_ptr<Road> weak = road;
    if (road->windowID) {
        model->setCanResize(true);
        model->onResize = [this, weak](QSizeF size) {
            const auto road = weak.lock();
            if (!road || road_ != road || !road->screen || !env_.resizeWindow)
                return;
            // The resize answers later, so its continuation locks the road and compares it with
            // road_ once more; in between the user may have cancelled. An empty frame leaves
            // border and region as they were.
            env_.resizeWindow(*road->windowID, road->windowFrame, size,
                              QRectF(road->screen->availableGeometry()))
                .then(this, [this, weak](const std::optional<QRectF>& frame) {
                    const auto road = weak.lock();
                    if (frame && road && road_ == road)
                        resized(road, *frame);
                });
        };
    }
    // Switching off tests bubble_ directly and leaves bubble() alone, so nothing happens when no
    // bubble was ever made. The notes handler below follows the same pattern.
    model->onCameraChange = [this, weak](bool on) {
        const auto road = weak.lock();
        if (on && road)
            bubble().show(road->region.toAlignedRect());
        else if (!on && bubble_)
            bubble_->hide();
    };
    // The handler reports changes only, so a camera that is already on when the bar opens is shown
    // here by hand.
    if (model->value(RecordingSetupModel::Toggle::camera))
        bubble().show(road->region.toAlignedRect());
    model->onNotesChange = [this, weak](bool on) {
        const auto road = weak.lock();
        if (on && road)
            notes().show(road->region, road->screen);
        else if (!on && notes_)
            notes_->hide();
    };
    if (model->value(RecordingSetupModel::Toggle::notes))
        notes().show(road->region, screen);

    bar->run().then(this, [this, road](const std::optional<RecordingChoices>& choices) {
        setupAnswered(road, choices);
    });
}

// Takes the frame the window really got, which may differ from the size asked for. windowFrame
// must be updated too, since the next resize starts from it. Border, setup bar and camera bubble
// then follow the new region.
void RecordingController::resized(const std::shared_ptr<Road>& road, const QRectF& frame) {
    road->windowFrame = frame;
    if (road->screen)
        road->region = integral(frame.intersected(QRectF(road->screen->geometry())));
    border_ = std::make_unique<RegionBorder>(road->region);
    if (setup_) {
        setup_->move(road->region);
        if (setup_->model()->value(RecordingSetupModel::Toggle::camera))
            bubble().show(road->region.toAlignedRect());
    }
}

// An empty answer means the bar was cancelled. It goes to endRoad, as does an answer for a road
// that is no longer current.
void RecordingController::setupAnswered(const std::shared_ptr<Road>& road,
                                        const std::optional<RecordingChoices>& choices) {
    // deleteLater and not delete, because this runs as a continuation of the panel's own run() and
    // the panel may still be on the call stack.
    if (setup_)
        setup_->deleteLater();
    setup_ = nullptr;
    if (!choices || road_ != road) {
        endRoad(road);
        return;
    }
    road->choices = *choices;
    // Nothing to ask when the microphone is off. Without an access function in env_ the choice is
    // taken as it stands.
    if (!choices->microphone || !env_.microphoneAccess) {
        road->microphone = choices->microphone;
        microphoneChecked(road);
        return;
    }
    env_.microphoneAccess().then(this, [this, road](QFuture<bool> answer) {
        // Stays false when the question itself fails, so an error counts as a refusal. Recording
        // goes on without the microphone either way.
        bool allowed = false;
        try {
            allowed = answer.result();
        } catch (...) {
        }
        road->microphone = allowed;
        if (!allowed)
            message(QStringLiteral("Microphone access denied"),
                    QStringLiteral("Recording without the microphone"), kWarning, 2.5);
        microphoneChecked(road);
    });
}

void RecordingController::microphoneChecked(const std::shared_ptr<Road>& road) {
    if (!road->choices.camera && bubble_)
        bubble_->hide();
    // Compared and capped while still 64 bits wide, so a huge stored value cannot overflow the
    // int: 5000 becomes 3600. Zero or a negative number skips the countdown.
    const qint64 seconds = RecordingPrefs::countdown.value(settings());
    if (seconds < 1 || !env_.countdown) {
        countedDown(road);
        return;
    }
    env_.countdown(int(std::min<qint64>(seconds, 3600)), road->region, this,
                   [this, road](bool completed) {
                       if (completed)
                           countedDown(road);
                       else
                           endRoad(road);
                   });
}

// Hides the desktop icons only when the setting is on and they are visible now. Icons that were
// already hidden are left out of hidDesktopIcons_, so the clean-up does not show what the user had
// hidden.
void RecordingController::countedDown(const std::shared_ptr<Road>& road) {
    if (!RecordingPrefs::hideDesktopIcons.value(settings()) || !env_.iconsHidden ||
        !env_.hideIcons || env_.iconsHidden()) {
        iconsReady(road);
        return;
    }
    // Set at once: a clean-up from here on shows them again.
    hidDesktopIcons_ = true;
    // The future is taken and not looked at: a failure to hide the icons does not hold up the
    // recording.
    env_.hideIcons().then(this, [this, road](QFuture<void>) { iconsReady(road); });
}

void RecordingController::iconsReady(const std::shared_ptr<Road>& road) {
    const QString name = RecordingPrefs::startShortcutName.value(settings());
    QFuture<void> ran = env_.runShortcut ? env_.runShortcut(name) : QtFuture::makeReadyFuture();
    ran.then(this, [this, road, name](QFuture<void>) {
        // Depends on the name alone, not on whether the shortcut succeeded. It is set after the
        // run, so a road that ended before this point leaves it unchanged.
        ranStartShortcut_ = !name.isEmpty();
        shortcutDone(road);
    });
}

// Builds the overlays before collecting window numbers, because the recorder gets the finished
// list at its start and the overlays need a window to be listed.
void RecordingController::shortcutDone(const std::shared_ptr<Road>& road) {
    if (road->choices.clicks)
        clicks_ = std::make_unique<ClickOverlay>(road->region, settings());
    if (road->choices.keystrokes)
        keys_ = std::make_unique<KeystrokeOverlay>(
            road->region, settings(), env_.keyboardLayout ? env_.keyboardLayout() : nullptr);
    // Our windows that belong in the picture: the icon covers, the overlays and, outside a
    // Studio recording, the camera bubble. Every other window of ours is left out.
    if (env_.iconWindowNumbers)
        road->include += env_.iconWindowNumbers();
    if (clicks_)
        road->include.append(clicks_->windowNumber());
    if (keys_)
        road->include.append(keys_->windowNumber());
    if (road->choices.camera && !road->choices.studio && bubble_ && bubble_->window())
        road->include.append(quint32(bubble_->window()->winId()));
    // The timer's lambda holds the road strongly, which keeps region, choices and include list
    // alive through the wait.
    QTimer::singleShot(overlaySettleMs, this, [this, road] { startRecorder(road); });
}

void RecordingController::startRecorder(const std::shared_ptr<Road>& road) {
    const RecordingChoices& choices = road->choices;
    const RecordingOptions options = RecordingOptions::fromSettings(
        choices.gif, choices.cursor, choices.systemAudio, road->microphone, settings());
    HistoryStore& store = env_.store();
    // One fresh name for all files of this recording: NAME.mp4 for the video and
    // NAME.camera-raw.mp4 for the camera, side by side in the library's directory.
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    road->output = QDir(store.directory()).filePath(name + QStringLiteral(".mp4"));
    output_ = road->output;

    // Journal and tracker must exist before the recorder starts, since its segment callback
    // captures the journal. The journal is shared with the tracker, which writes to it, and later
    // with the stop road.
    journal_ = std::make_shared<CursorJournal>(road->output, road->region,
                                               CursorTrack::primaryFrame(), !choices.cursor);
    tracker_ = std::make_unique<CursorTracker>(road->region, !choices.cursor,
                                               PointerTracker::create(), journal_);
    // A Studio recording keeps the camera as its own file, which is why shortcutDone leaves the
    // bubble out of the picture in that case.
    if (choices.camera && choices.studio && bubble_ && bubble_->isVisible()) {
        camera_ = std::make_unique<CameraRecorder>(
            bubble_->frameTap(),
            QDir(store.directory()).filePath(name + QStringLiteral(".camera-raw.mp4")));
        camera_->start();
    }

    QScreen* screen = road->screen;
    if (!env_.sources || !env_.displayID || !screen) {
        // Goes through recorderStarted and not endRoad: the journal, the tracker and perhaps the
        // camera are already running and have to be undone there.
        recorderStarted(road, std::make_exception_ptr(
                                  UserError(QStringLiteral("The screen could not be read."))));
        return;
    }
    road->recorder = std::make_unique<ScreenRecorder>(env_.sources());
    // The camera track can then be cut where each segment starts, and the cursor journal
    // places its samples on the video by the segments' first frames.
    ScreenRecorder* recorder = road->recorder.get();
    // Journal and key frame function are captured by value, since stop() moves journal_ and
    // camera_ away. The raw recorder pointer stays valid because the recorder owns this callback,
    // and moving its unique_ptr does not change its address.
    road->recorder->onSegmentStart = [keyFrame = camera_ ? camera_->keyFrameRequest()
                                                         : std::function<void(double)>(),
                                      journal = journal_, recorder](double hostTime) {
        if (keyFrame)
            keyFrame(hostTime);
        journal->segmentStarted(int(recorder->segments().size()), hostTime);
    };
    road->recorder->onUnexpectedStop = [this](std::exception_ptr error) {
        message(QStringLiteral("Recording stopped"), failureMessage(error), kWarning, 2.5);
        stop();
    };
    // The area in the display's own top-left points; none for the whole display.
    const QRectF display(screen->geometry());
    std::optional<QRectF> rect;
    // With a display at (1920, 0), a region at (2000, 100) becomes (80, 100).
    if (road->region != display)
        rect = road->region.translated(-display.topLeft());
    road->recorder->start(env_.displayID(screen), rect, road->include, options, road->output)
        .then(this, [this, road](QFuture<void> started) {
            std::exception_ptr error;
            try {
                started.waitForFinished();
            } catch (...) {
                error = std::current_exception();
            }
            recorderStarted(road, error);
        });
}

// Both outcomes end the road. On success recorder_ is set before the state changes, because stop()
// needs both. On failure the tracker ends before its journal is removed, so no sample is written
// to a removed journal.
void RecordingController::recorderStarted(const std::shared_ptr<Road>& road,
                                          std::exception_ptr error) {
    road_.reset();
    if (!error) {
        recorder_ = std::move(road->recorder);
        recordingGIF_ = road->choices.gif;
        recordingStudio_ = road->choices.studio;
        discardOnStop_ = false;
        if (border_)
            border_->setRecording(true);
        startDate_ = QDateTime::currentDateTime();
        startTime_ = env_.now();
        setState(State::recording);
        spaceWarned_ = false;
        spaceTimer_->start();
        checkSpace();
        return;
    }
    message(QStringLiteral("Could not start recording"), failureMessage(error), kWarning, 2.5);
    if (tracker_)
        tracker_->finish(std::optional<double>());
    tracker_.reset();
    if (journal_)
        journal_->remove();
    journal_.reset();
    road->recorder.reset();
    // Whatever the recorder and the camera began goes, so that nothing of this start comes
    // back as a recovered recording.
    const QString output = road->output;
    // Shared so that the continuation below can keep the camera alive until its stop has ended.
    // That continuation accepts a failed stop too, and only after it are the files removed, when
    // the camera no longer writes.
    std::shared_ptr<CameraRecorder> camera(camera_.release());
    QFuture<void> cameraStopped = QtFuture::makeReadyFuture();
    if (camera)
        cameraStopped = camera->stop().then([camera](QFuture<std::optional<QString>>) {});
    if (!output.isEmpty())
        cameraStopped.then(
            [output](QFuture<void>) { Async::run([output] { SegmentFiles::removeAll(output); }); });
    cleanUp();
}

// Clears road_ only if it still points to this road, so that a late end does not take the mark
// from a newer one.
void RecordingController::endRoad(const std::shared_ptr<Road>& road) {
    if (road_ == road)
        road_.reset();
    if (setup_)
        setup_->deleteLater();
    setup_ = nullptr;
    cleanUp();
}
