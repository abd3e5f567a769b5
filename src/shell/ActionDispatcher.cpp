/*
 * Turns an action value into one call on the subsystem that owns it. A menu item's data is first
 * decoded by menuAction(), which queues perform() on a timer, while other callers enter perform()
 * directly, so both routes meet in the same switch. Scrolling capture, measuring and interval
 * capture pass through requireAccess() here; the other cases forward at once. The services are
 * held by reference and must outlive the dispatcher.
 */
#include "shell/ActionDispatcher.h"

#include "annotate/document/RecentColors.h"
#include "annotate/window/AnnotateWindowController.h"
#include "capture/flow/CaptureCoordinator.h"
#include "core/TestLog.h"
#include "design/Navigator.h"
#include "desktop/DesktopIconsHider.h"
#include "quickaccess/QuickAccessManager.h"
#include "recording/session/RecordingController.h"
#include "scrolling/ScrollCaptureController.h"
#include "shell/DisplayServices.h"
#include "shell/Services.h"
#include "tools/ColorPickerTool.h"
#include "tools/IntervalCapture.h"
#include "tools/MeasureTool.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace {
// The colour picker copies to the clipboard and feeds the editor's recent colours.
ColorPickerTool::Environment colorPickerEnvironment(Replies& replies, Defaults& settings,
                                                    const CaptureService& capture) {
    // The callbacks and pointers refer to the arguments instead of copying them, so replies,
    // settings and capture must stay alive as long as anything uses this environment.
    ColorPickerTool::Environment env;
    env.sample = [&capture](QObject* context, ScreenColorSampler::Done done) {
        ScreenColorSampler::pick(context, std::move(done),
                                 ScreenColorSampler::Sources::system(capture));
    };
    env.copyText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
    env.addRecentColor = [&settings](const QColor& color) { RecentColors::add(color, settings); };
    env.replies = &replies;
    env.settings = &settings;
    return env;
}
} // namespace

ActionDispatcher::ActionDispatcher(Services& services, Environment environment, QObject* parent)
    : QObject(parent)
    , services_(services)
    , environment_(std::move(environment)) {}

bool ActionDispatcher::requireAccess() {
    // An unset screenAccess counts as no access; calling an empty std::function would throw.
    if (environment_.screenAccess && environment_.screenAccess())
        return true;
    if (environment_.showPermissionPrompt)
        environment_.showPermissionPrompt();
    return false;
}

void ActionDispatcher::perform(AppAction action, RequestToken token) {
    // Recorded ahead of the guards, so an entry proves that the action was requested, not that
    // anything started.
    TestLog::record("perform", {{"action", AppActions::rawValue(action)}});
    CaptureCoordinator& capture = services_.capture();
    // Where a tool has two checks, "already running" comes first: a repeated hot key during
    // a running capture or tool never shows the permission prompt.
    switch (action) {
    // With no default label, a compiler's switch warnings can point out an AppAction value that
    // has no case; at run time such a value would do nothing.
    case AppAction::allInOne:
        return capture.allInOne(token);
    case AppAction::captureArea:
        return capture.captureArea(token);
    case AppAction::capturePreviousArea:
        return capture.capturePreviousArea(token);
    case AppAction::captureFullscreen:
        return capture.captureFullscreen(token);
    case AppAction::captureWindow:
        return capture.captureWindow(token);
    case AppAction::selfTimer:
        return capture.selfTimer(token);
    case AppAction::captureText:
        return capture.captureText(token);
    case AppAction::captureTranslate:
        return capture.captureAndTranslate(token);
    case AppAction::scrollingCapture:
        if (services_.scrollCapture().active || !requireAccess())
            return;
        return services_.scrollCapture().start(std::nullopt, nullptr, token);
    case AppAction::recordScreen:
        // The flag is all that separates the two recording actions: false here, true for
        // recordGIF.
        return services_.recording().toggle(false);
    case AppAction::recordGIF:
        return services_.recording().toggle(true);
    case AppAction::pauseRecording:
        return services_.recording().togglePause();
    case AppAction::pickColor:
        return ColorPickerTool::pick(colorPickerEnvironment(services_.bridge(),
                                                            services_.defaults(),
                                                            services_.display().capture()),
                                     token);
    case AppAction::measure: {
        auto& windows = services_.measure().windows;
        // Null entries go first because isEmpty() counts them too: a list holding one null would
        // otherwise read as a running measurement and block the next start. The reference matters,
        // since a copy would leave the tool's own list unpruned.
        windows.removeAll(nullptr);
        if (!windows.isEmpty() || !requireAccess())
            return;
        return services_.measure().start();
    }
    case AppAction::intervalCapture:
        if (services_.interval().busy() || !requireAccess())
            return;
        return services_.interval().start();
    case AppAction::toggleDesktopIcons:
        return services_.iconsHider().toggle();
    case AppAction::restoreOverlay:
        return services_.cards().restoreRecentlyClosed();
    case AppAction::openAnnotate:
        return AnnotateWindowController::openFromFile(services_.editor());
    case AppAction::openHistory:
        return services_.navigator().openLibrary();
    }
}

bool ActionDispatcher::menuAction(const QVariant& representedObject) {
    // The type is compared, not converted: a number is refused although QVariant could turn it
    // into text, and so is an item without data.
    if (representedObject.typeId() != QMetaType::QString)
        return false;
    const auto action = AppActions::fromRawValue(representedObject.toString());
    if (!action)
        return false;
    TestLog::record("menu-action", {{"action", representedObject.toString()}});
    QPointer<ActionDispatcher> self(this);
    // The action is captured by value because the local optional is gone when the timer fires.
    // With this as the context object, destroying the dispatcher during the delay cancels the
    // call.
    QTimer::singleShot(menuActionDelayMs, this, [self, a = *action] {
        if (self)
            self->perform(a);
    });
    // True means scheduled only; perform() applies its guards when the timer fires and may still
    // start nothing.
    return true;
}
