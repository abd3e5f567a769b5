#include "shell/Services.h"

#include "annotate/ImageRedaction.h"
#include "capture/CaptureCoordinator.h"
#include "capture/CaptureEnvironment.h"
#include "capture/CaptureService.h"
#include "capture/Countdown.h"
#include "capture/PermissionPrompt.h"
#include "capture/SystemCaptureSources.h"
#include "core/ScreenGeometry.h"
#include "design/HUD.h"
#include "desktop/DesktopIconsHider.h"
#include "export/ImageExport.h"
#include "history/HistoryStore.h"
#include "history/LibraryIndexer.h"
#include "intelligence/IntelligenceActions.h"
#include "ocr/TextRecognizer.h"
#include "platform/display/DisplayConnection.h"
#include "quickaccess/QuickAccessManager.h"
#include "recording/MediaImport.h"
#include "shell/AppNavigator.h"
#include "shell/LibraryIndexerSources.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

Services::Services(Defaults& defaults, const QString& cliFolder)
    : defaults_(defaults)
    , bridge_(cliFolder)
    , indexer_(std::make_unique<LibraryIndexer>(HistoryStore::shared(),
                                                LibraryIndexerSources::application()))
    // The environment's destinations reach the navigator and the cards only once a capture
    // is delivered, after all three exist.
    , capture_(std::make_unique<CaptureCoordinator>(captureEnvironment()))
    , navigator_(std::make_unique<AppNavigator>(*capture_, *indexer_))
    , cards_(std::make_unique<QuickAccessManager>(*navigator_)) {}

Services::~Services() = default;

Navigator& Services::navigator() {
    return *navigator_;
}

CaptureEnvironment Services::captureEnvironment() {
    CaptureEnvironment env;
    env.screenAccess = [] {
        return !DisplayConnection::problem().has_value() && CaptureService::hasScreenAccess();
    };
    // The alert is modal: it runs from the event loop once the caller has returned.
    env.showPermissionPrompt = [] { QTimer::singleShot(0, [] { PermissionPrompt::show(); }); };
    env.captureDisplay = CaptureService::captureDisplay;
    env.captureWindow = CaptureService::captureWindow;
    env.captureWallpaper = CaptureService::captureWallpaper;
    env.select = [](const SelectionOverlayController::Configuration& configuration) {
        auto* overlay = new SelectionOverlayController(configuration);
        QFuture<void> ready =
            overlay->needsStills() ? overlay->loadSnapshots() : QtFuture::makeReadyFuture();
        return ready.then(overlay, [overlay] { return overlay->run(); })
            .unwrap()
            .then(overlay, [overlay](SelectionResult result) {
                overlay->deleteLater();
                return CaptureEnvironment::Selection{result, overlay->snapshots()};
            });
    };
    env.countdown = Countdown::run;
    env.recognize = TextRecognizer::recognize;
    env.encodePng = ImageExport::pngAsync;
    env.addToLibrary = [](const ScreenImage& image, CaptureKind kind, const EncodedPng& png) {
        return HistoryStore::shared().add(image, kind, png);
    };
    env.enqueueForIndexing = [this](const QUuid& id) { indexer_->enqueue(id); };
    env.setOCRText = [](const QString& text, const QUuid& id) {
        HistoryStore::shared().setOCRText(text, id);
    };
    env.bridge = [this]() -> Replies& { return bridge_; };
    env.copyImage = [](const ScreenImage& image, const EncodedPng& png) {
        ImageExport::copyToPasteboard(image, png);
    };
    env.copyText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
    env.save = [](const ScreenImage& image, const QString& prefix, const EncodedPng& png) {
        return ImageExport::saveToDefaultLocationAsync(image, prefix, png);
    };
    env.openEditor = [this](const ScreenImage& image, const QUuid& historyID) {
        navigator_->openEditor(image, historyID);
    };
    env.presentCard = [this](const ScreenImage& image, const QUuid& historyID,
                             const std::optional<QString>& savedPath) {
        cards_->present(QuickAccessEntry{image, historyID, savedPath, std::nullopt});
    };
    env.redact = [this](const ScreenImage& image) {
        return ImageRedaction::redactWith(image, defaults_, BackgroundPictures::shared())
            .then([](const ImageRedaction::Result& result) {
                return CaptureEnvironment::Redaction{result.image, result.summary};
            });
    };
    env.smartRename = IntelligenceActions::smartRename;
    env.savedFileRenamed = [this](const QString& from, const QString& to) {
        cards_->savedFileRenamed(from, to);
    };
    env.translate = IntelligenceActions::translateText;
    env.message = [](const QString& title, const QString& detail, const QString& symbol,
                     double seconds) { HUD::show(title, detail, symbol, seconds); };
    return env;
}

RecordingController::Environment Services::recordingEnvironment() {
    RecordingController::Environment env = RecordingController::Environment::defaults();
    env.settings = &defaults_;
    const CaptureEnvironment capture = captureEnvironment();
    env.screenAccess = capture.screenAccess;
    env.showPermissionPrompt = capture.showPermissionPrompt;
    env.select = [](const QString& hint, bool frozen) {
        SelectionOverlayController::Configuration configuration;
        configuration.mode = SelectionMode::area;
        configuration.allowModeSwitch = true;
        configuration.frozen = frozen;
        configuration.clickSelectsScreen = true;
        configuration.hint = hint;
        configuration.allInOne = false;
        return SelectionOverlayController::select(configuration)
            .then([](const SelectionResult& result) {
                RecordingController::Selection selection;
                if (result.kind == SelectionResult::Kind::window && result.window) {
                    selection.kind = RecordingController::Selection::Kind::window;
                    selection.windowID = result.window->id;
                    selection.windowFrame = result.window->frame;
                } else if (result.kind == SelectionResult::Kind::area) {
                    selection.kind = RecordingController::Selection::Kind::area;
                    selection.rect = QRectF(result.rect);
                    selection.screen = result.screen;
                }
                return selection;
            });
    };
    env.countdown = Countdown::run;
    env.displayID = [](QScreen* screen) { return ScreenGeometry::displayID(screen); };
    env.sources = []() -> CaptureSources& {
        static SystemCaptureSources sources;
        return sources;
    };
    env.iconsHidden = [] { return DesktopIconsHider::shared().isHidden(); };
    env.hideIcons = [] { return DesktopIconsHider::shared().hide(false); };
    env.showIcons = [] { DesktopIconsHider::shared().show(false); };
    env.iconWindowNumbers = [] { return DesktopIconsHider::shared().windowNumbers(); };
    env.openStudio = [this](const QString& video) { navigator_->openStudio(video); };
    env.presentCard = [this](const ImportedMedia& media) {
        QuickAccessEntry entry;
        entry.image = media.image;
        entry.historyID = media.historyID;
        entry.savedURL = media.savedPath;
        entry.media =
            MediaAttachment{media.file, media.source.isEmpty() ? media.file : media.source,
                            media.duration, media.isGIF};
        cards_->present(entry);
    };
    return env;
}
