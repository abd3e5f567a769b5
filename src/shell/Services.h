#pragma once

#include "recording/RecordingController.h"
#include "shell/CLIBridge.h"

#include <memory>

class AppNavigator;
class CaptureCoordinator;
class Defaults;
class DesktopIconsHider;
class HistoryStore;
class LibraryIndexer;
class Navigator;
class QuickAccessManager;
class ScrollCaptureController;
struct CaptureEnvironment;

// The application's long-lived services, each built once and handed to the features that
// use them: the command-line bridge, the library indexer, the capture coordinator with the
// real capture environment, the navigation between feature windows and the quick-access
// cards. The
// application owns one for its whole run; tests build their own. GUI thread only.
class Services {
public:
    // `cliFolder` is where command-line answers go; the default is the bridge's own.
    // `defaults` are the user defaults handed to the features that keep settings.
    explicit Services(Defaults& defaults, const QString& cliFolder = {});
    // The same over `history`, the capture library every feature is handed (the
    // application's own in the first form).
    Services(Defaults& defaults, HistoryStore& history, const QString& cliFolder = {});
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    Defaults& defaults() { return defaults_; }
    CLIBridge& bridge() { return bridge_; }
    LibraryIndexer& indexer() { return *indexer_; }
    CaptureCoordinator& capture() { return *capture_; }
    Navigator& navigator();
    QuickAccessManager& cards() { return *cards_; }
    // The recording session's reach into the rest of the application: screen access and its
    // prompt, the selection overlay, the countdown, the displays and capture sources, the
    // desktop icons, the Studio and the cards.
    RecordingController::Environment recordingEnvironment();
    HistoryStore& history() { return history_; }
    // The cover over the desktop icons, made with the services.
    DesktopIconsHider& iconsHider() { return *iconsHider_; }
    // The scrolling capture: it delivers through the capture coordinator and answers
    // through the bridge.
    ScrollCaptureController& scrollCapture() { return *scrollCapture_; }

private:
    // The capture flows' reach into the rest of the application.
    CaptureEnvironment captureEnvironment();

    Defaults& defaults_;
    CLIBridge bridge_;
    std::unique_ptr<LibraryIndexer> indexer_;
    std::unique_ptr<CaptureCoordinator> capture_;
    std::unique_ptr<AppNavigator> navigator_;
    std::unique_ptr<QuickAccessManager> cards_;
    HistoryStore& history_;
    std::unique_ptr<DesktopIconsHider> iconsHider_;
    std::unique_ptr<ScrollCaptureController> scrollCapture_;
};
