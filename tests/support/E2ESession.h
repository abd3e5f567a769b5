#pragma once

#include "support/ChildProcess.h"

#include <QJsonObject>
#include <QList>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

// What an end-to-end test gets: its own X display (Xvfb started with -displayfd, so never
// a fixed number), optionally a window manager, a tray host and a PulseAudio null sink,
// HOME and the XDG folders in a fresh temporary folder, and the real `vistrel` binary
// with its observation log (VISTREL_TEST_LOG). Everything it started is stopped when the
// session ends.
struct E2EOptions {
    bool display = true;       // false: only the private folders, DISPLAY unset
    QSize screen{1280, 800};   // Xvfb screen size, 24-bit colour
    bool windowManager = true; // openbox
    bool trayHost = true;      // trayer
    bool audio = false;        // PulseAudio with a null sink (PULSE_SERVER is set)
    // false: the settings say the welcome guide was seen, so it does not open at launch
    bool firstRun = false;
};

class E2ESession {
public:
    explicit E2ESession(E2EOptions options = {});
    ~E2ESession();

    // False (with error()) when the display or its helpers could not be started.
    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }

    QString root() const { return dir_.path(); }
    QString home() const { return root() + "/home"; }
    QString configHome() const { return root() + "/config"; }
    QString dataHome() const { return root() + "/data"; }
    QString runtimeDir() const { return root() + "/runtime"; }
    QString display() const { return display_; }
    QString logPath() const { return root() + "/events.jsonl"; }
    // The settings file of the application in this session.
    QString settingsFile() const { return configHome() + "/Vistrel/Vistrel.conf"; }
    // The environment every child gets: DISPLAY, HOME, XDG folders, VISTREL_TEST_LOG.
    QProcessEnvironment environment() const { return env_; }

    // --- The application under test ---
    // Starts `vistrel` and waits for its "launched" event. False (see appOutput()) when it
    // exited or did not finish launching within the timeout.
    bool launch(const QStringList& args = {}, int timeoutMs = 15000);
    // Starts `vistrel` without waiting.
    bool startApp(const QStringList& args = {});
    bool appRunning() const;
    // The application's process id; 0 when it is not running.
    qint64 appPid() const;
    // Ends the application (SIGTERM to its process group) and waits for it.
    void quitApp();
    // Sends SIGTERM to the application alone, as a session ending does, and waits for it;
    // its exit code, or none when it did not end in time or died of the signal.
    std::optional<int> terminateApp(int timeoutMs);
    // Sends SIGKILL to the application running with this session's test log, however it
    // was started (a launch through another process included); false when none runs.
    bool killApp() const;
    // Waits for the application to end by itself; its exit code, or none on timeout.
    std::optional<int> waitForAppExit(int timeoutMs);
    // What the application wrote to standard output and error so far.
    QString appOutput() const;

    // --- The observation log ---
    // Every logged line, or those whose "event" is `name`.
    QList<QJsonObject> events(const QString& name = {}) const;
    // Waits until the log holds more than `skip` lines with event `name` that satisfy
    // `match`, and returns the (skip + 1)-th. Returns early when the application exits.
    std::optional<QJsonObject>
    waitForEvent(const QString& name, int timeoutMs = 5000,
                 const std::function<bool(const QJsonObject&)>& match = {}, int skip = 0) const;
    // Events named `name` so far whose string field `key` is `value`.
    int countEvents(const QString& name, const QString& key, const QString& value) const;
    // Waits for an event named `name` whose string field `key` is `value`, past the first
    // `skip` such events.
    std::optional<QJsonObject> waitForEvent(const QString& name, const QString& key,
                                            const QString& value, int skip, int timeoutMs) const;

    // --- Answers to `?request=ID` commands ---
    // The answer file (Vistrel/cli/<id>.json) once it holds a JSON object; none on timeout.
    std::optional<QJsonObject> waitForAnswer(const QString& id, int timeoutMs = 10000) const;

    // --- Other programs, with the session's environment ---
    struct Result {
        bool finished = false; // false: killed at the timeout
        int exitCode = -1;
        bool crashed = false;
        QByteArray out, err;
        qint64 elapsedMs = 0;
    };
    Result run(const QString& program, const QStringList& args, int timeoutMs = 10000,
               const std::optional<QProcessEnvironment>& env = std::nullopt) const;
    // The real binary as a second process (modes, URL forwarding, reopen).
    Result runVistrel(const QStringList& args, int timeoutMs = 10000,
                      const std::optional<QProcessEnvironment>& env = std::nullopt) const;
    // Sends a URL to the running application through a second `vistrel` process.
    Result sendUrl(const QString& url) const { return runVistrel({url}); }
    Result xdotool(const QStringList& args) const { return run("xdotool", args); }
    // Waits until the keyboard focus is in the X window `window` (decimal id) or a child of
    // it; a window activated through the window manager takes it a moment after it became
    // active.
    bool waitForFocus(const QString& window, int timeoutMs = 10000) const;
    // Waits until something of ours holds the keyboard and the pointer (an overlay, a menu,
    // a ruler), or with `held` false until they are free again.
    bool waitForInputHeld(bool held = true, int timeoutMs = 10000) const;
    // Waits until at least `count` streams play into the sound server (`audio` sessions).
    bool waitForSoundStreams(int count, int timeoutMs = 10000) const;
    // Waits until the X window `window` (decimal id) is mapped and viewable.
    bool waitForViewable(const QString& window, int timeoutMs = 10000) const;
    // Puts `text` on the clipboard (an xclip process owns it until the next call or the
    // end of the session); reads the clipboard as `mimeType`.
    bool setClipboardText(const QString& text);
    Result clipboard(const QString& mimeType = "text/plain") const;
    // Installs vistrel.desktop for this session's user (x-scheme-handler/vistrel).
    Result installDesktopEntry() const;

    static QString binary();

private:
    bool startDisplay(const E2EOptions& options);
    bool startHelper(ChildProcess& child, const QString& program, const QStringList& args);
    bool waitUntil(const std::function<bool()>& ready, int timeoutMs) const;

    QTemporaryDir dir_;
    QString error_;
    QString display_;
    QProcessEnvironment env_;
    ChildProcess xvfb_, windowManager_, trayHost_, audio_, clipboardOwner_;
    std::unique_ptr<ChildProcess> app_;
};
