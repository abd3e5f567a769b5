#pragma once

#include "support/ChildProcess.h"
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

// A test driver (tests/drivers/<Name>.cpp → driver_<Name>) running beside an end-to-end
// test, read line by line from its standard output. Header-only.
class DriverProcess {
public:
    DriverProcess(const QString& name, const QStringList& args, const QProcessEnvironment& env) {
        started_ = process_.start(TestPaths::driverDir() + "/driver_" + name, args, env);
    }

    bool started() const { return started_; }
    // Everything it printed so far.
    const QString& output() const { return output_; }
    // Everything it printed so far, reading what came since the last look.
    const QString& read() {
        output_ += QString::fromUtf8(process_.readOutput());
        return output_;
    }

    // The first line starting with `prefix`, waiting for it; empty on timeout.
    QString line(const QString& prefix, int timeoutMs = 10000) {
        QElapsedTimer clock;
        clock.start();
        while (true) {
            // Asked before reading, so that the last lines of a driver that ended are read.
            const bool alive = process_.running();
            output_ += QString::fromUtf8(process_.readOutput());
            for (const QString& l : output_.split('\n'))
                if (l.startsWith(prefix))
                    return l;
            if (!alive || clock.elapsed() > timeoutMs)
                return {};
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
        }
    }

private:
    ChildProcess process_;
    QString output_;
    bool started_ = false;
};
