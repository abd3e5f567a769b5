#include "recording/session/ShortcutRunner.h"

#include "core/AppPaths.h"
#include "platform/session/Processes.h"

#include <QDir>
#include <QFileInfo>

namespace ShortcutRunner {

QString folder() {
    return QFileInfo(AppPaths::settingsFile()).dir().filePath(QStringLiteral("shortcuts"));
}

std::optional<QString> scriptPath(const QString& name) {
    qsizetype from = 0, to = name.size();
    while (from < to && (name[from] == u' ' || name[from] == u'\t'))
        ++from;
    while (to > from && (name[to - 1] == u' ' || name[to - 1] == u'\t'))
        --to;
    const QString trimmed = name.mid(from, to - from);
    // Only a plain name inside the folder: nothing that walks out of it, hides as a dot
    // file or could read as an option.
    if (trimmed.isEmpty() || trimmed.startsWith(u'.') || trimmed.startsWith(u'-') ||
        trimmed.contains(u'/'))
        return std::nullopt;
    for (const QChar c : trimmed)
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
    return QDir(folder()).filePath(trimmed);
}

QFuture<void> run(const QString& name) {
    const std::optional<QString> path = scriptPath(name);
    if (!path)
        return QtFuture::makeReadyFuture();
    return Processes::runInOwnGroup(*path, terminateAfterMs, killAfterMs);
}

} // namespace ShortcutRunner
