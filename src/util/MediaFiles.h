#pragma once

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <optional>

class QMimeData;
class QWidget;

// Recordings and GIFs leaving the library: readable names, copies for other applications,
// the clipboard, the save folder and a save dialog. Copies are real copies, never links,
// so that a receiver that edits its file cannot change the library's.
namespace MediaFiles {

// "Screen Recording GIF" for the extension "gif" (exactly), else "Screen Recording".
QString namePrefix(const QString& path);
// "Screen Recording 2026-03-04 at 09.05.07.mp4": the prefix, the date and the source's
// own extension, numbered " (2)", " (3)"… when the name is taken in the runtime folder.
QString niceName(const QString& path, const QDateTime& date);

// The first of "<base>.<ext>", "<base> (2).<ext>", … that names no file in `folder`: a
// proposal for a save dialog, not a reservation.
QString freeName(const QString& folder, const QString& base, const QString& ext);
// Reserves the first free such name in `folder` (made when missing) by creating an empty
// file there exclusively with `mode`, so that two exports started in the same second never
// share a name; the export then replaces the empty file when it is complete. Returns the
// path; throws UserError. Touches the disk: call it from a worker thread.
QString reserveExportFile(const QString& folder, const QString& base, const QString& ext, int mode);

// A named copy in the private drag folder (created exclusively, owner-only), or none.
// Copies the bytes: call it from a worker thread.
std::optional<QString> temporaryCopy(const QString& path);

// Clipboard data for a file: text/uri-list and x-special/gnome-copied-files.
QMimeData* mimeDataForFile(const QString& path);
// Puts a named copy of the file on the clipboard (the file itself when no copy can be
// made). The copy runs on a worker; the clipboard is set on the GUI thread.
QFuture<void> copyToPasteboard(const QString& path);

// Copies the file into `folder` (made when missing; the save folder) under a new readable
// name and returns its path. Throws UserError. Copies the bytes: call it from a worker
// thread.
QString saveCopy(const QString& path, const QString& folder);

// Asks for a destination with a save dialog (on the GUI thread, starting in `folder`, the
// save folder) and copies the file there on a worker. The result is the destination, or none when
// the dialog was cancelled; a failed copy or a destination that is the source itself carries a
// UserError. An existing file at the destination is replaced only once the copy is complete.
QFuture<std::optional<QString>> saveWithPanel(const QString& path, const QString& folder,
                                              QWidget* parent = nullptr);

} // namespace MediaFiles
