#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Shows a file in the desktop's folder view with the file selected: the file manager's
// org.freedesktop.FileManager1 ShowItems call on the session bus, and where no file manager
// answers it (no bus, no service, an error), the file's folder opened as a URL. Returns at
// once; the bus call is asynchronous. GUI thread only.
namespace FolderReveal {

// The command's name wherever a menu or button offers it.
inline constexpr const char* title = "Show in Folder";

// `failed` (GUI thread) hears why nothing could be shown: the folder is gone, or neither a
// file manager nor the desktop's URL handler could open it.
using Failed = std::function<void(const QString& reason)>;
void reveal(const QString& path, Failed failed = {});

// How the fallback opens a folder; none (the default) runs xdg-open and reports its failure
// (exit status not 0, or not found) to `failed`. Tests hand in their own.
using FolderOpener = std::function<void(const QUrl& folder)>;
void setFolderOpener(FolderOpener opener);

} // namespace FolderReveal
