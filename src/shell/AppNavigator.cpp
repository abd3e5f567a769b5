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
                           HistoryStore& history, ShortcutStore& shortcuts)
    : capture_(capture)
    , indexer_(indexer)
    , history_(history)
    , shortcuts_(shortcuts) {}

void AppNavigator::openEditor(const ScreenImage& image, std::optional<QUuid> historyID,
                              EditorClosed onClose, QObject* onCloseOwner) {
    AnnotateWindowController::open(*this, history_, image, historyID, std::move(onClose),
                                   onCloseOwner);
}

void AppNavigator::pin(const ScreenImage& image, const std::optional<QRectF>& near) {
    PinController::pin(*this, image, near);
}

void AppNavigator::recognizeAndCopy(const ScreenImage& image, std::optional<QUuid> historyID) {
    capture_.recognizeAndCopy(image, historyID);
}

void AppNavigator::openLibrary() {
    HistoryWindowController::show(history_, shortcuts_, *this);
    // Items not yet recognised are indexed while the user looks.
    indexer_.backfill();
}

void AppNavigator::openStudio(const QString& source) {
    StudioWindowController::open(source);
}

void AppNavigator::openVideoEditor(const QString& source, bool gif) {
    VideoEditorWindowController::open(source, gif);
}

void AppNavigator::openSettings() {
    SettingsWindowController::show();
}
