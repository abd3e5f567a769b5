/*
 * Runs each screenshot action from choosing a target to handing over the picture. A flow obtains a
 * future for an image, from a direct display capture or from an overlay selection turned into one,
 * and most flows end in deliverSelection, which delivers it, reports the failure or stays silent
 * on a cancel. The run travels through the continuations as a shared pointer, so it stays alive
 * while overlay, countdown and capture are pending. Whichever branch finishes the work ends the
 * run; a branch that passes the run on returns without ending it.
 */
#include "capture/flow/CaptureModes.h"

#include "capture/core/CaptureError.h"
#include "capture/core/CaptureRun.h"
#include "capture/core/CaptureService.h"
#include "capture/flow/CaptureCoordinator.h"
#include "capture/flow/TextCapture.h"
#include "core/Prefs.h"
#include "core/ScreenGeometry.h"
#include "core/settings/CapturePrefs.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
// The type behind an exception_ptr can only be examined by rethrowing it. `error` must hold an
// exception, since rethrowing a null pointer is undefined; previousArea calls this only after
// resultOrError has given no image.
bool isDisplayGone(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CaptureError& e) {
        return e.code() == CaptureError::Code::displayNotFound;
    } catch (...) {
        return false;
    }
}

// Whether an all-in-one area is its whole screen: such a selection is not stored and its
// screenshot counts as a full-screen capture.
bool isWholeScreen(const SelectionResult& selection) {
    // Both rectangles are in global points and must match exactly. On a 1920x1080 screen placed at
    // (1920, 0), a selection of 1920x1080 at (1920, 0) is whole, while one 1919 wide is an
    // ordinary area. Without a screen the answer is false.
    return selection.screen && selection.rect == selection.screen->geometry();
}
} // namespace

// The coordinator becomes the QObject parent and so deletes this object; `selectionImage` is only
// referenced and has to stay alive as long as flows can run.
CaptureModes::CaptureModes(CaptureCoordinator& coordinator, SelectionImage& selectionImage)
    : QObject(&coordinator)
    , coordinator_(coordinator)
    , selectionImage_(selectionImage) {}

SelectionOverlayController::Configuration
CaptureModes::overlayConfiguration(const Defaults& defaults, SelectionMode mode, bool allInOne) {
    SelectionOverlayController::Configuration configuration;
    configuration.mode = mode;
    // The user may leave the mode the flow asked for, so callers go by the kind of the returned
    // selection rather than by `mode`.
    configuration.allowModeSwitch = true;
    configuration.frozen = CapturePrefs::freezeScreen.value(defaults);
    configuration.clickSelectsScreen = false;
    configuration.allInOne = allInOne;
    // Only the address is stored, so `defaults` has to outlive the overlay that uses this
    // configuration.
    configuration.settings = &defaults;
    if (allInOne)
        configuration.hint = SelectionOverlayController::allInOneHint();
    return configuration;
}

Defaults& CaptureModes::settings() const {
    // Dereferenced without a check: the environment's settings must be set before a flow starts.
    return *coordinator_.environment().settings;
}

void CaptureModes::deliverWhenReady(QFuture<ScreenImage> capture, CaptureKind kind,
                                    std::shared_ptr<CaptureRun> run) {
    // Wraps the plain image as a selection result that is never empty, so it cannot be mistaken
    // for a cancel. When the capture fails this step is skipped and the exception reaches
    // deliverSelection unchanged.
    deliverSelection(capture.then([kind](ScreenImage image) {
        return SelectionImage::Result(std::pair(image, kind));
    }),
                     run);
}

void CaptureModes::deliverSelection(QFuture<SelectionImage::Result> image,
                                    std::shared_ptr<CaptureRun> run,
                                    std::optional<CaptureKind> kindOverride) {
    // Taking the future instead of its value makes the continuation run after a failed capture
    // too; with a value parameter it would be skipped and the run would never end here.
    image.then(this, [this, run, kindOverride](QFuture<SelectionImage::Result> done) {
        QString error;
        if (const auto result = resultOrError(done, error)) {
            // Two layers are told apart: the outer optional says whether the capture succeeded,
            // the inner one whether the user chose anything. An empty inner one is a cancel, so
            // nothing is delivered or reported.
            if (*result) {
                run->markDelivered();
                // The override wins over the kind stored with the image. A window picked in a
                // timed capture arrives as `window` but is delivered as `selfTimer`.
                coordinator_.deliver((*result)->first, kindOverride.value_or((*result)->second),
                                     run->token());
            }
        } else {
            coordinator_.reportCaptureFailure(error, *run);
        }
        // Reached after delivery, cancel and failure alike, so callers must not end the run
        // themselves once they have passed it here.
        run->end();
    });
}

void CaptureModes::fullscreen(std::shared_ptr<CaptureRun> run) {
    QScreen* screen = ScreenGeometry::screenWithMouse();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen under the pointer and no primary one there is nothing to capture, and the run
    // ends without a message.
    if (!screen)
        return run->end();
    deliverWhenReady(
        coordinator_.environment().captureDisplay(ScreenGeometry::displayID(screen), std::nullopt,
                                                  CapturePrefs::captureCursor.value(settings())),
        CaptureKind::fullscreen, run);
}

void CaptureModes::previousArea(std::shared_ptr<CaptureRun> run) {
    const std::optional<LastArea> area = Prefs::lastArea(settings());
    QScreen* screen = area ? ScreenGeometry::screen(area->displayID) : nullptr;
    if (!screen)
        // Nothing stored, or its display is gone: the user selects an area instead.
        return interactiveCapture(run, SelectionMode::area, CaptureKind::area);
    // The stored rectangle is already relative to its display, so it goes to the capture as it is,
    // even if the display has since moved within the desktop.
    coordinator_.environment()
        .captureDisplay(ScreenGeometry::displayID(screen), area->rect,
                        CapturePrefs::captureCursor.value(settings()))
        .then(this, [this, run](QFuture<ScreenImage> done) {
            QString error;
            // The exception is kept beside its text because only its type and code reveal that the
            // display vanished between the lookup above and the grab.
            std::exception_ptr exception;
            if (const auto image = resultOrError(done, error, &exception)) {
                run->markDelivered();
                coordinator_.deliver(*image, CaptureKind::previousArea, run->token());
            } else if (isDisplayGone(exception)) {
                // The run now belongs to the interactive flow, which ends it; returning here keeps
                // the end below from closing it while the overlay is still up.
                return interactiveCapture(run, SelectionMode::area, CaptureKind::area);
            } else {
                coordinator_.reportCaptureFailure(error, *run);
            }
            run->end();
        });
}

void CaptureModes::interactiveCapture(std::shared_ptr<CaptureRun> run, SelectionMode mode,
                                      CaptureKind kind) {
    coordinator_.environment()
        .select(overlayConfiguration(settings(), mode, false))
        .then(this, [this, run, kind](CaptureEnvironment::Selection selection) {
            deliverSelection(
                selectionImage_.image(selection.result, selection.snapshots, kind, true), run);
        });
}

void CaptureModes::timedCapture(std::shared_ptr<CaptureRun> run) {
    coordinator_.environment()
        .select(overlayConfiguration(settings(), SelectionMode::area, false))
        .then(this, [this, run](CaptureEnvironment::Selection selection) {
            // Checked before the countdown starts, as a cancelled selection has no target to count
            // down around.
            if (selection.result.isCancelled())
                return run->end();
            countdownThenCapture(run, selection.result);
        });
}

void CaptureModes::countdownThenCapture(std::shared_ptr<CaptureRun> run,
                                        const SelectionResult& selection) {
    // At least one second is counted: a stored 0 or -3 becomes 1, a stored 5 stays 5.
    const int seconds = std::max<qint64>(1, CapturePrefs::selfTimerSeconds.value(settings()));
    // `selection.window` is dereferenced only for the window kind; any other selection uses its
    // rectangle.
    const bool window = selection.kind == SelectionResult::Kind::window;
    const QRectF around = window ? selection.window->frame : QRectF(selection.rect);
    // The callback copies `selection`, because the caller's reference is gone by the time the
    // countdown ends. The empty snapshot set makes image() take a fresh capture even while
    // freezing is on.
    coordinator_.environment().countdown(
        seconds, around, this, [this, run, selection](bool completed) {
            if (!completed)
                return run->end(); // Esc: nothing captured, the caller hears "cancelled"
            // The image is taken after the countdown; frozen snapshots served the selection.
            deliverSelection(selectionImage_.image(selection, {}, CaptureKind::selfTimer, true),
                             run, CaptureKind::selfTimer);
        });
}

void CaptureModes::allInOneFlow(std::shared_ptr<CaptureRun> run) {
    coordinator_.environment()
        .select(overlayConfiguration(settings(), SelectionMode::area, true))
        .then(this, [this, run](CaptureEnvironment::Selection selection) {
            // The overlay can also return a cancel or a picked window here; those carry no bar
            // action and take the ordinary delivery path.
            if (selection.result.kind == SelectionResult::Kind::allInOne)
                return allInOneAction(run, selection);
            deliverSelection(selectionImage_.image(selection.result, selection.snapshots,
                                                   CaptureKind::area, true),
                             run);
        });
}

void CaptureModes::allInOneAction(std::shared_ptr<CaptureRun> run,
                                  const CaptureEnvironment::Selection& selection) {
    const SelectionResult& result = selection.result;
    const bool whole = isWholeScreen(result);
    // Stored here because the image calls below pass `remember` as false. A whole-screen selection
    // skips this, so the area used by the previous-area action survives it.
    if (!whole)
        Prefs::setLastArea(LastArea{SelectionImage::displayLocal(result.rect, result.screen),
                                    ScreenGeometry::displayID(result.screen)},
                           settings());
    const SelectionResult area = SelectionResult::area(result.rect, result.screen);
    switch (result.action) {
    case AllInOneAction::screenshot:
        // The override applies the whole-screen rule: the same picture is delivered as
        // `fullscreen` or `area` depending on `whole`.
        return deliverSelection(
            selectionImage_.image(area, selection.snapshots, CaptureKind::area, false), run,
            whole ? CaptureKind::fullscreen : CaptureKind::area);
    case AllInOneAction::text:
        selectionImage_.image(area, selection.snapshots, CaptureKind::area, false)
            .then(this, [this, run](QFuture<SelectionImage::Result> done) {
                QString error;
                const auto image = resultOrError(done, error);
                // Only the outer optional needs checking: image() returns an empty result just for
                // a cancelled selection, and `area` is not one.
                if (!image) {
                    coordinator_.reportCaptureFailure(error, *run);
                    return run->end();
                }
                // Recognition continues after this function returns, so its callback ends the run.
                // The run is marked answered only if recognition reports that it replied to the
                // token; otherwise the reply is left to the run.
                coordinator_.textCapture().recognizeAndCopy((*image)->first, std::nullopt,
                                                            run->token(), [run](bool answered) {
                                                                if (answered)
                                                                    run->markAnswered();
                                                                run->end();
                                                            });
            });
        return;
    case AllInOneAction::scrolling:
        if (const auto& start = coordinator_.environment().startScrollingCapture) {
            start(QRectF(result.rect), result.screen, run->token());
            // The scrolling capture answers the request when it ends, not this run.
            run->markAnswered();
        }
        return run->end();
    case AllInOneAction::record:
    case AllInOneAction::gif:
        // Recording receives no token, so the run is not marked answered and simply ends, whether
        // or not a recording starts.
        if (const auto& start = coordinator_.environment().startRecording)
            start(result.action == AllInOneAction::gif, QRectF(result.rect), result.screen);
        return run->end();
    }
    // Each case above returns, so this ends the run for an action value the switch does not list.
    run->end();
}
