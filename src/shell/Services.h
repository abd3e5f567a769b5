#pragma once

#include "annotate/window/AnnotateWindowController.h"
#include "background/BackgroundPictures.h"
#include "design/WindowKeeper.h"
#include "hotkeys/HotKeyCenter.h"
#include "hotkeys/ShortcutStore.h"
#include "platform/hotkeys/KeyboardLayout.h"
#include "recording/editor/VideoEditorWindowController.h"
#include "recording/session/RecordingController.h"
#include "shell/AppNavigator.h"
#include "shell/CLIBridge.h"
#include "studio/window/StudioWindowController.h"
#include "tools/IntervalCapture.h"
#include "updates/Updater.h"

#include <memory>

class BarcodeReader;
class CaptureCoordinator;
class Defaults;
class DesktopIconsHider;
class DisplayServices;
class FaceFinder;
class HistoryStore;
class HotKeyCenter;
class LanguageModel;
class LibraryIndexer;
class MeasureTool;
class QuickAccessManager;
class ScrollCaptureController;
class ShortcutStore;
class SoundPlayer;
class SpeechEngine;
class TextEngine;
struct CaptureEnvironment;
namespace AIService {
struct Model;
}
namespace IntelligenceActions {
struct Tools;
}
namespace SensitiveDetector {
struct Engines;
}

// The application's long-lived services, each built once and handed to the features that
// use them: the command-line bridge, the library indexer, the capture coordinator with the
// real capture environment, the keeper of the open windows, the navigation between feature
// windows and the quick-access cards. The application owns one for its whole run; tests
// build their own. GUI thread only.
class Services {
public:
    // `defaults` are the user defaults handed to the features that keep settings, `history`
    // the capture library every feature is handed; both must outlive the services.
    // `cliFolder` is where command-line answers go; the default is the bridge's own.
    Services(Defaults& defaults, HistoryStore& history, const QString& cliFolder = {});
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    Defaults& defaults() { return defaults_; }
    CLIBridge& bridge() { return bridge_; }
    LibraryIndexer& indexer() { return *indexer_; }
    CaptureCoordinator& capture() { return *capture_; }
    // The application's open windows, and the navigation that opens them.
    WindowKeeper& windows() { return windows_; }
    AppNavigator& navigator() { return *navigator_; }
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
    // The recognition, speech, sound and model services of the platform, one each for the
    // process. Each is made on first use, so that asking for one at start does not load the
    // media and recognition back ends on the GUI thread, and none but the model client (which
    // joins its thread at exit) is destroyed before the process ends, as work on pool threads
    // may still use them while the application quits.
    TextEngine& textEngine();
    const BarcodeReader& barcodeReader();
    FaceFinder& faceFinder();
    SpeechEngine& speechEngine();
    SoundPlayer& soundPlayer();
    LanguageModel& languageModel();
    // The model client with these defaults, and with the text engines, as the intelligence
    // features take them.
    AIService::Model aiModel();
    IntelligenceActions::Tools intelligenceTools();
    // The one recording session, interval capture and pixel ruler of the application.
    RecordingController& recording() { return *recording_; }
    IntervalCapture& interval() { return *interval_; }
    MeasureTool& measure() { return *measure_; }
    // The update checks of this build, keeping their choice in the defaults.
    Updater& updater() { return *updater_; }
    // The global hot keys and the table of shortcuts, kept in the defaults, that names its
    // keys in the X server's layout; the library view reads the table too.
    HotKeyCenter& hotKeys() { return hotKeys_; }
    ShortcutStore& shortcuts() { return shortcuts_; }
    // The X server's keyboard layout, which names keys wherever they are shown; nullptr
    // without a display or without XKB.
    KeyboardLayout* keyboardLayout() { return keyboardLayout_.get(); }
    // The display server's services (connection, screen source, window list, capture
    // service, the overlay's expose filter): one for the process, made on first use and
    // never destroyed, as grabs on pool threads may still use them while the application
    // quits.
    DisplayServices& display();
    // The text and face engines that redaction searches pictures with.
    SensitiveDetector::Engines sensitiveEngines();
    // Stops the process's text recognition for good, if it was ever started: running work
    // ends and is joined while everything it uses still exists. Called on quit.
    static void stopRecognition();
    // The caches background fills draw from (the editor, the Studio, window captures,
    // redactions). Made on first use for the process and never destroyed, as exports on
    // pool threads may still draw from them while the application quits.
    const BackgroundPictures& pictures();
    // What editor windows are opened over: the window keeper, the navigator, these defaults
    // and pictures, the text and face engines and the screen capture.
    AnnotateWindowController::Services editor();
    // What the Studio and the video editor windows are opened over: the library, these
    // defaults and pictures, the recording session's import. Tests may change parts of them
    // before a window opens.
    StudioWindowController::Services& studio() { return studio_; }
    VideoEditorWindowController::Services& videoEditor() { return videoEditor_; }

private:
    // The capture flows' reach into the rest of the application.
    CaptureEnvironment captureEnvironment();
    // Interval capture's: the machine's, with the recording session's import.
    IntervalCapture::Environment intervalEnvironment();

    Defaults& defaults_;
    // Before everything that opens a window, after all of it is gone.
    WindowKeeper windows_;
    CLIBridge bridge_;
    std::unique_ptr<LibraryIndexer> indexer_;
    std::unique_ptr<AppNavigator> navigator_;
    std::unique_ptr<CaptureCoordinator> capture_;
    std::unique_ptr<QuickAccessManager> cards_;
    HistoryStore& history_;
    std::unique_ptr<DesktopIconsHider> iconsHider_;
    std::unique_ptr<ScrollCaptureController> scrollCapture_;
    std::unique_ptr<RecordingController> recording_;
    std::unique_ptr<IntervalCapture> interval_;
    std::unique_ptr<MeasureTool> measure_;
    std::unique_ptr<Updater> updater_ =
        std::make_unique<Updater>(defaults_, UpdateConfiguration::fromBuild());
    std::unique_ptr<KeyboardLayout> keyboardLayout_;
    HotKeyCenter hotKeys_;
    ShortcutStore shortcuts_;
    // Built after the navigator, which reads them only when it opens a window, once the
    // constructor has run.
    StudioWindowController::Services studio_ = studioServices();
    VideoEditorWindowController::Services videoEditor_ = videoEditorServices();
    StudioWindowController::Services studioServices();
    VideoEditorWindowController::Services videoEditorServices();
};
