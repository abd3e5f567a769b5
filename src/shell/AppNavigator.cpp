#include "shell/AppNavigator.h"

#include "annotate/window/AnnotateWindowController.h"
#include "capture/core/CaptureService.h"
#include "capture/flow/CaptureCoordinator.h"
#include "core/ScreenGeometry.h"
#include "history/HistoryStore.h"
#include "history/LibraryIndexer.h"
#include "intelligence/IntelligenceActions.h"
#include "intelligence/Transcription.h"
#include "library/HistoryWindowController.h"
#include "pin/PinController.h"
#include "recording/editor/VideoEditorWindowController.h"
#include "settings/SettingsWindowController.h"
#include "shell/DisplayServices.h"
#include "shell/Services.h"
#include "studio/window/StudioWindowController.h"

AppNavigator::AppNavigator(CaptureCoordinator& capture, LibraryIndexer& indexer,
                           HistoryStore& history, Services& services)
    : capture_(capture)
    , indexer_(indexer)
    , history_(history)
    , services_(services) {}

void AppNavigator::openEditor(const ScreenImage& image, std::optional<QUuid> historyID,
                              EditorClosed onClose, QObject* onCloseOwner) {
    AnnotateWindowController::open(*this, history_, services_.defaults(), services_.pictures(),
                                   image, historyID, std::move(onClose), onCloseOwner);
}

void AppNavigator::pin(const ScreenImage& image, const std::optional<QRectF>& near) {
    PinController::pin(*this, services_.defaults(), image, near);
}

void AppNavigator::recognizeAndCopy(const ScreenImage& image, std::optional<QUuid> historyID) {
    capture_.recognizeAndCopy(image, historyID);
}

void AppNavigator::openLibrary() {
    HistoryWindowController::show(history_, services_.shortcuts(), *this);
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
    SettingsWindowController::show();
}

void AppNavigator::describe(const ScreenImage& image, std::optional<QUuid> historyID) {
    services_.intelligenceTools().describe(image, historyID, &history_);
}

void AppNavigator::ask(const ScreenImage& image) {
    services_.intelligenceTools().ask(image);
}

void AppNavigator::translateText(const ScreenImage& image) {
    services_.intelligenceTools().translateText(image);
}

bool AppNavigator::intelligenceAvailable() {
    return services_.aiModel().isAvailable();
}

void AppNavigator::transcribeAndSummarize(const QUuid& historyID) {
    // An item deleted meanwhile has nothing left to transcribe.
    if (const std::optional<HistoryItem> item = history_.item(historyID))
        Transcription::transcribeAndSummarize(*item, history_, services_.speechEngine(),
                                              services_.aiModel());
}

TextEngine& AppNavigator::textEngine() {
    return services_.textEngine();
}

FaceFinder& AppNavigator::faceFinder() {
    return services_.faceFinder();
}

QFuture<ScreenImage> AppNavigator::captureScreen(QScreen* screen) {
    return services_.display().capture().captureDisplay(ScreenGeometry::displayID(screen),
                                                        std::nullopt, false);
}
