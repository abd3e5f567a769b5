#pragma once

#include "background/BackgroundPictures.h"
#include "design/Navigator.h"
#include "recording/VideoEditorWindowController.h"
#include "studio/StudioWindowController.h"

class CaptureCoordinator;
class Defaults;
class HistoryStore;
class LibraryIndexer;

// The application's navigation: each feature's window opened through that feature's own
// entry point, handing itself (and the library) on to the windows that open further ones.
// Editors and pins get `defaults` and `pictures`, Studio and video editor windows the
// services the shell built for them; all of these outlive the navigator.
class AppNavigator final : public Navigator {
public:
    AppNavigator(CaptureCoordinator& capture, LibraryIndexer& indexer, HistoryStore& history,
                 Defaults& defaults, const BackgroundPictures& pictures,
                 const StudioWindowController::Services& studio,
                 const VideoEditorWindowController::Services& videoEditor);

    void openEditor(const ScreenImage& image, std::optional<QUuid> historyID = {},
                    EditorClosed onClose = {}, QObject* onCloseOwner = nullptr) override;
    void pin(const ScreenImage& image, const std::optional<QRectF>& near = {}) override;
    void recognizeAndCopy(const ScreenImage& image, std::optional<QUuid> historyID) override;
    void openLibrary() override;
    void openStudio(const QString& source) override;
    void openVideoEditor(const QString& source, bool gif) override;
    void openSettings() override;

private:
    CaptureCoordinator& capture_;
    LibraryIndexer& indexer_;
    HistoryStore& history_;
    Defaults& defaults_;
    BackgroundPictures pictures_;
    const StudioWindowController::Services& studio_;
    const VideoEditorWindowController::Services& videoEditor_;
};
