#pragma once

#include <QString>

// Where Vistrel keeps its files on Linux. Folders are created 0700 on first use.
namespace AppPaths {
// $XDG_CONFIG_HOME/Vistrel/Vistrel.conf
QString settingsFile();
// $XDG_DATA_HOME/Vistrel: holds History/, cli/ and diagnostics.json.
QString applicationSupport();
// $XDG_RUNTIME_DIR/Vistrel, else $XDG_CACHE_HOME/Vistrel: temporary files, sockets.
QString runtimeFolder();
// A private subfolder of the runtime folder (e.g. "VistrelDrag"), created 0700.
QString runtimeSubfolder(const QString& name);
// Makes a folder (and parents) and restricts it to its owner. False when it cannot.
bool ensurePrivateFolder(const QString& path);
} // namespace AppPaths
