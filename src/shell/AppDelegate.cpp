#include "shell/AppDelegate.h"

#include "capture/CaptureService.h"
#include "capture/PermissionPrompt.h"
#include "core/Defaults.h"
#include "core/Prefs.h"
#include "core/TestLog.h"
#include "design/BrandMark.h"
#include "design/MainMenu.h"
#include "desktop/DesktopIconsHider.h"
#include "export/ImageExport.h"
#include "history/HistoryStore.h"
#include "history/LibraryIndexer.h"
#include "hotkeys/ShortcutStore.h"
#include "intelligence/IntelligencePrefs.h"
#include "ocr/TextRecognizer.h"
#include "onboarding/OnboardingWindowController.h"
#include "pin/PinController.h"
#include "platform/display/DisplayConnection.h"
#include "quickaccess/QuickAccessManager.h"
#include "recording/DeviceRecorderController.h"
#include "recording/MediaImport.h"
#include "recording/RecPrefs.h"
#include "recording/RecordingRecovery.h"
#include "settings/SettingsWindowController.h"
#include "shell/ActionDispatcher.h"
#include "shell/Appearance.h"
#include "shell/RecordingStateSource.h"
#include "shell/StatusItemController.h"
#include "shell/StatusMenuActions.h"
#include "shell/StatusMenuBuilder.h"
#include "shell/URLCommandRouter.h"
#include "studio/StudioWindowController.h"
#include "tools/IntervalCapture.h"
#include "updates/Updater.h"

#include <QApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QThreadPool>
#include <QTimer>

AppDelegate::AppDelegate()
    : dispatcher_(std::make_unique<ActionDispatcher>(ActionDispatcher::Environment{
          [this] { return screenCaptureAccessGranted(); }, [this] { showPermissionPrompt(); }}))
    , urls_(std::make_unique<URLCommandRouter>(
          [this](AppAction action, RequestToken token) { perform(action, token); })) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    // 1. Defaults: registered only, never written.
    Prefs::registerDefaults();
    RecPrefs::registerDefaults();
    IntelligencePrefs::registerDefaults();

    // 2. A tray accessory in the dark appearance; closing windows never ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    Appearance::applyDark();

    // 3. The application commands of every window's menu bar.
    MainMenu::install({[this] { openSettings(); }, [this] { checkForUpdates(); },
                       [] { return Updater::versionString(); }});

    // 4, 5. The status item and its menu, filled each time it opens.
    createStatusItem();

    // 6. Global hot keys.
    registerHotKeys();

    // 7. The long-lived stores exist from launch on.
    HistoryStore::shared();
    // The indexer too: it reads every picture the store writes from then on (imports and
    // edits as well as captures).
    LibraryIndexer::shared();
    DesktopIconsHider::shared();
    // Text engines load on their own workers, so the first text capture doesn't wait; a
    // moment after launch, so that loading them doesn't compete with the start itself.
    QTimer::singleShot(3000, this, [] { TextRecognizer::warmUp(); });
    // Drag files of earlier runs older than a day, cleared off the GUI thread.
    QThreadPool::globalInstance()->start([] { ImageExport::removeStaleDragFiles(); });

    // 8. Index what earlier runs left unindexed, once launching has settled.
    QTimer::singleShot(8000, this, [] { LibraryIndexer::shared().backfill(); });

    // 9. Update checks, when this build names a feed and its key.
    if (Updater::shared().isConfigured() && !Updater::shared().hasController())
        Updater::shared().startController();

    // 10. Recordings cut short by a crash are joined and added to the library.
    RecordingRecovery::run(std::nullopt, true);

    // 11, 12. The status item follows recording and interval capture.
    QPointer<AppDelegate> self(this);
    RecordingController::shared().onStateChange = [self](RecordingController::State state) {
        if (self)
            self->updateStatusItem(state);
    };
    // Imported files show a card; the cards belong to quick access.
    RecordingController::shared().presentImport = [](const ImportedMedia& media) {
        QuickAccessEntry entry;
        entry.image = media.image;
        entry.historyID = media.historyID;
        entry.media = MediaAttachment{media.file, media.file, media.duration, media.isGIF};
        QuickAccessManager::shared().present(entry);
    };
    IntervalCapture::shared().onProgress = [self](const std::optional<QString>& progress) {
        if (self)
            self->updateIntervalStatus(progress);
    };

    // 13. First run, or a missing screen-capture access.
    if (!Defaults::shared().boolValue("onboardingCompleted"))
        OnboardingWindowController::show();
    else if (!screenCaptureAccessGranted())
        showPermissionPrompt();

    TestLog::record("launched", {{"tray", QSystemTrayIcon::isSystemTrayAvailable()}});
}

void AppDelegate::createStatusItem() {
    connect(&statusMenu_, &QMenu::aboutToShow, this, &AppDelegate::menuNeedsUpdate);
    statusItem_ = std::make_unique<StatusItemController>(RecordingStateSource::live(), &statusMenu_,
                                                         statusItemImage());
    statusItem_->show();
    if (TestLog::enabled())
        reportStatusItemPlace();
}

// Tests click the tray icon: they learn where the tray host put it once it is embedded.
void AppDelegate::reportStatusItemPlace() {
    auto* poll = new QTimer(this);
    auto tries = std::make_shared<int>(0);
    connect(poll, &QTimer::timeout, this, [this, poll, tries] {
        const QRect place = statusItem_->trayIcon().geometry();
        if (place.isValid() || ++*tries > 100) {
            TestLog::record("status-item", {{"visible", statusItem_->trayIcon().isVisible()},
                                            {"x", place.x()},
                                            {"y", place.y()},
                                            {"width", place.width()},
                                            {"height", place.height()}});
            poll->deleteLater();
        }
    });
    poll->start(100);
}

// The tray image: the brand mark, drawn anew at every size the tray asks for.
QIcon AppDelegate::statusItemImage() const {
    return BrandMark::menuBarImage(true);
}

// Every pressed hot key performs its action while the delegate exists.
void AppDelegate::registerHotKeys() {
    QPointer<AppDelegate> self(this);
    ShortcutStore::shared().handler = [self](AppAction action) {
        if (self)
            self->perform(action);
    };
    ShortcutStore::shared().registerAll();
}

// Reading the screen needs a working X11 connection on which a root grab succeeds.
bool AppDelegate::screenCaptureAccessGranted() const {
    return !DisplayConnection::problem().has_value() && CaptureService::hasScreenAccess();
}

void AppDelegate::showPermissionPrompt() {
    // The alert is modal: run it from the event loop so that the caller finishes first.
    QTimer::singleShot(0, this, [] { PermissionPrompt::show(); });
}

void AppDelegate::menuNeedsUpdate() {
    StatusMenuBuilder::Targets targets;
    targets.menuAction = [this](const QVariant& raw) { menuAction(raw); };
    targets.pinLast = StatusMenuActions::pinLast;
    targets.pinFromClipboard = StatusMenuActions::pinFromClipboard;
    targets.unlockPins = PinController::unlockAll;
    targets.openVideoInStudio = StudioWindowController::openVideoFromDisk;
    targets.recordDevice = DeviceRecorderController::show;
    targets.openSettings = [this] { openSettings(); };
    targets.checkForUpdates = [this] { checkForUpdates(); };
    targets.grantPermission = [this] { grantPermission(); };
    targets.quit = [] { QCoreApplication::quit(); };
    StatusMenuBuilder::build(statusMenu_, StatusMenuBuilder::State::current([this] {
                                 return screenCaptureAccessGranted();
                             }),
                             targets);
    TestLog::record("status-menu", {{"items", statusMenu_.actions().size()}});
}

void AppDelegate::perform(AppAction action, RequestToken token) {
    dispatcher_->perform(action, token);
}

void AppDelegate::menuAction(const QVariant& representedObject) {
    dispatcher_->menuAction(representedObject);
}

void AppDelegate::openSettings() {
    SettingsWindowController::show();
}

void AppDelegate::checkForUpdates() {
    Updater::shared().checkForUpdates();
}

void AppDelegate::grantPermission() {
    showPermissionPrompt();
}

void AppDelegate::handle(const QString& urlText) {
    urls_->handle(urlText);
}

void AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    TestLog::record("reopen", {{"hasVisibleWindows", hasVisibleWindows}});
    if (!hasVisibleWindows)
        SettingsWindowController::show();
}

void AppDelegate::updateStatusItem(RecordingController::State state) {
    if (statusItem_)
        statusItem_->updateStatusItem(state);
}

void AppDelegate::updateIntervalStatus(const std::optional<QString>& progress) {
    if (statusItem_)
        statusItem_->updateIntervalStatus(progress);
}
