#include "util/FileUtil.h"

#include "platform/files/ExclusiveFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace FileUtil {

bool writeAtomically(const QString& path, const QByteArray& bytes, QString* error, int mode) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    ::fchmod(file.handle(), static_cast<mode_t>(mode));
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool createExclusively(const QString& path, const QByteArray& bytes, QString* error, int mode) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ExclusiveFiles::openNew(path, mode);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            ::unlink(native.constData());
            return false;
        }
        written += n;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(native.constData());
        return false;
    }
    return true;
}

QString defaultBaseName(const QString& prefix, const QDateTime& when) {
    return prefix + " " + QLocale::c().toString(when.toLocalTime(), "yyyy-MM-dd 'at' HH.mm.ss");
}

QString numberedName(const QString& base, const QString& ext, int n) {
    const QString suffix = ext.isEmpty() ? QString() : "." + ext;
    if (n <= 1)
        return base + suffix;
    return QString("%1 (%2)%3").arg(base).arg(n).arg(suffix);
}

std::optional<QString> writeUniquelyNamed(const QString& folder, const QString& base,
                                          const QString& ext, const QByteArray& bytes,
                                          QString* error, int mode) {
    for (int n = 1; n < 10000; ++n) {
        const QString path = QDir(folder).filePath(numberedName(base, ext, n));
        QString why;
        if (createExclusively(path, bytes, &why, mode))
            return path;
        if (!QFileInfo::exists(path)) { // failed for another reason than the name
            if (error)
                *error = why;
            return std::nullopt;
        }
    }
    if (error)
        *error = QStringLiteral("No free file name");
    return std::nullopt;
}

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QString besideFile(const QString& path, const QString& extension) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? path.left(path.size() - (name.size() - dot)) : path;
    return base + u'.' + extension;
}

} // namespace FileUtil
