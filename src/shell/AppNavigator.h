#pragma once

#include "background/BackgroundPictures.h"
#include "design/Navigator.h"
#include "recording/editor/VideoEditorWindowController.h"
#include "studio/window/StudioWindowController.h"

class CaptureCoordinator;
class Defaults;
class HistoryStore;
class LibraryIndexer;
class Services;

// The application's navigation: each feature's window opened through that feature's own
// entry point, handing itself (and the library) on to the windows that open further ones.
// Everything the windows it opens are handed comes from `services`, which outlives the
// navigator: the defaults and background pictures of editors and pins, the Studio's and the
// video editor's services, the model's commands and the engines.
class AppNavigator final : public Navigator {
public:
    AppNavigator(CaptureCoordinator& capture, LibraryIndexer& indexer, HistoryStore& history,
                 Services& services);

    void openEditor(const ScreenImage& image, std::optional<QUuid> historyID = {},
                    EditorClosed onClose = {}, QObject* onCloseOwner = nullptr) override;
    void pin(const ScreenImage& image, const std::optional<QRectF>& near = {}) override;
    void recognizeAndCopy(const ScreenImage& image, std::optional<QUuid> historyID) override;
    void openLibrary() override;
    void openStudio(const QString& source) override;
    void openVideoEditor(const QString& source, bool gif) override;
    void openSettings() override;
    void describe(const ScreenImage& image, std::optional<QUuid> historyID) override;
    void ask(const ScreenImage& image) override;
    void translateText(const ScreenImage& image) override;
    bool intelligenceAvailable() override;
    void transcribeAndSummarize(const QUuid& historyID) override;
    TextEngine& textEngine() override;
    FaceFinder& faceFinder() override;
    QFuture<ScreenImage> captureScreen(QScreen* screen) override;

private:
    CaptureCoordinator& capture_;
    LibraryIndexer& indexer_;
    HistoryStore& history_;
    Services& services_;
};
