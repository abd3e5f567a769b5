#pragma once

#include <QString>

// Creating and moving files without ever replacing one that exists: the kernel checks that
// the name is free and takes it in the same step, so two writers never share a name.
namespace ExclusiveFiles {

// Opens `path` for writing only when no file of that name exists (O_EXCL), created with
// `mode` (before the umask) and closed on exec. The descriptor, or -1 with errno set
// (EEXIST when the name is taken).
int openNew(const QString& path, int mode);

enum class Move { done, taken, failed };
// Moves `from` to `to` unless `to` exists: renameat2 refuses an existing name; a hard link
// does the same on file systems without it.
Move moveWithoutReplacing(const QString& from, const QString& to);

} // namespace ExclusiveFiles
