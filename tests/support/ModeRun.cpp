#include "ModeRun.h"
#include "support/TestPaths.h"

#include <QProcess>

ModeRun ModeRun::of(const QStringList& args, int timeoutMs) {
    QProcess process;
    process.start(TestPaths::binary(), args);
    const bool finished = process.waitForFinished(timeoutMs);
    ModeRun run;
    run.status = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return run;
}
