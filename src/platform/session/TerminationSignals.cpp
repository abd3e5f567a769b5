/*
 * Turns a signal into a normal quit through a pipe: quitOn() stores the write end in wakeWrite
 * before it installs the handlers, and a notifier on the read end leaves the event loop.
 */
#include "platform/session/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace TerminationSignals {

namespace {

constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};
int wakeWrite = -1;

void onSignal(int signal) {
    // Only async-signal-safe calls here.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &byte, 1);
    errno = saved;
}

} // namespace

bool quitOn(QCoreApplication* app) {
    // A set wakeWrite marks the pipe as made, so a second call is refused.
    if (!app || wakeWrite >= 0)
        return false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    wakeWrite = fds[1];
    auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [app, fd = fds[0]] {
        unsigned char byte = 0;
        // Empties the pipe; its non-blocking read end makes the loop stop instead of hang.
        while (::read(fd, &byte, 1) == 1) {
        }
        for (const int signal : handled)
            std::signal(signal, SIG_DFL);
        app->quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (const int signal : handled)
        ok = ::sigaction(signal, &action, nullptr) == 0 && ok;
    return ok;
}

} // namespace TerminationSignals
