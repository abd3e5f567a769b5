#include "shell/AppDelegate.h"

#include "capture/core/CaptureService.h"
#include "capture/flow/CaptureCoordinator.h"
#include "capture/selection/PermissionPrompt.h"
#include "core/Defaults.h"
#include "core/Prefs.h"
#include "core/TestLog.h"
#include "core/settings/AppPrefs.h"
#include "core/settings/IntelligencePrefs.h"
#include "design/Appearance.h"
#include "design/BrandMark.h"
#include "design/HUD.h"
#include "design/MenuKeys.h"
#include "design/Navigator.h"
#include "desktop/DesktopIconsHider.h"
#include "export/ImageExport.h"
#include "history/HistoryStore.h"
#include "history/LibraryIndexer.h"
#include "hotkeys/HotKeyCenter.h"
#include "hotkeys/ShortcutStore.h"
#include "hotkeys/SystemScreenshotShortcuts.h"
#include "intelligence/AIService.h"
#include "onboarding/OnboardingWindowController.h"
#include "pin/PinController.h"
#include "platform/backends/BackendModule.h"
#include "platform/desktop/FolderReveal.h"
#include "platform/display/DisplayConnection.h"
#include "platform/ocr/TextEngine.h"
#include "quickaccess/QuickAccessManager.h"
#include "recording/core/MediaImport.h"
#include "recording/core/RecPrefs.h"
#include "recording/core/RecordingRecovery.h"
#include "recording/session/DeviceRecorderController.h"
#include "scrolling/ScrollCaptureController.h"
#include "settings/InstallCommand.h"
#include "settings/RecordingInputs.h"
#include "settings/SettingsDialogs.h"
#include "settings/SettingsWindowController.h"
#include "shell/ActionDispatcher.h"
#include "shell/DisplayServices.h"
#include "shell/RecordingStateSource.h"
#include "shell/Services.h"
#include "shell/StatusItemController.h"
#include "shell/StatusMenuActions.h"
#include "shell/StatusMenuBuilder.h"
#include "shell/URLCommandRouter.h"
#include "studio/model/StudioSettings.h"
#include "studio/window/StudioExportActions.h"
#include "studio/window/StudioWindowController.h"
#include "tools/IntervalCapture.h"
#include "updates/Updater.h"

#include <QApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QThreadPool>
#include <QTimer>

AppDelegate::AppDelegate(Services& services)
    : services_(services)
    , dispatcher_(std::make_unique<ActionDispatcher>(
          services, ActionDispatcher::Environment{[this] { return screenCaptureAccessGranted(); },
                                                  [this] { showPermissionPrompt(); }}))
    , urls_(std::make_unique<URLCommandRouter>(
          services, [this](AppAction action, RequestToken token) { perform(action, token); })) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    // 1. Defaults: registered only, never written.
    Prefs::registerDefaults(services_.defaults());
    RecPrefs::registerDefaults(services_.defaults());
    IntelligencePrefs::registerDefaults(services_.defaults());

    // 2. A tray accessory in the dark appearance; closing windows never ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    Appearance::applyDark();

    // 3. The application commands of every window's menu bar.
    services_.windows().setMenuCommands({[this] { openSettings(); }, [this] { checkForUpdates(); },
                                         [] { return Updater::versionString(); }});

    // 4, 5. The status item and its menu, filled each time it opens.
    createStatusItem();

    // 6. Global hot keys.
    registerHotKeys();
    createSettingsWindowController();
    installOnboarding();

    // 7. The long-lived stores exist from launch on.
    // (The indexer was built with the services: it reads every picture the store writes
    // from then on, imports and edits as well as captures.)
    // A library write that failed (a full disk) says so with the folder; what was stored
    // before stays as it was.
    const auto writeFailed = [folder = services_.history().directory()](const QString& why) {
        HUD::show(why, folder, QStringLiteral("exclamationmark.triangle.fill"), 4);
    };
    connect(&services_.history(), &HistoryStore::indexWriteFailed, this, writeFailed);
    connect(&services_.history(), &HistoryStore::imageWriteFailed, this,
            [writeFailed](const QUuid&, const QString& why) { writeFailed(why); });
    if (services_.history().repairedAtLoad())
        HUD::show(QStringLiteral("Library repaired"),
                  QStringLiteral("Its index was damaged; every readable capture was kept."),
                  QStringLiteral("exclamationmark.triangle.fill"), 4);
    // (The desktop icons' cover and the scrolling capture were made with the services.)
    // The media and recognition back ends load on a pool thread a moment after launch, so
    // that the start doesn't map their libraries and the first capture doesn't wait for them.
    QTimer::singleShot(1000, this, [] { BackendModule::preloadInBackground(); });
    // Text engines load on their own workers, so the first text capture doesn't wait; a
    // moment after launch, so that loading them doesn't compete with the start itself.
    QTimer::singleShot(3000, this, [this] { services_.textEngine().warmUp(); });
    // Drag files of earlier runs older than a day, cleared off the GUI thread.
    QThreadPool::globalInstance()->start([] { ImageExport::removeStaleDragFiles(); });
    // What exports cut short by an earlier end of the process left in the save folder.
    QThreadPool::globalInstance()->start([folder = Prefs::saveDirectory(services_.defaults())] {
        StudioExportActions::sweepLeftovers(folder);
    });

    // 8. Index what earlier runs left unindexed, once launching has settled.
    QTimer::singleShot(8000, this, [this] { services_.indexer().backfill(); });

    // 9. Update checks, when this build names a feed and its key.
    if (services_.updater().isConfigured() && !services_.updater().hasController())
        services_.updater().startController();

    // 10. Recordings cut short by a crash are joined and added to the library.
    RecordingRecovery::run(services_.history(), std::nullopt, true);

    // 11, 12. The status item follows recording and interval capture.
    QPointer<AppDelegate> self(this);
    services_.recording().onStateChange = [self](RecordingController::State state) {
        if (self)
            self->updateStatusItem(state);
    };
    services_.interval().onProgress = [self](const std::optional<QString>& progress) {
        if (self)
            self->updateIntervalStatus(progress);
    };

    // 13. First run, or a missing screen-capture access.
    if (!AppPrefs::onboardingCompleted.value(services_.defaults()))
        services_.navigator().showOnboarding();
    else if (!screenCaptureAccessGranted())
        showPermissionPrompt();

    TestLog::record("launched", {{"tray", QSystemTrayIcon::isSystemTrayAvailable()}});
}

void AppDelegate::createStatusItem() {
    connect(&statusMenu_, &QMenu::aboutToShow, this, &AppDelegate::menuNeedsUpdate);
    MenuKeys::install(statusMenu_); // the keys shown beside its items work while it is open
    recordingState_ = RecordingStateSource::live(services_.recording());
    statusItem_ = std::make_unique<StatusItemController>(*recordingState_, services_.interval(),
                                                         &statusMenu_, statusItemImage());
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
    services_.shortcuts().handler = [self](AppAction action) {
        if (self)
            self->perform(action);
    };
    services_.shortcuts().registerAll();
}

// The settings window's controller lives as long as the delegate; the status menu, the
// re-open event and the URL commands reach it through the navigator.
void AppDelegate::createSettingsWindowController() {
    SettingsEnvironment environment;
    environment.defaults = &services_.defaults();
    environment.shortcuts = &services_.shortcuts();
    environment.hotKeys = &services_.hotKeys();
    environment.versionText = Updater::versionString();
    environment.shortVersion = Updater::shortVersion();
    environment.checkIntelligence = [this] { return services_.aiModel().checkAvailability(); };
    environment.intelligenceStatus = [this] { return services_.aiModel().statusText(); };
    environment.intelligenceAvailable = [this] { return services_.aiModel().isAvailable(); };
    recordingInputs_ = std::make_unique<RecordingInputs>(RecordingInputs::Sources::system());
    environment.recordingInputs = recordingInputs_.get();
    environment.hasKeyboardSettings = SystemScreenshotShortcuts::hasKeyboardSettings;
    environment.openKeyboardSettings = SystemScreenshotShortcuts::openKeyboardSettings;
    environment.history = &services_.history();
    environment.updater = &services_.updater();
    environment.autostart = &autostart_;
    environment.toolPath = InstallCommand::toolPath();
    environment.navigator = &services_.navigator();
    environment.revealFolder = [](const QString& folder) {
        FolderReveal::reveal(folder, [](const QString& reason) {
            HUD::show(QStringLiteral("Can't show in folder"), reason,
                      QStringLiteral("exclamationmark.triangle.fill"), 2.5);
        });
    };
    environment.confirm = SettingsDialogs::confirm;
    environment.chooseFolder = SettingsDialogs::chooseFolder;
    settings_ =
        std::make_unique<SettingsWindowController>(std::move(environment), services_.windows());
    services_.navigator().setSettings(settings_.get());
}

// The welcome guide opens the settings on their Shortcuts page and turns launch at login on
// and off through the same autostart entry as the General page.
void AppDelegate::installOnboarding() {
    OnboardingEnvironment environment = OnboardingEnvironment::system(
        services_.shortcuts(), services_.defaults(), services_.display().capture(),
        services_.display().connection());
    environment.intelligenceAvailable = [this] { return services_.aiModel().isAvailable(); };
    environment.intelligenceStatus = [this] { return services_.aiModel().statusText(); };
    environment.checkIntelligence = [this] { return services_.aiModel().checkAvailability(); };
    environment.navigator = &services_.navigator();
    environment.autostart = &autostart_;
    onboarding_ =
        std::make_unique<OnboardingWindowController>(std::move(environment), services_.windows());
    services_.navigator().setOnboarding(onboarding_.get());
}

// Reading the screen needs a working X11 connection on which a root grab succeeds.
bool AppDelegate::screenCaptureAccessGranted() const {
    return !DisplayConnection::problem().has_value() &&
           services_.display().capture().hasScreenAccess();
}

void AppDelegate::showPermissionPrompt() {
    // The alert is modal: run it from the event loop so that the caller finishes first.
    QTimer::singleShot(0, this, [this] { PermissionPrompt::show(services_.defaults()); });
}

// The device recorder reaches the library, the Studio project and the Studio window through
// these; the rest of its environment is the machine's own.
DeviceRecorderController::Environment AppDelegate::deviceRecorderEnvironment() {
    DeviceRecorderController::Environment environment =
        DeviceRecorderController::linuxEnvironment();
    environment.importForStudio = [&recording = services_.recording()](const QString& path) {
        return recording.importForStudio(path);
    };
    environment.writeProject = [&defaults = services_.defaults()](const QString& video) {
        StudioSettings project = StudioSettings::newProject(defaults);
        project.setZoomEnabled(false);
        project.setDrawCursor(false);
        project.setDeviceFrame(true);
        return project.save(video);
    };
    environment.navigator = &services_.navigator();
    return environment;
}

void AppDelegate::menuNeedsUpdate() {
    StatusMenuBuilder::Targets targets;
    targets.menuAction = [this](const QVariant& raw) { menuAction(raw); };
    targets.pinLast = [this] {
        StatusMenuActions::pinLast(services_.capture(), services_.navigator());
    };
    targets.pinFromClipboard = [this] {
        StatusMenuActions::pinFromClipboard(services_.navigator());
    };
    targets.unlockPins = [this] { PinController::unlockAll(services_.windows()); };
    targets.openVideoInStudio = [this] {
        StudioWindowController::openVideoFromDisk(services_.studio());
    };
    targets.recordDevice = [this] {
        DeviceRecorderController::show(services_.windows(), deviceRecorderEnvironment());
    };
    targets.openSettings = [this] { openSettings(); };
    targets.checkForUpdates = [this] { checkForUpdates(); };
    targets.grantPermission = [this] { grantPermission(); };
    targets.quit = [] { QCoreApplication::quit(); };
    StatusMenuBuilder::build(statusMenu_,
                             StatusMenuBuilder::State::current(
                                 [this] { return screenCaptureAccessGranted(); }, services_),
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
    services_.navigator().openSettings();
}

void AppDelegate::checkForUpdates() {
    services_.updater().checkForUpdates();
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
        services_.navigator().openSettings();
}

void AppDelegate::updateStatusItem(RecordingController::State state) {
    if (statusItem_)
        statusItem_->updateStatusItem(state);
}

void AppDelegate::updateIntervalStatus(const std::optional<QString>& progress) {
    if (statusItem_)
        statusItem_->updateIntervalStatus(progress);
}
