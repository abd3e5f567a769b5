#pragma once

#include "core/Prefs.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The one rule for files that `vistrel://` commands write where the URL says ("output"):
// any program that can open such a URL (a web page through xdg-open) chooses the path, so a
// path is written only when it is plainly an image destination the user could have meant.
//
// - absolute, without NUL, its extension an image format the application writes (png,
//   jpg/jpeg/jpe, heic/heif); the format follows the extension;
// - never inside the application's own data, settings or runtime folders;
// - the last component is no symbolic link, device, FIFO, socket or folder;
// - an existing file is replaced only when the command allows it and it already is an image
//   of those formats (by its header), and it keeps its permissions.
//
// Anything else is refused with the reason, and nothing is written.
namespace URLOutput {

// "~" and a leading "~/" name the home folder; any other path is taken as written, so that
// a relative path is refused instead of landing in the instance's working folder.
QString expanded(const QString& output);

// What a command allows beyond the rule above.
struct Rule {
    // An existing image may be replaced; otherwise only a free name is written.
    bool replaceImages = true;
    // The permissions of a file the output is made from: a new output gets no more than
    // these (a private source makes a private output).
    std::optional<unsigned> sourceMode;
    // The folders no output may reach into; empty: the application's data, settings and
    // runtime folders.
    QStringList privateFolders;
};

// The format `path` is written in, or the reason it may not be written.
struct Checked {
    std::optional<ImageFormat> format;
    QString problem; // empty when format has a value
};
Checked check(const QString& path, const Rule& rule = {});

// Checks `path` again and writes `bytes` through a temporary file in the same folder,
// renamed over the path (the rename replaces a name, never what a link points to; without
// `replaceImages` it takes a free name only). False with `error` when the rule refuses or
// the write fails.
bool write(const QString& path, const QByteArray& bytes, QString* error, const Rule& rule = {});

// The application's data, settings and runtime folders.
QStringList applicationFolders();

} // namespace URLOutput
