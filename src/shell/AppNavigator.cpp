/*
 * Turns each navigation request into a call on the feature that serves it, adding what that
 * feature needs from the shared services and the library. Nothing is kept between calls except two
 * pointers to the settings window and the welcome guide. These are set after construction and can
 * be null, so requests that need them check first, while the other requests work as soon as the
 * navigator is built.
 */
#include "shell/AppNavigator.h"

#include "annotate/window/AnnotateWindowController.h"
#include "capture/flow/CaptureCoordinator.h"
#include "core/TestLog.h"
#include "history/HistoryStore.h"
#include "history/LibraryIndexer.h"
#include "intelligence/IntelligenceActions.h"
#include "intelligence/Transcription.h"
#include "library/HistoryWindowController.h"
#include "onboarding/OnboardingWindowController.h"
#include "pin/PinController.h"
#include "recording/editor/VideoEditorWindowController.h"
#include "settings/SettingsWindowController.h"
#include "shell/Services.h"
#include "studio/window/StudioWindowController.h"

AppNavigator::AppNavigator(LibraryIndexer& indexer, HistoryStore& history, Services& services)
    : indexer_(indexer)
    , history_(history)
    , services_(services) {}

void AppNavigator::openEditor(const ScreenImage& image, std::optional<QUuid> historyID,
                              EditorClosed onClose, QObject* onCloseOwner) {
    // The callback is moved on, so `onClose` must not be used here after this call.
    AnnotateWindowController::open(services_.editor(), history_, image, historyID,
                                   std::move(onClose), onCloseOwner);
}

void AppNavigator::pin(const ScreenImage& image, const std::optional<QRectF>& near) {
    PinController::pin(services_.windows(), *this, services_.defaults(), image, near);
}

void AppNavigator::recognizeAndCopy(const ScreenImage& image, std::optional<QUuid> historyID) {
    services_.capture().recognizeAndCopy(image, historyID);
}

void AppNavigator::openLibrary() {
    HistoryWindowController::show(services_.windows(), history_, services_.shortcuts(), *this);
    // Items not yet recognised are indexed while the user looks.
    indexer_.backfill();
}

void AppNavigator::openStudio(const QString& source) {
    StudioWindowController::open(services_.studio(), source);
}

void AppNavigator::openVideoEditor(const QString& source, bool gif) {
    VideoEditorWindowController::open(services_.videoEditor(), source, gif);
}

void AppNavigator::openSettings() {
    // The explicit nullopt selects the overload that takes a page; a call without an argument
    // would be this method calling itself for ever.
    openSettings(std::nullopt);
}

void AppNavigator::openShortcutSettings() {
    openSettings(SettingsPage::shortcuts);
}

// Shared end of the two requests above. Without a window the log entry holds the page's text, or
// an empty string when no page was asked for.
void AppNavigator::openSettings(std::optional<SettingsPage> page) {
    if (settings_)
        settings_->open(page);
    else
        TestLog::record("settings-shown", {{"page", page ? toString(*page) : QString()}});
}

void AppNavigator::showOnboarding() {
    if (onboarding_)
        onboarding_->show();
}

// Not an owner: the QPointer turns null by itself when the window is destroyed, and openSettings()
// then takes its logging branch.
void AppNavigator::setSettings(SettingsWindowController* settings) {
    settings_ = settings;
}

// Held like the settings window, but showOnboarding() does nothing at all, not even a log entry,
// while this is null.
void AppNavigator::setOnboarding(OnboardingWindowController* onboarding) {
    onboarding_ = onboarding;
}

void AppNavigator::describe(const ScreenImage& image, std::optional<QUuid> historyID) {
    services_.intelligenceTools().describe(image, historyID, &history_);
}

void AppNavigator::ask(const ScreenImage& image) {
    services_.intelligenceTools().ask(image, services_.windows());
}

void AppNavigator::translateText(const ScreenImage& image) {
    services_.intelligenceTools().translateText(image);
}

bool AppNavigator::intelligenceAvailable() {
    return services_.aiModel().isAvailable();
}

// The item is looked up by id at the moment of the call. `item` is a local copy that ends with the
// if statement, so a reference to it must not be kept beyond the call.
void AppNavigator::transcribeAndSummarize(const QUuid& historyID) {
    // An item deleted meanwhile has nothing left to transcribe.
    if (const std::optional<HistoryItem> item = history_.item(historyID))
        Transcription::transcribeAndSummarize(*item, history_, services_.speechEngine(),
                                              services_.aiModel(), services_.windows());
}
