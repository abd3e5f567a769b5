#pragma once

#include "design/Navigator.h"

class CaptureCoordinator;
class HistoryStore;
class LibraryIndexer;
class ShortcutStore;

// The application's navigation: each feature's window opened through that feature's own
// entry point, handing itself (and the library) on to the windows that open further ones.
class AppNavigator final : public Navigator {
public:
    // The Library shows `shortcuts`; the navigator keeps it and uses it only once the
    // Library opens.
    AppNavigator(CaptureCoordinator& capture, LibraryIndexer& indexer, HistoryStore& history,
                 ShortcutStore& shortcuts);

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
    ShortcutStore& shortcuts_;
};
