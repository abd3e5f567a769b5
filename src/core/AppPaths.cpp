/*
 * Builds each location from an XDG variable or a fallback under the home folder, then appends the
 * application's own folder. The data and runtime getters also create their folder and reset its
 * permissions on every call; settingsFile only names a path, and Defaults::open makes its folder.
 */
#include "core/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {
QString xdg(const char* name, const QString& fallbackUnderHome) {
    const QString value = qEnvironmentVariable(name);
    // A relative value counts as unset, since it would depend on the working directory.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return QDir::homePath() + "/" + fallbackUnderHome;
}
} // namespace

namespace AppPaths {

bool ensurePrivateFolder(const QString& path) {
    if (!QDir().mkpath(path))
        return false;
    // Set explicitly because mkpath also succeeds on an existing folder, whatever its mode.
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
}

QString settingsFile() {
    return xdg("XDG_CONFIG_HOME", ".config") + "/Vistrel/Vistrel.conf";
}

QString applicationSupport() {
    const QString path = xdg("XDG_DATA_HOME", ".local/share") + "/Vistrel";
    ensurePrivateFolder(path);
    return path;
}

QString runtimeFolder() {
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir(base).exists())
        base = xdg("XDG_CACHE_HOME", ".cache");
    const QString path = base + "/Vistrel";
    ensurePrivateFolder(path);
    return path;
}

QString runtimeSubfolder(const QString& name) {
    const QString path = runtimeFolder() + "/" + name;
    ensurePrivateFolder(path);
    return path;
}

} // namespace AppPaths
