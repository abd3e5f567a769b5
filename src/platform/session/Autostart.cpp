/*
 * Turns launch at login on or off by writing or deleting one desktop entry, and answers whether it
 * is on by parsing that file again. Nothing is cached, so a change made by another program shows
 * at the next isEnabled(). The path goes out through execValue() into entryText() and comes back
 * through entryKeys() and execArguments(). Those last steps undo the quoting of execValue(), so
 * the two sides must change together.
 */
#include "platform/session/Autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtDebug>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Characters that need no quoting in Exec. Letters outside ASCII are not among them, so a path
// with one is quoted.
bool plainPathChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'/' || c == u'.' || c == u'_' || c == u'+' || c == u'-';
}

// Reads the backslash escapes of a desktop-entry string value (\s \n \t \r \\).
QString unescapeString(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A lone backslash at the very end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == value.size()) {
            out.append(c);
            continue;
        }
        // An unknown escape keeps its backslash, leaving it for the quoting rules that
        // execArguments() applies next.
        const QChar next = value.at(++i);
        if (next == u's')
            out.append(u' ');
        else if (next == u'n')
            out.append(u'\n');
        else if (next == u't')
            out.append(u'\t');
        else if (next == u'r')
            out.append(u'\r');
        else if (next == u'\\')
            out.append(u'\\');
        else
            out.append(u'\\').append(next);
    }
    return out;
}

// The keys of the [Desktop Entry] group.
QHash<QString, QString> entryKeys(const QByteArray& text) {
    QHash<QString, QString> keys;
    bool inEntry = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Another group's header switches reading off, so an Exec of a desktop action is not
            // taken for the entry's own.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        // Only the first = separates: "Exec=/a --x=1" has the value "/a --x=1".
        const qsizetype eq = line.indexOf(u'=');
        if (!inEntry || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // When a key is repeated, its first value stands.
        if (!keys.contains(key))
            keys.insert(key, line.mid(eq + 1).trimmed());
    }
    return keys;
}

} // namespace

Autostart::Autostart(QString executable)
    : executable_(std::move(executable)) {}

Autostart Autostart::forThisProgram() {
    return Autostart(QCoreApplication::applicationFilePath());
}

QString Autostart::entryPath() const {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/autostart/vistrel.desktop";
}

QString Autostart::execValue(const QString& path) {
    QString value = path;
    if (!std::all_of(path.cbegin(), path.cend(), plainPathChar)) {
        QString quoted;
        for (QChar c : path) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted.append(u'\\');
            quoted.append(c);
        }
        value = u'"' + quoted + u'"';
    }
    // Doubling comes after quoting, so that the backslashes quoting added are doubled too. For
    // /opt/a$b the quoted form is "/opt/a\$b" and the final one "/opt/a\\$b"; a backslash in the
    // path itself ends up as four.
    value.replace(u'\\', QLatin1String("\\\\"));
    value.replace(u'%', QLatin1String("%%"));
    return value;
}

std::optional<QStringList> Autostart::execArguments(const QString& value) {
    // String escapes are undone over the whole value before it is split, the reverse of the order
    // in execValue().
    const QString text = unescapeString(value);
    QStringList args;
    QString current;
    // Kept apart from `current` so that an empty pair of quotes still yields an empty argument.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'\\' && i + 1 < text.size()) {
                current.append(text.at(++i));
            } else if (c == u'%' && i + 1 < text.size() && text.at(i + 1) == u'%') {
                current.append(u'%');
                ++i;
            } else if (c == u'"') {
                // A closing quote does not end the argument; only a blank does. "/a b"c is the
                // single argument /a bc.
                quoted = false;
            } else {
                current.append(c);
            }
            continue;
        }
        if (c == u' ' || c == u'\t') {
            // Several blanks in a row, or blanks at the start, add no empty arguments.
            if (inArgument)
                args << current;
            current.clear();
            inArgument = false;
        } else if (c == u'"') {
            quoted = true;
            inArgument = true;
        } else if (c == u'%' && i + 1 < text.size() && text.at(i + 1) == u'%') {
            current.append(u'%');
            inArgument = true;
            ++i;
        } else {
            // A single %, as in %u, and a backslash outside quotes are kept as ordinary text.
            current.append(c);
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        args << current;
    return args;
}

// Has no Hidden key and sets the GNOME key to true, so writing it over a hidden or disabled entry
// clears both states.
QByteArray Autostart::entryText(const QString& executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Vistrel\n"
           "Comment=Screenshots, recordings and annotation\n"
           "Exec=" +
           execValue(executable).toUtf8() +
           "\n"
           "Icon=vistrel\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool Autostart::isEnabled() const {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Keys beyond the first 64 KB are not seen. A missing key reads as an empty string, so an
    // absent Hidden or GNOME key does not count as off.
    const QHash<QString, QString> keys = entryKeys(file.read(64 * 1024));
    if (keys.value("Hidden") == QLatin1String("true"))
        return false;
    if (keys.value("X-GNOME-Autostart-enabled") == QLatin1String("false"))
        return false;
    const std::optional<QStringList> args = execArguments(keys.value("Exec"));
    if (!args || args->isEmpty())
        return false;
    const QString program = args->first();
    if (program == executable_)
        return true;
    // Resolves symlinks, so an entry that names a link to this program counts as on. A path that
    // does not exist resolves to an empty string; without the test for that, two missing files
    // would compare as equal.
    const QString canonical = QFileInfo(program).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(executable_).canonicalFilePath();
}

bool Autostart::setEnabled(bool on) {
    const QString path = entryPath();
    if (!on) {
        // exists() follows links and is false for a dangling one, hence the separate symlink test.
        // With nothing there, off is already reached and counts as success.
        if (!QFileInfo(path).isSymLink() && !QFileInfo::exists(path))
            return true;
        if (::remove(QFile::encodeName(path).constData()) != 0) {
            qWarning("Launch at login: can't remove %s: %s", qPrintable(path),
                     std::strerror(errno));
            return false;
        }
        return true;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        qWarning("Launch at login: can't create %s", qPrintable(folder));
        return false;
    }
    // Made in the same folder so that the rename stays within one file system, where it replaces
    // the entry in a single step: a reader finds the old text or the new, never half of it.
    QTemporaryFile temporary(folder + "/.vistrel.desktop.XXXXXX");
    const QByteArray text = entryText(executable_);
    // The flush must come before the rename, or text still buffered would be missing under the
    // final name. Permissions are widened because a temporary file starts out readable by its
    // owner only.
    if (!temporary.open() || temporary.write(text) != text.size() || !temporary.flush() ||
        !temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ReadGroup | QFileDevice::ReadOther)) {
        qWarning("Launch at login: can't write in %s: %s", qPrintable(folder),
                 qPrintable(temporary.errorString()));
        return false;
    }
    // rename() replaces whatever has the name, a symlink included, and never follows it.
    if (::rename(QFile::encodeName(temporary.fileName()).constData(),
                 QFile::encodeName(path).constData()) != 0) {
        qWarning("Launch at login: can't write %s: %s", qPrintable(path), std::strerror(errno));
        return false;
    }
    // The temporary name is gone after the rename, so there is nothing left to delete under it. On
    // the failed paths above, auto-removal is still on and cleans up the temporary file.
    temporary.setAutoRemove(false);
    return true;
}
