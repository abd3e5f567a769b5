#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

// A child process in its own process group that dies with the test process. Stopping it
// signals the whole group, so helpers it started go too.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program`; standard output and error go to `outputFile` (appended) when given,
    // else they are kept for readOutput(). `inChild` runs in the child before exec.
    bool start(const QString& program, const QStringList& args, const QProcessEnvironment& env,
               const QString& outputFile = {}, std::function<void()> inChild = {});

    bool running() const;
    qint64 pid() const;
    bool waitForExit(int timeoutMs);
    // SIGTERM to the group, then SIGKILL after `graceMs`.
    void stop(int graceMs = 1000);

    int exitCode() const { return process_.exitCode(); }
    bool crashed() const { return process_.exitStatus() == QProcess::CrashExit; }
    QByteArray readOutput() { return process_.readAllStandardOutput(); }
    QByteArray readError() { return process_.readAllStandardError(); }
    QString program() const { return process_.program(); }

private:
    void signalGroup(int signal);
    mutable QProcess process_; // mutable: running() collects an exit without an event loop
    qint64 pid_ = 0;
};
