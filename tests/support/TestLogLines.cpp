/*
 * Keeps the process's test log in a temporary folder and reads it back as JSON objects, one per
 * line. The folder is a function-local static, so it exists even when enable() runs during static
 * initialisation.
 */
#include "support/TestLogLines.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace TestLogLines {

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

QList<QJsonObject> read(const QString& event) {
    QList<QJsonObject> lines;
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (event.isEmpty() || object.value("event").toString() == event)
            lines << object;
    }
    return lines;
}

// `from` counts log lines of every event, not HUD messages: take read().size() before an action
// and pass it here afterwards.
QStringList hudTitles(qsizetype from) {
    QStringList titles;
    const QList<QJsonObject> lines = read();
    for (qsizetype i = from; i < lines.size(); ++i)
        if (lines[i].value("event").toString() == "hud")
            titles << lines[i].value("title").toString();
    return titles;
}

} // namespace TestLogLines
