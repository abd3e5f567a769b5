#pragma once

#include "support/ChildProcess.h"
#include "support/TestPaths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

// The canned model server of tests/fixtures/fake_model_server.py, on 127.0.0.1 and a free
// port, for as long as the object lives. `--vision` makes its model take pictures; requests
// are logged, one JSON line each, to logPath().
class FakeModelServer {
public:
    explicit FakeModelServer(const QStringList& options = {}) {
        const QString script = TestPaths::sourceDir() + "/fixtures/fake_model_server.py";
        const QString portFile = dir_.filePath("port");
        if (!process_.start("python3",
                            QStringList{script, "--port-file", portFile, "--log", logPath()} +
                                options,
                            QProcessEnvironment::systemEnvironment()))
            return;
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(portFile) && clock.elapsed() < 10000 && process_.running())
            QThread::msleep(20);
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly))
            port_ = file.readAll().trimmed().toInt();
    }
    ~FakeModelServer() { process_.stop(); }

    bool started() const { return port_ > 0; }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    QString logPath() const { return dir_.filePath("requests.jsonl"); }
    QByteArray log() const {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
    ChildProcess process_;
    int port_ = 0;
};
