/*
 * Writes, reads and names files through POSIX calls, reporting failure as a return value plus an
 * optional text. writeAtomically() prepares a temporary file and renames it, with its name listed
 * in a shared, locked set so that removeUnfinishedWrites() can find it. createExclusively() claims
 * the final name at once, and writeUniquelyNamed() calls it with one numbered name after another.
 */
#include "util/FileUtil.h"

#include "platform/files/ExclusiveFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <mutex>
#include <set>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileUtil {

namespace {

QString errorText(int code) {
    if (code == ENOSPC || code == EDQUOT)
        return kNoDiskSpace;
    return QString::fromLocal8Bit(std::strerror(code));
}

// Takes the code as an argument because the close() and unlink() of a clean-up can change errno.
// The false it returns lets callers report and leave in one statement.
bool failed(QString* error, int code) {
    if (error)
        *error = errorText(code);
    return false;
}

// Writes all of `bytes` to `fd`, resuming after interruptions and short writes.
bool writeAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // A write that takes nothing would repeat forever, so it counts as an I/O error. errno is
        // set by hand because the callers read it.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

// Makes a finished rename last: the folder's entry is on disk once this returns. A folder
// that cannot be synced (some network file systems) changes nothing about the outcome.
void syncFolder(const QByteArray& folder) {
    // Syncing a file does not cover its name; the folder holds that, so it needs an fsync() of its
    // own.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The temporary files being written now, by any thread.
struct Unfinished {
    std::mutex lock;
    std::set<QByteArray> paths;
};

Unfinished& unfinished() {
    static auto* const writes = new Unfinished; // never destroyed: threads may still write
    return *writes;
}

// Names a temporary file as being written for as long as it lives.
class UnfinishedWrite {
public:
    explicit UnfinishedWrite(const QByteArray& path)
        : path_(path) {
        const std::lock_guard hold(unfinished().lock);
        unfinished().paths.insert(path_);
    }
    ~UnfinishedWrite() {
        const std::lock_guard hold(unfinished().lock);
        unfinished().paths.erase(path_);
    }
    UnfinishedWrite(const UnfinishedWrite&) = delete;
    UnfinishedWrite& operator=(const UnfinishedWrite&) = delete;

private:
    QByteArray path_;
};

} // namespace

// The listed writers are not told. One that has not renamed yet finds its temporary file gone, so
// its rename fails and the old file stays; one that has already renamed no longer has a file under
// the temporary name.
void removeUnfinishedWrites() {
    const std::lock_guard hold(unfinished().lock);
    for (const QByteArray& path : unfinished().paths)
        ::unlink(path.constData());
}

bool writeAtomically(const QString& path, const QByteArray& bytes, QString* error, int mode,
                     Existing existing) {
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    // The temporary file shares the target's folder because rename() cannot cross file systems.
    // For "/a/b.json" the template is "/a/.b.json.XXXXXX", and mkostemp() writes the chosen
    // letters into `temp` itself.
    QByteArray temp = folder + "/." + QFile::encodeName(info.fileName()) + ".XXXXXX";
    // The file starts out as 0600, so its contents stay private until fchmod() applies `mode`,
    // which the umask does not reduce.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return failed(error, errno);
    // Must come after mkostemp(), since it copies the final name. It stays listed until the
    // function returns, on every path.
    const UnfinishedWrite writing(temp);
    // For failures while `fd` is still open. The code is passed by value, so errno is saved before
    // the clean-up runs.
    const auto abandon = [&](int code) {
        ::close(fd);
        ::unlink(temp.constData());
        return failed(error, code);
    };
    // The new file replaces the old one only once the kernel has every byte of it on disk:
    // a full disk shows up in write() or, with delayed allocation, in fsync().
    if (!writeAll(fd, bytes) || ::fchmod(fd, static_cast<mode_t>(mode)) != 0 || ::fsync(fd) != 0)
        return abandon(errno);
    struct stat written {};
    if (::fstat(fd, &written) != 0)
        return abandon(errno);
    if (written.st_size != bytes.size())
        return abandon(EIO);
    // close() can still report a write error. The descriptor is given up either way, so abandon(),
    // which would close it again, is not used from here on.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return failed(error, code);
    }
    if (existing == Existing::keep) {
        const QString tempPath = QFile::decodeName(temp);
        const ExclusiveFiles::Move moved = ExclusiveFiles::moveWithoutReplacing(tempPath, path);
        if (moved != ExclusiveFiles::Move::done) {
            // A taken name is reported as EEXIST; for other failures errno is read before unlink()
            // can change it.
            const int code = moved == ExclusiveFiles::Move::taken ? EEXIST : errno;
            ::unlink(temp.constData());
            return failed(error, code);
        }
    } else if (::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return failed(error, code);
    }
    syncFolder(folder);
    return true;
}

bool createExclusively(const QString& path, const QByteArray& bytes, QString* error, int mode) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ExclusiveFiles::openNew(path, mode);
    if (fd < 0)
        return failed(error, errno);
    // Every failure from here on removes `path`. That loses no earlier file, because the exclusive
    // open has just created it.
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        ::unlink(native.constData());
        return failed(error, code);
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(native.constData());
        return failed(error, code);
    }
    return true;
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, QString* error) {
    // O_NOCTTY keeps a terminal opened by mistake from becoming the controlling terminal of the
    // process.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        failed(error, errno);
        return std::nullopt;
    }
    std::optional<QByteArray> result;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        failed(error, errno);
    } else if (!S_ISREG(info.st_mode)) {
        if (error)
            *error = QStringLiteral("Not a regular file");
    } else if (info.st_size > maxBytes) {
        if (error)
            *error = QStringLiteral("The file is too large");
    } else {
        // One byte more than the size seen: a file still growing is read to its end, up to
        // the limit and one byte past it, to tell an oversized file.
        QByteArray bytes(qsizetype(std::min<qint64>(info.st_size + 1, maxBytes + 1)),
                         Qt::Uninitialized);
        qsizetype done = 0;
        while (true) {
            // A full buffer must grow before the next read, because a read of zero bytes would
            // look like the end of the file. With a limit of 100 and a size of 10 seen, the buffer
            // goes 11, 22, 44, 88, 101; filling all 101 proves the file too large.
            if (done == bytes.size()) {
                if (done > maxBytes)
                    break;
                bytes.resize(qsizetype(std::min<qint64>(maxBytes + 1, qint64(done) * 2)));
            }
            const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                failed(error, errno);
                // Marks the read error, so that neither branch after the loop overwrites `error`
                // or returns partial bytes.
                done = -1;
                break;
            }
            if (n == 0)
                break;
            done += n;
        }
        if (done > maxBytes) {
            if (error)
                *error = QStringLiteral("The file is too large");
        } else if (done >= 0) {
            bytes.truncate(done);
            result = std::move(bytes);
        }
    }
    ::close(fd);
    return result;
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
    // Trying to create the file is itself the test for a free name, so a name taken by another
    // writer in the meantime just leads to the next number.
    for (int n = 1; n < 10000; ++n) {
        const QString path = QDir(folder).filePath(numberedName(base, ext, n));
        QString why;
        if (createExclusively(path, bytes, &why, mode))
            return path;
        // createExclusively() removes its own file when a write fails, so a full disk leaves no
        // file here and ends the loop at once instead of trying thousands of names.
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
    // stat() follows symbolic links, so a link and its target count as the same file. A missing
    // path gives false, even when both texts are equal.
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    // Inode numbers are unique only within one device, so both must match.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QString besideFile(const QString& path, const QString& extension) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // For "a/Rec.final.mp4" the name has 13 characters with its last dot at 9, so 15 - (13 - 9) =
    // 11 characters remain: "a/Rec.final". A dot at position 0 marks a hidden file, not an
    // extension, and is kept.
    const QString base = dot > 0 ? path.left(path.size() - (name.size() - dot)) : path;
    return base + u'.' + extension;
}

} // namespace FileUtil
