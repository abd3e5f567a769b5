#include "support/ChildProcess.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

ChildProcess::~ChildProcess() {
    stop(500);
}

bool ChildProcess::start(const QString& program, const QStringList& args,
                         const QProcessEnvironment& env, const QString& outputFile,
                         std::function<void()> inChild) {
    process_.setProgram(program);
    process_.setArguments(args);
    process_.setProcessEnvironment(env);
    process_.setStandardInputFile(QProcess::nullDevice());
    if (!outputFile.isEmpty()) {
        process_.setStandardOutputFile(outputFile, QIODevice::Append);
        process_.setStandardErrorFile(outputFile, QIODevice::Append);
    }
    process_.setChildProcessModifier([inChild] {
        // A group of its own, so that stop() reaches its helpers; killed if the test dies.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (inChild)
            inChild();
    });
    process_.start();
    if (!process_.waitForStarted(5000))
        return false;
    pid_ = process_.processId();
    return true;
}

bool ChildProcess::running() const {
    // Without an event loop QProcess learns of the exit only when asked to wait.
    if (process_.state() != QProcess::NotRunning)
        process_.waitForFinished(0);
    return process_.state() != QProcess::NotRunning;
}

qint64 ChildProcess::pid() const {
    return pid_;
}

bool ChildProcess::waitForExit(int timeoutMs) {
    if (!running())
        return true;
    return process_.waitForFinished(timeoutMs);
}

void ChildProcess::signalGroup(int signal) {
    if (pid_ > 0)
        ::kill(static_cast<pid_t>(-pid_), signal);
}

void ChildProcess::stop(int graceMs) {
    if (pid_ <= 0)
        return;
    if (running()) {
        signalGroup(SIGTERM);
        if (!process_.waitForFinished(graceMs)) {
            signalGroup(SIGKILL);
            process_.waitForFinished(2000);
        }
    }
    // Helpers left in the group after the leader ended.
    signalGroup(SIGKILL);
    pid_ = 0;
}
