/*
 * Creates an empty hidden file in the destination's directory, lets the caller write it by path,
 * and renames it into place on commit(). The destructor unlinks it unless that rename succeeded,
 * so an exception on the way also cleans up.
 */
#include "platform/media/OutputFile.h"

#include "platform/media/MediaError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

OutputFile::OutputFile(const QString& destination)
    : destination_(QFileInfo(destination).absoluteFilePath()) {
    const QFileInfo info(destination_);
    // rename() cannot cross file systems, hence the same directory: /a/b.m4a gives
    // /a/.b.m4a.XXXXXX, whose X's mkstemp() overwrites in this buffer.
    QByteArray pattern =
        QFile::encodeName(info.absolutePath() + "/." + info.fileName() + ".XXXXXX");
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw MediaError(
            QStringLiteral("Could not create %1: %2").arg(info.fileName(), systemError()));
    // mkstemp makes the file 0600; a finished export gets the usual mode of documents.
    ::fchmod(fd, 0644);
    ::close(fd);
    temporary_ = QFile::decodeName(pattern);
}

OutputFile::~OutputFile() {
    if (!committed_)
        ::unlink(QFile::encodeName(temporary_).constData());
}

void OutputFile::commit() {
    if (::rename(QFile::encodeName(temporary_).constData(),
                 QFile::encodeName(destination_).constData()) != 0)
        throw MediaError(QStringLiteral("Could not save %1: %2")
                             .arg(QFileInfo(destination_).fileName(), systemError()));
    // Set only after the rename, so a failed commit still leaves the temporary file to the
    // destructor.
    committed_ = true;
}
