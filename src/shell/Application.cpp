#include "shell/Application.h"

#include "core/AppPaths.h"
#include "core/Defaults.h"
#include "history/HistoryStore.h"
#include "platform/display/DisplayConnection.h"
#include "platform/session/HeapMemory.h"
#include "platform/session/SingleInstance.h"
#include "platform/session/TerminationSignals.h"
#include "selftest/CommandLineMode.h"
#include "selftest/DMGBackground.h"
#include "selftest/IconMaker.h"
#include "selftest/IntelSelfTest.h"
#include "selftest/SelfTest.h"
#include "selftest/StitchSelfTest.h"
#include "selftest/StudioFrameDump.h"
#include "selftest/StudioSelfTest.h"
#include "selftest/UISnapshotTest.h"
#include "selftest/VideoSelfTest.h"
#include "shell/AppDelegate.h"
#include "shell/CommandLineOptions.h"
#include "shell/Services.h"
#include "studio/render/StudioExport.h"
#include "util/FileUtil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace Application {

namespace {
// How long quitting waits for the workers that are still running.
constexpr int kQuitWorkWaitMs = 2000;

// The user's defaults, made on first use for the whole process: never destroyed, as pool
// threads may still read a setting while the application quits.
Defaults& userDefaults() {
    static Defaults* defaults = new Defaults(AppPaths::settingsFile());
    return *defaults;
}

// The running application's library, while it runs.
HistoryStore* runningLibrary = nullptr;

QStringList processArguments(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// One line on standard error, in the user's words.
void printError(const QString& message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

bool anyWindowVisible() {
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        // Menus, tool tips and passive panels (messages, countdown) are not windows the
        // user works in. windowType() compares the type itself: the Popup and ToolTip flags
        // both contain the Window bit.
        const Qt::WindowType type = widget->windowType();
        if (!widget->isVisible() || !widget->isWindow() || type == Qt::Popup ||
            type == Qt::ToolTip || widget->testAttribute(Qt::WA_TransparentForMouseEvents) ||
            widget->inherits("QSystemTrayIconSys")) // the tray icon's own embedded window
            continue;
        return true;
    }
    return false;
}

// The intelligence self-check on the user's defaults.
std::optional<int> intelSelfTest(const QStringList& args) {
    return IntelSelfTest::runIfRequested(args, userDefaults());
}

// The tray application, unless another instance runs: then this process only hands its
// URLs and files (or a "reopen") over to it.
int runApplication(int& argc, char** argv, const QStringList& args) {
    SingleInstance instance;
    const QStringList urls = SingleInstance::urlsFromArguments(args.mid(1));
    instance.lockStartup();
    switch (instance.forward(urls)) {
    case SingleInstance::Forward::delivered:
        return 0;
    case SingleInstance::Forward::failed:
        printError("Vistrel is running but does not answer.");
        return 1;
    case SingleInstance::Forward::noInstance:
        break;
    }

    if (const auto problem = DisplayConnection::problem()) {
        printError(*problem);
        return 1;
    }
    // X11 is the only target; a Wayland session's platform choice must not win.
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Captures and frames go back to the system once nothing holds them.
    HeapMemory::giveBackLargeBlocks();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vistrel");
    QApplication::setQuitOnLastWindowClosed(false);
    TerminationSignals::quitOn(&app);
    // Quitting has one budget: the library's wait for pictures being written (on
    // aboutToQuit) and the wait for workers below both count from here.
    QElapsedTimer quitting;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&quitting] { quitting.start(); });
    // Recognition still running is stopped and joined while everything it uses exists.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { Services::stopRecognition(); });

    Defaults& defaults = userDefaults();
    HistoryStore history(HistoryStore::defaultDirectory(), defaults);
    // Also when Qt ends the process with exit() (the X server went away), the index write in
    // flight and the last change reach the disk.
    runningLibrary = &history;
    std::atexit([] {
        if (runningLibrary)
            runningLibrary->waitForIndexWrites();
    });
    Services services(defaults, history);
    AppDelegate delegate(services);
    QString error;
    if (!instance.listen(&error))
        printError("Vistrel cannot accept other launches: " + error);
    QObject::connect(&instance, &SingleInstance::urlsReceived, &delegate,
                     [&delegate](const QStringList& received) {
                         for (const QString& url : received)
                             delegate.handle(url);
                     });
    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate,
                     [&delegate] { delegate.applicationShouldHandleReopen(anyWindowVisible()); });

    delegate.applicationDidFinishLaunching();
    // URLs and files this launch was opened with arrive once launching has finished.
    for (const QString& url : urls)
        delegate.handle(url);
    app.exec();
    // Quitting asked running work to stop (exports, recognition); what has not ended after
    // a moment (a file system that hangs, a decoder deep in a frame) is not waited for: the
    // library's last change is written and the process ends.
    if (!quitting.isValid()) // exec() ended without aboutToQuit
        quitting.start();
    const auto left = [&quitting] {
        return std::max<int>(0, kQuitWorkWaitMs - int(quitting.elapsed()));
    };
    const bool workEnded = QThreadPool::globalInstance()->waitForDone(left()) &&
                           StudioExport::pool().waitForDone(left());
    if (!workEnded) {
        history.waitForIndexWrites();
        // Writes still under way are cut short: their hidden temporary files go with them.
        FileUtil::removeUnfinishedWrites();
        std::fflush(nullptr);
        std::_Exit(0);
    }
    runningLibrary = nullptr;
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    CommandLineMode::setProcessArguments(&argc, argv);
    const QStringList args = processArguments(argc, argv);
    if (const auto status = CommandLineOptions::runIfRequested(args))
        return *status;

    // The first mode that finds its flag and arguments does its work and ends the process.
    using Mode = std::optional<int> (*)(const QStringList&);
    const Mode modes[] = {
        SelfTest::runIfRequested,        VideoSelfTest::runIfRequested,
        StitchSelfTest::runIfRequested,  IconMaker::runIfRequested,
        StudioSelfTest::runIfRequested,  intelSelfTest,
        UISnapshotTest::runIfRequested,  DMGBackground::runIfRequested,
        StudioFrameDump::runIfRequested,
    };
    for (Mode mode : modes)
        if (const auto status = mode(args))
            return *status;

    return runApplication(argc, argv, args);
}

} // namespace Application
