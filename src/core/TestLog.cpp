/*
 * Appends one JSON object a line to the file named by the environment, opening it anew for each
 * event.
 */
#include "core/TestLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QMutex>

namespace TestLog {

bool enabled() {
    static const bool on = !qEnvironmentVariableIsEmpty("VISTREL_TEST_LOG");
    return on;
}

void record(const QString& event, const QJsonObject& fields) {
    if (!enabled())
        return;
    static QMutex mutex;
    // Starts at the first recorded event, whose time is therefore near 0.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    QJsonObject line = fields;
    // Inserted after the fields, so these two keys win over fields of the same name.
    line.insert("event", event);
    line.insert("t", static_cast<qint64>(clock.elapsed()));
    // Declared before the file, so the file is closed before the lock is released.
    QMutexLocker lock(&mutex);
    QFile file(qEnvironmentVariable("VISTREL_TEST_LOG"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(QJsonDocument(line).toJson(QJsonDocument::Compact));
        file.write("\n");
    }
}

} // namespace TestLog
