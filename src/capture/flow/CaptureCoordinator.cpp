/*
 * Guards the capture flows so that they run one at a time. The capture actions go through run,
 * which checks that no flow is active and that the screen can be read, then hands the flow a
 * CaptureRun carrying the request token. When that run ends, runEnded frees the coordinator and
 * cancels a request still without an answer. Delivery and text recognition can also be called
 * directly, outside this guard.
 */
#include "capture/flow/CaptureCoordinator.h"

#include "capture/core/CaptureRun.h"
#include "capture/flow/CaptureDelivery.h"
#include "capture/flow/CaptureModes.h"
#include "capture/flow/SelectionImage.h"
#include "capture/flow/TextCapture.h"
#include "core/TestLog.h"

// The members are initialised in the order the header declares them. The selection image must stay
// ahead of the modes and the text capture, since both constructors receive it dereferenced.
CaptureCoordinator::CaptureCoordinator(CaptureEnvironment environment, QObject* parent)
    : QObject(parent)
    , environment_(std::move(environment))
    , delivery_(new CaptureDelivery(*this))
    , selectionImage_(new SelectionImage(*this))
    , modes_(new CaptureModes(*this, *selectionImage_))
    , text_(new TextCapture(*this, *selectionImage_)) {}

CaptureCoordinator::~CaptureCoordinator() = default;

void CaptureCoordinator::setEnvironment(CaptureEnvironment environment) {
    environment_ = std::move(environment);
}

void CaptureCoordinator::run(const char* entry, Flow flow, RequestToken token) {
    // Recorded ahead of the checks, so dropped and refused actions appear in the log too;
    // "capture-flow" entries appear just for flows that start.
    TestLog::record(QStringLiteral("capture-request"), {{"entry", QLatin1String(entry)}});
    if (busy_)
        return; // one flow at a time; the repeated action is dropped without a message
    // A refusal here leaves the busy flag unset, so the next action is tried afresh once access is
    // granted.
    if (!environment_.screenAccess()) {
        environment_.showPermissionPrompt();
        environment_.bridge().fail(QStringLiteral("The screen cannot be read."), token);
        return;
    }
    // Set before the flow is called, because a flow may end its run before returning; setting it
    // afterwards would leave the coordinator busy for good.
    busy_ = true;
    TestLog::record(QStringLiteral("capture-flow"),
                    {{"entry", QLatin1String(entry)}, {"state", "started"}});
    flow(std::make_shared<CaptureRun>(token, [this](const CaptureRun& run) { runEnded(run); }));
}

void CaptureCoordinator::runEnded(const CaptureRun& run) {
    busy_ = false;
    TestLog::record(QStringLiteral("capture-flow"), {{"state", "ended"}});
    // A run already marked as answered, for example by reportCaptureFailure, must not get a second
    // reply.
    if (!run.answered())
        environment_.bridge().cancel(run.token());
}

void CaptureCoordinator::reportCaptureFailure(const QString& reason, CaptureRun& run) {
    // Access is asked for again because it may have been lost since run checked it; the prompt
    // then helps more than the reason would.
    if (environment_.screenAccess())
        environment_.message(QStringLiteral("Capture failed"), reason, CaptureMessages::warning,
                             CaptureMessages::warningSeconds);
    else
        environment_.showPermissionPrompt();
    environment_.bridge().fail(reason, run.token());
    // Keeps runEnded from following the failure with a cancellation.
    run.markAnswered();
}

void CaptureCoordinator::allInOne(RequestToken token) {
    run(
        "allInOne", [this](auto run) { modes_->allInOneFlow(run); }, token);
}

void CaptureCoordinator::captureArea(RequestToken token) {
    run(
        "captureArea",
        [this](auto run) {
            modes_->interactiveCapture(run, SelectionMode::area, CaptureKind::area);
        },
        token);
}

void CaptureCoordinator::capturePreviousArea(RequestToken token) {
    run(
        "capturePreviousArea", [this](auto run) { modes_->previousArea(run); }, token);
}

void CaptureCoordinator::captureFullscreen(RequestToken token) {
    run(
        "captureFullscreen", [this](auto run) { modes_->fullscreen(run); }, token);
}

void CaptureCoordinator::captureWindow(RequestToken token) {
    run(
        "captureWindow",
        [this](auto run) {
            modes_->interactiveCapture(run, SelectionMode::window, CaptureKind::window);
        },
        token);
}

void CaptureCoordinator::selfTimer(RequestToken token) {
    run(
        "selfTimer", [this](auto run) { modes_->timedCapture(run); }, token);
}

void CaptureCoordinator::captureText(RequestToken token) {
    run(
        "captureText", [this](auto run) { text_->textCapture(run, false); }, token);
}

void CaptureCoordinator::captureAndTranslate(RequestToken token) {
    run(
        "captureAndTranslate", [this](auto run) { text_->textCapture(run, true); }, token);
}

// Leaves the busy flag alone, so a caller may deliver an image whether or not a flow is running.
void CaptureCoordinator::deliver(const ScreenImage& image, CaptureKind kind, RequestToken token) {
    delivery_->deliver(image, kind, token);
}

void CaptureCoordinator::recognizeAndCopy(const ScreenImage& image, std::optional<QUuid> historyID,
                                          RequestToken token) {
    text_->recognizeAndCopy(image, historyID, token);
}
