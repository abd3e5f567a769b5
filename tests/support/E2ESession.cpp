/*
 * Builds a private desktop for one end-to-end test and drives the application in it. The
 * constructor prepares a temporary folder and the environment in env_, then starts Xvfb and the
 * chosen helpers; a failure ends up in error_, so a test checks ok() first. Children get env_ by
 * default, and startDisplay() extends it as it learns the display number and the sound socket, so
 * the order of those steps matters. Results come back through files in the temporary folder,
 * chiefly the event log, which the waiting methods read again until a condition holds or time runs
 * out.
 */
#include "support/E2ESession.h"
#include "support/TestPaths.h"

#include <csignal>

#include "support/X11Probe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

E2ESession::E2ESession(E2EOptions options)
    : dir_(QDir::tempPath() + "/vistrel-e2e-XXXXXX") {
    // Without a folder there is nowhere to put logs or settings, so env_ stays empty and no
    // display is started.
    if (!dir_.isValid()) {
        error_ = "cannot create a temporary folder";
        return;
    }
    // Starting from the caller's variables keeps PATH and the like, by which the helper programs
    // are found.
    env_ = QProcessEnvironment::systemEnvironment();
    // Nothing of the real session may leak in: its display, bus, platform or desktop.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                             "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                             "XDG_SESSION_TYPE", "BROWSER", "PULSE_SERVER", "XAUTHORITY"})
        env_.remove(name);
    const struct {
        const char* name;
        QString path;
    } folders[] = {{"HOME", home()},
                   {"XDG_CONFIG_HOME", configHome()},
                   {"XDG_DATA_HOME", dataHome()},
                   {"XDG_CACHE_HOME", root() + "/cache"},
                   {"XDG_RUNTIME_DIR", runtimeDir()}};
    for (const auto& f : folders) {
        QDir().mkpath(f.path);
        // Owner-only access is what the XDG specification demands of the runtime folder.
        QFile::setPermissions(f.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        env_.insert(f.name, f.path);
    }
    // Set before startDisplay(), so Xvfb and the helpers carry this variable too; killApp()
    // therefore also looks at the program name.
    env_.insert("VISTREL_TEST_LOG", logPath());
    if (!options.firstRun) {
        QDir().mkpath(QFileInfo(settingsFile()).path());
        // QSettings writes the file at the latest when it is destroyed at the end of this block,
        // before a test can launch the application.
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue("onboardingCompleted", true);
    }
    if (options.display)
        startDisplay(options);
}

// Clients go before the servers they are connected to: Xvfb is stopped last, because the
// application, the clipboard owner, the tray and the window manager all use its display.
E2ESession::~E2ESession() {
    quitApp();
    clipboardOwner_.stop();
    audio_.stop();
    trayHost_.stop();
    windowManager_.stop();
    xvfb_.stop();
}

QString E2ESession::binary() {
    return TestPaths::binary();
}

// Polls about every 20 ms. The condition is tested before the clock, so it is tried at least once
// even with a timeout of 0, and a slow condition can stretch the wait past the timeout.
bool E2ESession::waitUntil(const std::function<bool()>& ready, int timeoutMs) const {
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

bool E2ESession::startHelper(ChildProcess& child, const QString& program, const QStringList& args) {
    // The log is named after the program, so "openbox" writes to openbox.log in the session
    // folder.
    if (!child.start(program, args, env_, root() + "/" + QFileInfo(program).fileName() + ".log")) {
        error_ = program + " could not be started";
        return false;
    }
    return true;
}

bool E2ESession::startDisplay(const E2EOptions& options) {
    // Xvfb writes its display number to the pipe once it accepts connections.
    int fds[2];
    // Close-on-exec on both ends keeps unrelated children from inheriting the pipe and holding it
    // open.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error_ = "pipe failed";
        return false;
    }
    const int writeEnd = fds[1];
    const QString screen =
        QString("%1x%2x24").arg(options.screen.width()).arg(options.screen.height());
    // The last argument clears close-on-exec on the write end alone, so that the descriptor number
    // given to -displayfd is still open in Xvfb. Our own copy is closed right afterwards;
    // otherwise a dying Xvfb would not cause an end of file and the loop below would sit out its
    // timeout.
    const bool started =
        xvfb_.start("Xvfb",
                    {"-displayfd", QString::number(writeEnd), "-screen", "0", screen, "-nolisten",
                     "tcp", "-noreset"},
                    env_, root() + "/Xvfb.log", [writeEnd] { ::fcntl(writeEnd, F_SETFD, 0); });
    ::close(writeEnd);
    QByteArray number;
    if (started) {
        // Bounds for a failure only: a loaded machine may take many seconds to start them.
        pollfd p{fds[0], POLLIN, 0};
        char c;
        // Reads byte by byte up to the newline: "99\n" gives "99" and so the display ":99". The 60
        // seconds apply to each byte, and an end of file leaves the loop at once.
        while (::poll(&p, 1, 60000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
    }
    ::close(fds[0]);
    if (number.isEmpty()) {
        error_ = "Xvfb did not start (see " + root() + "/Xvfb.log)";
        return false;
    }
    display_ = ":" + QString::fromLatin1(number);
    // Must come before the helpers start, since they find the display through env_.
    env_.insert("DISPLAY", display_);

    if (options.windowManager) {
        if (!startHelper(windowManager_, "openbox", {"--sm-disable"}))
            return false;
        // A started process does not yet manage windows, so this waits until its presence shows on
        // the display.
        if (!waitUntil([this] { return X11Probe::windowManagerRunning(display_); }, 60000)) {
            error_ = "openbox did not start";
            return false;
        }
    }
    if (options.trayHost) {
        if (!startHelper(trayHost_, "trayer",
                         {"--edge", "top", "--align", "right", "--widthtype", "request", "--height",
                          "24", "--SetDockType", "true", "--expand", "true"}))
            return false;
        if (!waitUntil([this] { return X11Probe::trayHostRunning(display_); }, 60000)) {
            error_ = "trayer did not start";
            return false;
        }
    }
    if (options.audio) {
        const QString socket = runtimeDir() + "/pulse-native";
        // With -n the default startup script is not loaded, so the server has just the modules
        // named here and plays into a null sink. It must stay in the foreground for audio_ to keep
        // hold of it, and must not exit while idle between sounds.
        if (!startHelper(audio_, "pulseaudio",
                         {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                          "--use-pid-file=no", "--system=false", "-L",
                          "module-native-protocol-unix auth-anonymous=1 socket=" + socket, "-L",
                          "module-null-sink sink_name=vistrel_null", "-L", "module-always-sink"}))
            return false;
        if (!waitUntil([&] { return QFileInfo::exists(socket); }, 10000)) {
            error_ = "pulseaudio did not start (see " + root() + "/pulseaudio.log)";
            return false;
        }
        // Children started from here on find the server by this; the application is started later
        // and so gets it.
        env_.insert("PULSE_SERVER", "unix:" + socket);
    }
    return true;
}

bool E2ESession::startApp(const QStringList& args) {
    // One application at a time: the previous one is ended before its ChildProcess is replaced.
    quitApp();
    app_ = std::make_unique<ChildProcess>();
    return app_->start(binary(), args, env_, root() + "/vistrel.log");
}

bool E2ESession::launch(const QStringList& args, int timeoutMs) {
    // The log goes on across launches, so earlier "launched" events are counted before the start
    // and skipped. After one launch `before` is 1, and only a second such event satisfies the
    // wait.
    const int before = static_cast<int>(events("launched").size());
    if (!startApp(args))
        return false;
    return waitForEvent("launched", timeoutMs, {}, before).has_value();
}

bool E2ESession::appRunning() const {
    return app_ && app_->running();
}

qint64 E2ESession::appPid() const {
    return appRunning() ? app_->pid() : 0;
}

void E2ESession::quitApp() {
    // Without an application this does nothing, so startApp() and the destructor can call it
    // unconditionally.
    if (app_)
        app_->stop(2000);
}

// Also none when no application is running. An exit code therefore means that the process handled
// the signal and exited normally.
std::optional<int> E2ESession::terminateApp(int timeoutMs) {
    if (!app_ || !app_->running())
        return std::nullopt;
    ::kill(static_cast<pid_t>(app_->pid()), SIGTERM);
    if (!app_->waitForExit(timeoutMs) || app_->crashed())
        return std::nullopt;
    return app_->exitCode();
}

int E2ESession::countEvents(const QString& name, const QString& key, const QString& value) const {
    int n = 0;
    // A missing or non-string field reads as an empty string, so it matches an empty `value`.
    for (const QJsonObject& e : events(name))
        n += e.value(key).toString() == value ? 1 : 0;
    return n;
}

std::optional<QJsonObject> E2ESession::waitForEvent(const QString& name, const QString& key,
                                                    const QString& value, int skip,
                                                    int timeoutMs) const {
    // `skip` pairs with countEvents(): if that returned 2 before an action, a skip of 2 waits for
    // the third matching event, the one the action caused.
    return waitForEvent(
        name, timeoutMs,
        [key, value](const QJsonObject& e) { return e.value(key).toString() == value; }, skip);
}

bool E2ESession::killApp() const {
    // The log path lies in this session's own folder, so the exact entry tells its processes from
    // those of sessions running in parallel.
    const QByteArray mark = "VISTREL_TEST_LOG=" + logPath().toUtf8();
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile environ("/proc/" + pid + "/environ");
        if (!environ.open(QIODevice::ReadOnly) || !environ.readAll().split('\0').contains(mark))
            continue;
        QFile cmdline("/proc/" + pid + "/cmdline");
        // The first NUL-separated part is the program as it was invoked. Checking its ending
        // passes over the display server and helpers, which carry the same variable.
        if (cmdline.open(QIODevice::ReadOnly) &&
            cmdline.readAll().split('\0').value(0).endsWith("vistrel") &&
            ::kill(pid_t(pid.toInt()), SIGKILL) == 0)
            return true;
    }
    return false;
}

std::optional<int> E2ESession::waitForAppExit(int timeoutMs) {
    if (!app_ || !app_->waitForExit(timeoutMs))
        return std::nullopt;
    return app_->exitCode();
}

QString E2ESession::appOutput() const {
    QFile file(root() + "/vistrel.log");
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

QList<QJsonObject> E2ESession::events(const QString& name) const {
    QList<QJsonObject> out;
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly))
        return out;
    // The whole file is read on each call. A line still being written does not parse, yields an
    // empty object and is passed over until a later call finds it complete.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        if (!event.isEmpty() && (name.isEmpty() || event.value("event").toString() == name))
            out << event;
    }
    return out;
}

std::optional<QJsonObject>
E2ESession::waitForEvent(const QString& name, int timeoutMs,
                         const std::function<bool(const QJsonObject&)>& match, int skip) const {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Counting restarts with each reading because events() returns the log from its beginning.
        // With a skip of 2, two matches are passed and the third is returned.
        int seen = 0;
        for (const QJsonObject& event : events(name))
            if (!match || match(event))
                if (seen++ == skip)
                    return event;
        if (clock.elapsed() > timeoutMs)
            return std::nullopt;
        // The application ended: nothing more will be logged (one last look first).
        if (app_ && !app_->running() && clock.elapsed() > 100) {
            // Lines may have been written between the reading above and the moment the process was
            // seen to have ended.
            seen = 0;
            for (const QJsonObject& event : events(name))
                if ((!match || match(event)) && seen++ == skip)
                    return event;
            return std::nullopt;
        }
        QThread::msleep(20);
    }
}

std::optional<QJsonObject> E2ESession::waitForAnswer(const QString& id, int timeoutMs) const {
    std::optional<QJsonObject> answer;
    waitUntil(
        [&] {
            QFile file(dataHome() + "/Vistrel/cli/" + id + ".json");
            if (!file.open(QIODevice::ReadOnly))
                return false;
            // A file caught half-written does not parse as an object, so the next round tries
            // again.
            const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
            if (doc.isObject())
                answer = doc.object();
            return answer.has_value();
        },
        timeoutMs);
    return answer;
}

E2ESession::Result E2ESession::run(const QString& program, const QStringList& args, int timeoutMs,
                                   const std::optional<QProcessEnvironment>& env) const {
    // If the program cannot be started, the defaults go back: not finished, exit code -1.
    Result result;
    ChildProcess child;
    QElapsedTimer clock;
    clock.start();
    if (!child.start(program, args, env.value_or(env_)))
        return result;
    result.finished = child.waitForExit(timeoutMs);
    // Taken before a late child is stopped, so the time for stopping it is not included. Output is
    // still collected after a timeout.
    result.elapsedMs = clock.elapsed();
    if (!result.finished)
        child.stop(200);
    result.exitCode = child.exitCode();
    result.crashed = child.crashed();
    result.out = child.readOutput();
    result.err = child.readError();
    return result;
}

E2ESession::Result E2ESession::runVistrel(const QStringList& args, int timeoutMs,
                                          const std::optional<QProcessEnvironment>& env) const {
    return run(binary(), args, timeoutMs, env);
}

bool E2ESession::waitForFocus(const QString& window, int timeoutMs) const {
    return waitUntil([&] { return X11Probe::focusWithin(display_, window.toUInt()); }, timeoutMs);
}

bool E2ESession::waitForInputHeld(bool held, int timeoutMs) const {
    // With `held` true this waits for inputFree() to be false, and with `held` false for it to be
    // true.
    return waitUntil([&] { return X11Probe::inputFree(display_) != held; }, timeoutMs);
}

bool E2ESession::waitForSoundStreams(int count, int timeoutMs) const {
    return waitUntil(
        [&] {
            // pactl prints one line per stream and trimming drops the last newline, so two streams
            // leave one newline, and 1 + 1 = 2. An empty list must be ruled out first, or it would
            // count as 1.
            const QByteArray streams = run("pactl", {"list", "short", "sink-inputs"}).out.trimmed();
            return !streams.isEmpty() && streams.count('\n') + 1 >= count;
        },
        timeoutMs);
}

bool E2ESession::waitForViewable(const QString& window, int timeoutMs) const {
    return waitUntil(
        [&] {
            return run("xwininfo", {"-id", window}).out.contains("IsViewable");
        },
        timeoutMs);
}

bool E2ESession::setClipboardText(const QString& text) {
    const QString file = root() + "/clipboard.txt";
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(text.toUtf8());
    // Closing flushes the text to disk before xclip reads the file.
    out.close();
    clipboardOwner_.stop(200);
    // With -quiet xclip stays in the foreground, so clipboardOwner_ holds the process that owns
    // the selection and can stop it later.
    if (!clipboardOwner_.start("xclip", {"-selection", "clipboard", "-quiet", "-i", file}, env_,
                               root() + "/xclip.log"))
        return false;
    // xclip takes the selection some time after it starts, so the text is read back until it
    // matches.
    return waitUntil([&] { return clipboard().out == text.toUtf8(); }, 5000);
}

E2ESession::Result E2ESession::clipboard(const QString& mimeType) const {
    return run("xclip", {"-selection", "clipboard", "-o", "-t", mimeType});
}

E2ESession::Result E2ESession::installDesktopEntry() const {
    return run("bash", {TestPaths::sourceDir() + "/../scripts/install-desktop-entry.sh", binary()});
}
