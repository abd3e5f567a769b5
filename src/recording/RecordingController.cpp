/*
 * Session commands only hand StandIn a name for the call, with the GIF or discard variant chosen
 * by the flag. Imports do real work: both go through one MediaImport, built on first use and kept
 * as long as the controller, and an added file comes back through presentImport.
 */
#include "recording/RecordingController.h"

#include "core/StandIn.h"
#include "history/HistoryStore.h"
#include "recording/MediaImport.h"

RecordingController& RecordingController::shared() {
    static RecordingController controller;
    return controller;
}

void RecordingController::stop() {
    StandIn::called(discardOnStop ? "RecordingController.stop(discard)"
                                  : "RecordingController.stop");
}

void RecordingController::toggle(bool gif) {
    StandIn::called(gif ? "RecordingController.toggle(gif)" : "RecordingController.toggle");
}

void RecordingController::togglePause() {
    StandIn::called("RecordingController.togglePause");
}

void RecordingController::start(bool gif, const QRectF&, QScreen*) {
    StandIn::called(gif ? "RecordingController.start(gif)" : "RecordingController.start");
}

RecordingController::RecordingController() = default;
RecordingController::~RecordingController() = default;

MediaImport& RecordingController::importer() {
    if (!importer_)
        importer_ = std::make_unique<MediaImport>(
            HistoryStore::shared(),
            [this](const ImportedMedia& media) {
                // Looked up when an import reports, not when the importer is made, so the shell
                // may set or replace it later; while it is empty no card is shown.
                if (presentImport)
                    presentImport(media);
            });
    return *importer_;
}

QFuture<bool> RecordingController::importMedia(const QString& path) {
    return importer().importMedia(path);
}

QFuture<std::optional<QString>> RecordingController::importForStudio(const QString& path) {
    return importer().importForStudio(path);
}
