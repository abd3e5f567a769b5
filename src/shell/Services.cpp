/*
 * Builds the application's services and connects them through structs of callbacks, one for each
 * feature. Most callbacks capture `this` and look a service up when they run, which lets a service
 * built early reach one built later; Services must therefore outlive whoever holds them. Stills
 * reach the library, the indexer and the cards through captureEnvironment(), recordings reach the
 * cards through recordingEnvironment(). The recognition engines, the display services and the
 * background pictures are function statics, shared by the whole process and made at the first
 * call.
 */
#include "shell/Services.h"

#include "annotate/document/ImageRedaction.h"
#include "background/BackgroundCaches.h"
#include "capture/core/CaptureService.h"
#include "capture/core/Sound.h"
#include "capture/flow/CaptureCoordinator.h"
#include "capture/flow/CaptureEnvironment.h"
#include "capture/flow/SystemCaptureSources.h"
#include "capture/selection/Countdown.h"
#include "capture/selection/PermissionPrompt.h"
#include "core/ScreenGeometry.h"
#include "design/HUD.h"
#include "desktop/DesktopIconsHider.h"
#include "export/ImageExport.h"
#include "history/HistoryStore.h"
#include "history/LibraryIndexer.h"
#include "hotkeys/HotKeyCenter.h"
#include "hotkeys/ShortcutStore.h"
#include "hotkeys/SystemScreenshotShortcuts.h"
#include "intelligence/AIService.h"
#include "intelligence/IntelligenceActions.h"
#include "intelligence/SensitiveDetector.h"
#include "ocr/TextRecognizer.h"
#include "platform/ai/LanguageModel.h"
#include "platform/capture/ScreenSource.h"
#include "platform/display/DisplayConnection.h"
#include "platform/faces/FaceFinder.h"
#include "platform/hotkeys/HotKeyGrabber.h"
#include "platform/media/MediaProbeCache.h"
#include "platform/ocr/BarcodeReader.h"
#include "platform/ocr/TextEngine.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/speech/SpeechEngine.h"
#include "quickaccess/QuickAccessManager.h"
#include "recording/core/MediaImport.h"
#include "recording/editor/VideoEditorWindowController.h"
#include "scrolling/ScrollCaptureController.h"
#include "shell/AppNavigator.h"
#include "shell/DisplayServices.h"
#include "shell/LibraryIndexerSources.h"
#include "studio/render/OnDeviceMediaEngine.h"
#include "studio/window/DialogFileChooser.h"
#include "studio/window/StudioWindowController.h"
#include "tools/MeasureTool.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <atomic>

namespace {
// The scrolling capture delivers its page like any capture and answers through the bridge.
ScrollCaptureController::Environment scrollCaptureEnvironment(CaptureCoordinator& capture,
                                                              Replies& replies,
                                                              const Defaults& defaults,
                                                              DisplayServices& display) {
    // Starts from the system environment and adds the delivery. `capture` and `replies` are kept
    // by reference and by pointer, so both must outlive the environment; the token travels with
    // the page unchanged.
    ScrollCaptureController::Environment env = ScrollCaptureController::Environment::system(
        defaults, display.capture(), display.overlaySources(), display.connection());
    env.deliver = [&capture](const ScreenImage& page, RequestToken token) {
        capture.deliver(page, CaptureKind::scrolling, token);
    };
    env.replies = &replies;
    return env;
}
} // namespace

// Order matters where an initializer uses another member at once: captureEnvironment() stores the
// navigator's pointer, the cards take the navigator, the scrolling capture takes the coordinator,
// and the grabber and the shortcuts take the keyboard layout's pointer. The members used must be
// initialized first, and C++ follows their declaration in the class, not this list. A member used
// only inside callbacks may come later.
Services::Services(Defaults& defaults, HistoryStore& history, const QString& cliFolder)
    : defaults_(defaults)
    , bridge_(cliFolder, defaults)
    , indexer_(std::make_unique<LibraryIndexer>(
          history,
          LibraryIndexerSources::application(defaults, [this] { return intelligenceTools(); })))
    // The navigator reaches the capture coordinator and reads the shortcut table, built
    // last, only once it opens a window.
    , navigator_(std::make_unique<AppNavigator>(*indexer_, history, *this))
    // The environment's destinations reach the cards only once a capture is delivered,
    // after they exist.
    , capture_(std::make_unique<CaptureCoordinator>(captureEnvironment()))
    , cards_(std::make_unique<QuickAccessManager>(*navigator_, history, defaults, pictures()))
    , history_(history)
    , iconsHider_(std::make_unique<DesktopIconsHider>(
          DesktopIconsHider::Environment::system(display().capture())))
    , scrollCapture_(std::make_unique<ScrollCaptureController>(
          scrollCaptureEnvironment(*capture_, bridge_, defaults, display())))
    , recording_(std::make_unique<RecordingController>(recordingEnvironment()))
    , interval_(std::make_unique<IntervalCapture>(intervalEnvironment()))
    , measure_(std::make_unique<MeasureTool>(MeasureTool::Environment::system(display().capture())))
    , keyboardLayout_(KeyboardLayout::fromServer())
    , hotKeys_(HotKeyGrabber::createDefault(keyboardLayout_.get()))
    , shortcuts_(defaults, hotKeys_, keyboardLayout_.get(),
                 &SystemScreenshotShortcuts::activeShortcuts) {
    // The cards' redaction and smart file names work as the capture flows' do.
    cards_->services.redact = [this](const ScreenImage& image) {
        // The engines are fetched at each redaction, so setting this callback makes neither the
        // text engine nor the face finder.
        return ImageRedaction::redactWith(image, defaults_, pictures(), sensitiveEngines());
    };
    cards_->services.smartRename = [this](const QString& path, const ScreenImage& image) {
        return intelligenceTools().smartRename(path, image);
    };
}

Services::~Services() = default;

// The struct carries plain pointers to members of this object, so it must not be used after
// Services is gone. The pictures are made now if they were not yet; the engines wait until the
// editor asks for them.
AnnotateWindowController::Services Services::editor() {
    AnnotateWindowController::Services editor;
    editor.windows = &windows_;
    editor.navigator = navigator_.get();
    editor.defaults = &defaults_;
    editor.pictures = &pictures();
    editor.engines = [this] { return sensitiveEngines(); };
    editor.captureScreen = [this](QScreen* screen) {
        // The last argument is the showsCursor flag, so the cursor stays out of the picture; no
        // rectangle is given to limit the capture.
        return display().capture().captureDisplay(ScreenGeometry::displayID(screen), std::nullopt,
                                                  false);
    };
    return editor;
}

const BackgroundPictures& Services::pictures() {
    // The first call ties the caches to the display's screen source, which is null without an X
    // server. They are never freed, so the returned reference, and pointers made from it, stay
    // valid until the process ends.
    static const BackgroundCaches* caches = new BackgroundCaches(display().screenSource());
    return caches->pictures;
}

StudioWindowController::Services Services::studioServices() {
    StudioWindowController::Services studio;
    studio.windows = &windows_;
    // The media work and the file panels outlive every window (actions may still run on pool
    // threads while the application quits).
    studio.media = [this]() -> StudioMediaEngine& {
        // Made with the speech engine at the first call; windows opened later get the same object.
        static OnDeviceMediaEngine engine(speechEngine());
        return engine;
    };
    studio.chooser = []() -> StudioFileChooser& {
        static DialogFileChooser chooser;
        return chooser;
    };
    // The Studio copies videos into the library through the recording session.
    studio.importForStudio = [this](const QString& path) {
        return recording_->importForStudio(path);
    };
    // Read from the history at the call, not fixed when the struct is filled.
    studio.libraryFolder = [this] { return history_.directory(); };
    studio.probes = []() -> std::shared_ptr<MediaProbeSource> {
        // Unlike the two statics above, each call gives a new cache, which lives as long as its
        // holders keep it.
        return std::make_shared<MediaProbeCache>();
    };
    studio.defaults = [this]() -> Defaults& { return defaults_; };
    studio.pictures = [this] { return pictures(); };
    return studio;
}

VideoEditorWindowController::Services Services::videoEditorServices() {
    return VideoEditorWindowController::Services::system(
        windows_, [this] { return history_.directory(); }, defaults_);
}

// Runs for the capture coordinator and again inside recordingEnvironment(), both while Services is
// being built. Outside a callback it must not touch the cards, the scrolling capture or the
// recording controller, which do not exist yet at the first run.
CaptureEnvironment Services::captureEnvironment() {
    CaptureEnvironment env;
    CaptureService& screen = display().capture();
    // With a connection problem the capture service is not asked at all. `screen` can be held by
    // reference because the display services behind it are never destroyed.
    env.screenAccess = [&screen] {
        return !DisplayConnection::problem().has_value() && screen.hasScreenAccess();
    };
    // The alert is modal: it runs from the event loop once the caller has returned.
    env.showPermissionPrompt = [this] {
        // The queued call holds only the settings, not `this`, so it needs nothing else of
        // Services when it runs.
        QTimer::singleShot(0, [&defaults = defaults_] { PermissionPrompt::show(defaults); });
    };
    env.captureDisplay = [&screen](DisplayID displayID, std::optional<QRectF> rect,
                                   bool showsCursor) {
        return screen.captureDisplay(displayID, rect, showsCursor);
    };
    env.captureWindow = [&screen](quint32 windowID, bool includeShadow) {
        return screen.captureWindow(windowID, includeShadow);
    };
    env.captureWallpaper = [&screen](DisplayID displayID) {
        return screen.captureWallpaper(displayID);
    };
    // The sources are taken once, when the environment is built, and serve each later selection.
    // The overlay is on the heap because it has to live through steps that run after this callback
    // has returned.
    env.select = [sources = display().overlaySources()](
                     const SelectionOverlayController::Configuration& configuration) {
        auto* overlay = new SelectionOverlayController(configuration, sources);
        // Without stills to load, a finished future takes the place of the load, so both cases go
        // through the same chain.
        QFuture<void> ready =
            overlay->needsStills() ? overlay->loadSnapshots() : QtFuture::makeReadyFuture();
        // With the overlay as context, the steps run in its thread and are cancelled if it is
        // destroyed first. run() returns a future, which unwrap() flattens, so the last step
        // receives the selection itself.
        return ready.then(overlay, [overlay] { return overlay->run(); })
            .unwrap()
            .then(overlay, [overlay](SelectionResult result) {
                // Deletion is only queued for the event loop, so snapshots() below still reads a
                // live overlay; a direct delete here would break that.
                overlay->deleteLater();
                return CaptureEnvironment::Selection{result, overlay->snapshots()};
            });
    };
    env.countdown = Countdown::run;
    env.recognize = [this](const QImage& image) {
        return TextRecognizer::recognize(image, textEngine(), barcodeReader());
    };
    env.encodePng = ImageExport::pngAsync;
    env.addToLibrary = [this](const ScreenImage& image, CaptureKind kind, const EncodedPng& png) {
        return history_.add(image, kind, png);
    };
    env.enqueueForIndexing = [this](const QUuid& id) { indexer_->enqueue(id); };
    env.setOCRText = [this](const QString& text, const QUuid& id) {
        history_.setOCRText(text, id);
    };
    env.bridge = [this]() -> Replies& { return bridge_; };
    env.copyImage = [](const ScreenImage& image, const EncodedPng& png) {
        ImageExport::copyToPasteboard(image, png);
    };
    env.copyText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
    env.save = [this](const ScreenImage& image, const QString& prefix, const EncodedPng& png) {
        return ImageExport::saveToDefaultLocationAsync(image, prefix, png, defaults_);
    };
    env.navigator = navigator_.get();
    env.presentCard = [this](const ScreenImage& image, const QUuid& historyID,
                             const std::optional<QString>& savedPath) {
        // A still has no media attachment; recordings fill that field in recordingEnvironment().
        cards_->present(QuickAccessEntry{image, historyID, savedPath, std::nullopt});
    };
    env.redact = [this](const ScreenImage& image) {
        // The same redaction as the cards use, with the result reduced to the image and the
        // summary that the capture flow's own type holds.
        return ImageRedaction::redactWith(image, defaults_, pictures(), sensitiveEngines())
            .then([](const ImageRedaction::Result& result) {
                return CaptureEnvironment::Redaction{result.image, result.summary};
            });
    };
    env.smartRename = [this](const QString& path, const ScreenImage& image) {
        return intelligenceTools().smartRename(path, image);
    };
    env.playShutter = [this] { Sound::playShutter(soundPlayer(), defaults_); };
    env.startRecording = [this](bool gif, const QRectF& area, QScreen* screen) {
        // Only an idle controller is started, so a request during a recording leaves that
        // recording as it is.
        if (recording_->state() == RecordingController::State::idle)
            recording_->start(gif, area, screen);
    };
    // The cards were given the saved path when they were presented, so they have to hear of a new
    // one.
    env.savedFileRenamed = [this](const QString& from, const QString& to) {
        cards_->savedFileRenamed(from, to);
    };
    env.translate = [this](const ScreenImage& image) { intelligenceTools().translateText(image); };
    env.message = [](const QString& title, const QString& detail, const QString& symbol,
                     double seconds) { HUD::show(title, detail, symbol, seconds); };
    // The capture bar's scrolling action starts the scrolling capture (capture cannot reach
    // that feature itself).
    env.startScrollingCapture = [this](const QRectF& area, QScreen* screen, RequestToken token) {
        scrollCapture_->start(area, screen, token);
    };
    env.settings = &defaults_;
    env.pictures = &pictures();
    return env;
}

// Runs while the recording controller is being constructed, so nothing here may use recording_.
// Fields not set below keep the controller's defaults.
RecordingController::Environment Services::recordingEnvironment() {
    RecordingController::Environment env = RecordingController::Environment::defaults();
    env.settings = &defaults_;
    env.store = [this]() -> HistoryStore& { return history_; };
    // Two callbacks are copied out and the rest is dropped on return. They stay valid because they
    // refer to the capture service and to Services, not to this local struct.
    const CaptureEnvironment capture = captureEnvironment();
    env.screenAccess = capture.screenAccess;
    env.showPermissionPrompt = capture.showPermissionPrompt;
    env.select = [this](const QString& hint, bool frozen) {
        SelectionOverlayController::Configuration configuration;
        configuration.settings = &defaults_;
        // The selection opens on an area, but the user may switch modes, so the mapping below has
        // to handle windows too.
        configuration.mode = SelectionMode::area;
        configuration.allowModeSwitch = true;
        configuration.frozen = frozen;
        configuration.clickSelectsScreen = true;
        configuration.hint = hint;
        configuration.allInOne = false;
        return SelectionOverlayController::select(configuration, display().overlaySources())
            .then([](const SelectionResult& result) {
                RecordingController::Selection selection;
                // A window counts only when the result really holds one. A window result without
                // it, or one that is neither window nor area, leaves the Selection as it was made
                // by default.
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
    // Kept by the session's environment: a recording in progress reads and ends through them.
    env.sources = [sources = std::make_shared<SystemCaptureSources>(
                       display().capture(), [this]() -> SoundPlayer& { return soundPlayer(); },
                       defaults_)]() -> CaptureSources& { return *sources; };
    // The layout stands after the recording controller in the constructor's list, so its pointer
    // is fetched at the call instead of being captured here.
    env.keyboardLayout = [this] { return keyboardLayout_.get(); };
    env.iconsHidden = [this] { return iconsHider_->isHidden(); };
    env.hideIcons = [this] { return iconsHider_->hide(false); };
    env.showIcons = [this] { iconsHider_->show(false); };
    env.iconWindowNumbers = [this] { return iconsHider_->windowNumbers(); };
    env.openStudio = [this](const QString& video) { navigator_->openStudio(video); };
    env.presentCard = [this](const ImportedMedia& media) {
        QuickAccessEntry entry;
        entry.image = media.image;
        entry.historyID = media.historyID;
        entry.savedURL = media.savedPath;
        // An empty source means the file is its own source: a.mp4 without one gives a.mp4 twice,
        // while a.mp4 with source b.mp4 keeps both.
        entry.media =
            MediaAttachment{media.file, media.source.isEmpty() ? media.file : media.source,
                            media.duration, media.isGIF};
        cards_->present(entry);
    };
    return env;
}

namespace {
// The process's text engine once made (perhaps on a worker): quitting stops it only then.
std::atomic<TextEngine*> madeTextEngine = nullptr;
} // namespace

// The process's instances, made on first use. None but the model client is destroyed by a
// static destructor: the text engine's teardown uses the recognition library's own statics,
// which may be gone by then (stopRecognition() unloads it instead), and the others are small.
// The model client joins its thread at exit, as it always has.
TextEngine& Services::textEngine() {
    // The initializer runs once even when several threads call together; the others wait for it.
    // It also sets the atomic, so stopRecognition() sees an engine only after create() has
    // returned.
    static TextEngine* engine = madeTextEngine = TextEngine::create().release();
    return *engine;
}

void Services::stopRecognition() {
    // Asks the atomic and not textEngine(), which would make an engine at quitting just to shut it
    // down. Null means none was made, and nothing happens.
    if (TextEngine* engine = madeTextEngine.load())
        engine->shutDown();
}

const BarcodeReader& Services::barcodeReader() {
    static const BarcodeReader* reader = BarcodeReader::create().release();
    return *reader;
}

FaceFinder& Services::faceFinder() {
    static FaceFinder* finder = FaceFinder::create().release();
    return *finder;
}

SpeechEngine& Services::speechEngine() {
    static SpeechEngine* engine = SpeechEngine::create().release();
    return *engine;
}

SoundPlayer& Services::soundPlayer() {
    static SoundPlayer* player = SoundPlayer::create().release();
    return *player;
}

LanguageModel& Services::languageModel() {
    static const std::unique_ptr<LanguageModel> model = LanguageModel::create();
    return *model;
}

AIService::Model Services::aiModel() {
    return AIService::Model{languageModel(), defaults_};
}

// One call fetches all three, so the first makes the text engine, the barcode reader and the model
// client even for a task that needs just one. Callbacks call this when they run, which keeps that
// cost out of start-up.
IntelligenceActions::Tools Services::intelligenceTools() {
    return IntelligenceActions::Tools{aiModel(), textEngine(), barcodeReader()};
}

SensitiveDetector::Engines Services::sensitiveEngines() {
    // Plain pointers suffice, since neither engine is ever deleted here; work on other threads may
    // go on holding them.
    return SensitiveDetector::Engines{&textEngine(), &faceFinder()};
}

IntervalCapture::Environment Services::intervalEnvironment() {
    IntervalCapture::Environment env = IntervalCapture::Environment::system(
        defaults_, display().capture(), display().overlaySources());
    // The timelapse joins the library as a recording does.
    env.importMedia = [this](const QString& path) {
        // The import reports an optional failure, so an empty one becomes true and a filled one
        // false.
        return recording_->importMedia(path).then(
            [](const std::optional<ImportFailure>& failure) { return !failure; });
    };
    return env;
}

DisplayServices& Services::display() {
    // The constructor runs only at the first call, which should come once the application object
    // exists: before that the expose filter is not installed, and later calls do not try again.
    // The object is never deleted, so callbacks may keep references to its capture service.
    static DisplayServices* const services = new DisplayServices;
    return *services;
}
