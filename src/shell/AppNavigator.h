#pragma once

#include "design/Navigator.h"
#include "settings/SettingsPage.h"

#include <QPointer>
#include <optional>

class HistoryStore;
class LibraryIndexer;
class OnboardingWindowController;
class Services;
class SettingsWindowController;

// The application's navigation: each feature's window opened through that feature's own
// entry point, handing itself (and the library) on to the windows that open further ones.
// Everything the windows it opens are handed comes from `services`, which outlives the
// navigator: the window keeper, the editor's, the Studio's and the video editor's services,
// the defaults of pins and the model's commands. The settings window and the welcome guide
// are made at start-up and handed to it.
class AppNavigator final : public Navigator {
public:
    AppNavigator(LibraryIndexer& indexer, HistoryStore& history, Services& services);

    void openEditor(const ScreenImage& image, std::optional<QUuid> historyID = {},
                    EditorClosed onClose = {}, QObject* onCloseOwner = nullptr) override;
    void pin(const ScreenImage& image, const std::optional<QRectF>& near = {}) override;
    void recognizeAndCopy(const ScreenImage& image, std::optional<QUuid> historyID) override;
    void openLibrary() override;
    void openStudio(const QString& source) override;
    void openVideoEditor(const QString& source, bool gif) override;
    void openSettings() override;
    void openShortcutSettings() override;
    // The settings window on `page` (when given). Without a settings window (a process that
    // never made one) the request is only logged.
    void openSettings(std::optional<SettingsPage> page);
    // The welcome guide; nothing without one.
    void showOnboarding() override;
    void setSettings(SettingsWindowController* settings);
    void setOnboarding(OnboardingWindowController* onboarding);
    void describe(const ScreenImage& image, std::optional<QUuid> historyID) override;
    void ask(const ScreenImage& image) override;
    void translateText(const ScreenImage& image) override;
    bool intelligenceAvailable() override;
    void transcribeAndSummarize(const QUuid& historyID) override;

private:
    LibraryIndexer& indexer_;
    HistoryStore& history_;
    Services& services_;
    QPointer<SettingsWindowController> settings_;
    QPointer<OnboardingWindowController> onboarding_;
};
