#pragma once

#include "design/Navigator.h"

#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

// A navigator that opens no window: each request is handed to its hook when the test set
// one, and otherwise dropped. Tests and benches watch with it what a feature asked to open.
class FakeNavigator final : public Navigator {
public:
    std::function<void(const ScreenImage& image, std::optional<QUuid> historyID)> onOpenEditor;
    std::function<void(const QString& source)> onOpenStudio;
    std::function<void()> onOpenShortcutSettings;

    void openEditor(const ScreenImage& image, std::optional<QUuid> historyID, EditorClosed,
                    QObject*) override {
        if (onOpenEditor)
            onOpenEditor(image, historyID);
    }
    void pin(const ScreenImage&, const std::optional<QRectF>&) override {}
    void recognizeAndCopy(const ScreenImage&, std::optional<QUuid>) override {}
    void openLibrary() override {}
    void openStudio(const QString& source) override {
        if (onOpenStudio)
            onOpenStudio(source);
    }
    void openVideoEditor(const QString&, bool) override {}
    void openSettings() override {}
    void openShortcutSettings() override {
        if (onOpenShortcutSettings)
            onOpenShortcutSettings();
    }
    void showOnboarding() override {}
    void describe(const ScreenImage&, std::optional<QUuid>) override {}
    void ask(const ScreenImage&) override {}
    void translateText(const ScreenImage&) override {}
    bool intelligenceAvailable() override { return false; }
    void transcribeAndSummarize(const QUuid&) override {}
};
