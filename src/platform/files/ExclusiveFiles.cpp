/*
 * Creates and moves files with system calls that themselves refuse an existing name, so there is
 * no gap between a check and its use.
 */
#include "platform/files/ExclusiveFiles.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ExclusiveFiles {

int openNew(const QString& path, int mode) {
    const QByteArray native = QFile::encodeName(path);
    return ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  static_cast<mode_t>(mode));
}

Move moveWithoutReplacing(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return Move::done;
    if (errno == EEXIST)
        return Move::taken;
    // These two errors mean the flag or the call is unsupported, so the hard link is tried; other
    // errors are final.
    if (errno != EINVAL && errno != ENOSYS)
        return Move::failed;
    // Until the unlink below, the file has both names.
    if (::link(source.constData(), target.constData()) != 0)
        return errno == EEXIST ? Move::taken : Move::failed;
    ::unlink(source.constData());
    return Move::done;
}

} // namespace ExclusiveFiles
