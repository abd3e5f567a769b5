#include "shell/AppNavigator.h"

#include "annotate/AnnotateWindowController.h"
#include "capture/CaptureCoordinator.h"
#include "history/LibraryIndexer.h"
#include "library/HistoryWindowController.h"
#include "pin/PinController.h"
#include "recording/VideoEditorWindowController.h"
#include "settings/SettingsWindowController.h"
#include "studio/StudioWindowController.h"

AppNavigator::AppNavigator(CaptureCoordinator& capture, LibraryIndexer& indexer,
                           HistoryStore& history, Defaults& defaults,
                           const BackgroundPictures& pictures,
                           const StudioWindowController::Services& studio,
                           const VideoEditorWindowController::Services& videoEditor)
    : capture_(capture)
    , indexer_(indexer)
    , history_(history)
    , defaults_(defaults)
    , pictures_(pictures)
    , studio_(studio)
    , videoEditor_(videoEditor) {}

void AppNavigator::openEditor(const ScreenImage& image, std::optional<QUuid> historyID,
                              EditorClosed onClose, QObject* onCloseOwner) {
    AnnotateWindowController::open(*this, history_, defaults_, pictures_, image, historyID,
                                   std::move(onClose), onCloseOwner);
}

void AppNavigator::pin(const ScreenImage& image, const std::optional<QRectF>& near) {
    PinController::pin(*this, defaults_, image, near);
}

void AppNavigator::recognizeAndCopy(const ScreenImage& image, std::optional<QUuid> historyID) {
    capture_.recognizeAndCopy(image, historyID);
}

void AppNavigator::openLibrary() {
    HistoryWindowController::show(history_, *this);
    // Items not yet recognised are indexed while the user looks.
    indexer_.backfill();
}

void AppNavigator::openStudio(const QString& source) {
    StudioWindowController::open(studio_, source);
}

void AppNavigator::openVideoEditor(const QString& source, bool gif) {
    VideoEditorWindowController::open(videoEditor_, source, gif);
}

void AppNavigator::openSettings() {
    SettingsWindowController::show();
}
