#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// File writing that never leaves a half-written or silently replaced file behind.
namespace FileUtil {

// What a full disk (or an exhausted quota) is called wherever a write fails on it.
inline const QString kNoDiskSpace = QStringLiteral("Not enough disk space");

// Whether a write may take the place of a file that already has the name.
enum class Existing { replace, keep };

// Removes the temporary files writeAtomically() is writing at this moment, for a process
// that ends without waiting for them: the files they were to replace stay as they were.
// Any thread.
void removeUnfinishedWrites();

// Writes to a hidden temporary file in the same folder, checks that every byte reached the
// disk (write, fsync, size), applies `mode` (e.g. 0600) and only then renames it over `path`
// (`Existing::keep`: only onto a free name). On any failure the temporary file is removed,
// the old file stays as it was and `error` says why (kNoDiskSpace on a full disk).
bool writeAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                     int mode = 0644, Existing existing = Existing::replace);

// Creates `path` exclusively (O_EXCL) and writes `bytes`. Fails if the name exists.
bool createExclusively(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                       int mode = 0644);

// "<folder>/<base>.<ext>", or with " (2)", " (3)"… before the extension when taken, created
// exclusively with `bytes` so that two writers never share a name. Returns the path written.
std::optional<QString> writeUniquelyNamed(const QString& folder, const QString& base,
                                          const QString& ext, const QByteArray& bytes,
                                          QString* error = nullptr, int mode = 0644);

// The bytes of the regular file at `path`, at most `maxBytes` of them, read through the one
// descriptor that was checked: opened without blocking, so that a FIFO or a device is
// refused at once instead of waited on, and never a file swapped in after the check. None
// with `error` for a missing, unreadable, oversized or not regular file.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes,
                                          QString* error = nullptr);

// The default base name of a saved capture: prefix, a space and the local date in the form
// "yyyy-MM-dd 'at' HH.mm.ss" (C locale), e.g. "Screenshot 2026-03-04 at 09.05.07".
QString defaultBaseName(const QString& prefix, const QDateTime& when);

// The candidate name for attempt n (1 = plain): "base.ext", "base (2).ext", …
QString numberedName(const QString& base, const QString& ext, int n);

// True when both paths name the same existing file (same device and inode).
bool sameFile(const QString& a, const QString& b);

// A file kept beside `path`: the path with the last extension of its file name replaced by
// `extension` ("a/Rec.final.mp4" and "camera.mp4" give "a/Rec.final.camera.mp4"; a name
// without an extension gets it appended). The folder part stays as it was written.
QString besideFile(const QString& path, const QString& extension);

} // namespace FileUtil
