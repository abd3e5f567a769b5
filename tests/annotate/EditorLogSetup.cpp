// Turns the test log on for the annotate tests before anything reads whether it is on, so
// that editor tests can see which HUD messages were shown.
#include "EditorFixture.h"

namespace {
QString logPath() {
    static QTemporaryDir folder;
    return folder.filePath("test-log.jsonl");
}
const bool logOn = [] {
    qputenv("VISTREL_TEST_LOG", logPath().toUtf8());
    return true;
}();
} // namespace

QList<QJsonObject> EditorFixture::logLines() {
    QList<QJsonObject> lines;
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            lines << QJsonDocument::fromJson(line).object();
    return lines;
}
