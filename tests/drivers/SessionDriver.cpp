// Runs one recording session on a real display, for end-to-end tests: the whole primary
// screen, no countdown, the setup bar answered at once with the given switches, a camera
// without hardware (a looped test pattern), the Studio stood in for by a line of output.
//   studio <library folder> <seconds>
//          Studio and camera on. Prints "bubble <x> <y> <w> <h>" once recording (global
//          points), "studio <video>" when the Studio would open, "hud <title> | <detail>"
//          for each message, then "idle".
#include "../recording/FakeCameraSession.h"
#include "../recording/WholeScreenSession.h"
#include "core/AppPaths.h"
#include "core/Defaults.h"
#include "core/Prefs.h"
#include "history/HistoryStore.h"
#include "platform/hotkeys/KeyboardLayout.h"
#include "recording/core/RecPrefs.h"
#include "recording/session/RecordingController.h"
#include "recording/session/RecordingSetupModel.h"
#include "recording/session/RecordingSetupPanel.h"
#include "recording/session/WebcamBubble.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void spin(int ms) {
    spinUntil([] { return false; }, ms);
}

int studio(const QStringList& args) {
    const QString folder = args.value(1);
    const double seconds = args.value(2).toDouble();
    // The user's settings, which the tests write too.
    Defaults defaults(AppPaths::settingsFile());
    Prefs::registerDefaults(defaults);
    RecPrefs::registerDefaults(defaults);
    defaults.setInteger("recCountdown", 0);
    defaults.setBool("recCamera", true);
    defaults.setBool("recStudio", true);
    defaults.setBool("recClicks", false);
    defaults.setBool("playSound", false);

    QTemporaryDir scratch;
    const QList<QImage> clip = FakeCameraSession::testPattern(scratch.path());
    HistoryStore store(folder, defaults);
    const std::unique_ptr<KeyboardLayout> layout = KeyboardLayout::fromServer();
    RecordingController::Environment env =
        WholeScreenSession::environment(store, defaults, layout.get());
    env.makeBubble = [clip, &defaults] {
        auto camera = std::make_unique<FakeCameraSession>();
        camera->clip = clip;
        return std::make_unique<WebcamBubble>(std::move(camera), defaults, [] {
            return QtFuture::makeReadyFuture(
                MediaDevices::CameraChoice{DeviceProbe::CameraAccess::granted, "fake"});
        });
    };
    env.openStudio = [](const QString& video) { say("studio " + video); };
    env.message = [](const QString& title, const QString& detail, const QString&, double) {
        say("hud " + title + " | " + detail);
    };
    RecordingController controller(env);

    controller.toggle(false);
    if (!spinUntil([&] { return controller.setupPanel() != nullptr; }, 10000)) {
        say("error no setup bar");
        return 2;
    }
    // The bubble comes up with the bar; the recording starts once it shows.
    spinUntil([&] { return controller.bubble().isVisible(); }, 5000);
    spin(500);
    controller.setupPanel()->model()->onStart();
    if (!spinUntil([&] { return controller.state() == RecordingController::State::recording; },
                   20000)) {
        say("error not recording");
        return 2;
    }
    const QRect bubble = controller.bubble().bubbleFrame();
    say(QStringLiteral("bubble %1 %2 %3 %4")
            .arg(bubble.x())
            .arg(bubble.y())
            .arg(bubble.width())
            .arg(bubble.height()));
    spin(int(seconds * 1000));
    controller.stop();
    if (!spinUntil([&] { return controller.state() == RecordingController::State::idle; }, 60000)) {
        say("error not idle");
        return 2;
    }
    say("idle");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vistrel");
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == "studio")
        return studio(args);
    say("error usage: studio <folder> <seconds>");
    return 2;
}
