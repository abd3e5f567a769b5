/*
 * Runs the application binary once to its end, with a changed copy of the test's environment, and
 * returns its status and output lines.
 */
#include "ModeRun.h"
#include "support/TestPaths.h"

#include <QProcess>

ModeRun ModeRun::of(const QStringList& args, int timeoutMs, const QStringList& environment) {
    QProcess process;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment) {
        // Splits at the first '=', so "A=b=c" sets A to "b=c".
        const qsizetype eq = entry.indexOf(u'=');
        variables.insert(entry.left(eq), entry.mid(eq + 1));
    }
    process.setProcessEnvironment(variables);
    process.start(TestPaths::binary(), args);
    const bool finished = process.waitForFinished(timeoutMs);
    ModeRun run;
    run.status = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return run;
}
