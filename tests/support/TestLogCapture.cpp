/*
 * Points the log's environment variable at a file in a temporary folder that lives as long as the
 * process, and parses that file afresh on each read.
 */
#include "support/TestLogCapture.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace TestLogCapture {

namespace {
QString logPath() {
    static QTemporaryDir folder;
    return folder.filePath("test-log.jsonl");
}
} // namespace

bool enable() {
    qputenv("VISTREL_TEST_LOG", logPath().toUtf8());
    return true;
}

QList<QJsonObject> lines(const QString& name) {
    QList<QJsonObject> out;
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        // Text that is not a JSON object becomes an empty object, which a named search passes
        // over.
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (name.isEmpty() || object.value("event").toString() == name)
            out << object;
    }
    return out;
}

} // namespace TestLogCapture
