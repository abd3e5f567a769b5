#include "platform/session/Processes.h"

#include "core/Async.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QThreadPool>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace Processes {
namespace {

// Polling interval of the wait: a run lasts seconds, so a few milliseconds of delay in
// noticing its end cost nothing.
constexpr int pollMs = 10;

// True once `pid` has ended; the process stays a zombie (not reaped), so its id, which is
// also its group's id, cannot be given to another process meanwhile.
bool ended(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Waits up to `ms` for `pid` to end; true when it did.
bool waitEnded(pid_t pid, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!ended(pid)) {
        if (clock.elapsed() >= ms)
            return false;
        QThread::msleep(pollMs);
    }
    return true;
}

// Reaps the ended (or ending) `pid`; its wait status.
int reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

void runAndWait(const QByteArray& path, int terminateAfterMs, int killAfterMs) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0: a new group whose id is the child's own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    char* argv[] = {const_cast<char*>(path.constData()), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, path.constData(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        return;
    if (!waitEnded(pid, terminateAfterMs)) {
        ::kill(-pid, SIGTERM);
        waitEnded(pid, killAfterMs);
        // Whatever the group still holds (a member that ignored SIGTERM, or one its leader
        // left behind) goes too; the group id is still ours while the leader is not reaped.
        ::kill(-pid, SIGKILL);
    }
    reap(pid);
}

// Waits of their own: a run blocks its thread for seconds, which must not hold up the
// shared pool's short jobs.
QThreadPool* waits() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(8);
        return p;
    }();
    return pool;
}

// Whether `words` (the program first) ran and ended with status 0, or still runs after
// `settleMs`.
bool spawnAndWait(const QList<QByteArray>& words, int settleMs) {
    std::vector<char*> argv;
    for (const QByteArray& word : words)
        argv.push_back(const_cast<char*>(word.constData()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    if (!waitEnded(pid, settleMs)) {
        std::thread([pid] { reap(pid); }).detach();
        return true;
    }
    const int status = reap(pid);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool startDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

QFuture<void> runInOwnGroup(const QString& path, int terminateAfterMs, int killAfterMs) {
    const QByteArray file = QFile::encodeName(path);
    return Async::run(
        [file, terminateAfterMs, killAfterMs] { runAndWait(file, terminateAfterMs, killAfterMs); },
        waits());
}

QFuture<bool> succeeds(const QString& program, const QStringList& arguments, int settleMs) {
    QList<QByteArray> words{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        words << QFile::encodeName(argument);
    return Async::run([words, settleMs] { return spawnAndWait(words, settleMs); }, waits());
}

} // namespace Processes
