/*
 * Builds the shell line that links the launcher into the user's own bin folder, quoting its path
 * one character at a time.
 */
#include "settings/InstallCommand.h"

#include <QCoreApplication>

namespace InstallCommand {

QString toolPath() {
    return QCoreApplication::applicationDirPath() + "/vistrel";
}

std::optional<QString> text(const QString& toolPath) {
    QString quoted;
    for (const QChar c : toolPath) {
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
        // Closes the quotes, adds an escaped quote and opens them again: a'b becomes 'a'\''b'.
        if (c == u'\'')
            quoted += QLatin1String("'\\''");
        else
            quoted += c;
    }
    return "mkdir -p \"$HOME/.local/bin\" && ln -s '" + quoted + "' \"$HOME/.local/bin/vtl\"";
}

} // namespace InstallCommand
