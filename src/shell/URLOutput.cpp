/*
 * Decides whether a path taken from a URL may be written as an image, and writes it. inspect()
 * does the judging: it goes from the text of the path to its folder and then to what already lies
 * there, and stops at the first problem. check() passes on that verdict alone. write() runs
 * inspect() afresh instead of relying on an earlier check(), and also takes the mode for the new
 * file from it. No state is kept between calls.
 */
#include "shell/URLOutput.h"

#include "core/AppPaths.h"
#include "export/ImageExport.h"
#include "util/FileUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace URLOutput {

namespace {

bool isImageHeader(const QByteArray& head) {
    if (head.startsWith("\x89PNG\r\n\x1a\n") || head.startsWith("\xff\xd8\xff"))
        return true;
    // ISO base media: "ftyp" and a HEIF brand.
    static const QList<QByteArray> brands{"heic", "heix", "heim", "heis", "hevc",
                                          "hevx", "mif1", "msf1", "heif"};
    // Only the brand in bytes 8 to 11 counts; compatible brands listed later in the file are not
    // looked at.
    return head.size() >= 12 && head.mid(4, 4) == "ftyp" && brands.contains(head.mid(8, 4));
}

// The first bytes of an existing regular file, read without following a link or blocking.
std::optional<QByteArray> headOf(const QByteArray& native) {
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    QByteArray head(16, '\0');
    struct stat info {};
    ssize_t n = -1;
    // inspect() looked at the name, which may point to another file by now; fstat() judges the
    // very file that is open. Anything but a regular file leaves n at -1 and ends like a failed
    // read.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        n = ::read(fd, head.data(), size_t(head.size()));
    ::close(fd);
    if (n < 0)
        return std::nullopt;
    // An empty file gives an empty array, which inspect() treats differently from no value.
    head.truncate(n);
    return head;
}

// The added slash keeps "/a/database" from counting as inside "/a/data". Both paths must be
// resolved the same way first.
bool isInside(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + u'/');
}

// A folder's real path, or the path as written when it does not exist yet.
QString realFolder(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

// Checked plus what writing needs: the mode an existing file keeps.
struct Destination {
    Checked checked;
    // Empty for a new file as well as for a refusal; only the missing format tells a refusal.
    std::optional<mode_t> existingMode;
};

Destination refused(const QString& problem) {
    return {{std::nullopt, problem}, std::nullopt};
}

Destination inspect(const QString& path, const Rule& rule) {
    if (path.isEmpty())
        return refused(QStringLiteral("The output path is empty"));
    // The system calls below end a name at its first NUL, so "/a/x", NUL, ".png" would pass the
    // extension test but name "/a/x".
    if (path.contains(QChar(0)))
        return refused(QStringLiteral("The output path contains a NUL character"));
    if (!path.startsWith(u'/'))
        return refused(QStringLiteral("The output path is not absolute: %1").arg(path));
    const QFileInfo info(path);
    const auto format = ImageExport::formatForExtension(info.suffix());
    if (!format)
        return refused(QStringLiteral("The output must end in .png, .jpg, .jpeg, .jpe, .heic "
                                      "or .heif: %1")
                           .arg(path));
    // Resolving links and ".." here lets the folder test catch a path that reaches a private
    // folder by a detour.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (parent.isEmpty())
        return refused(
            QStringLiteral("The output folder does not exist: %1").arg(info.absolutePath()));
    // A list given in the rule replaces the application's folders; it does not add to them.
    const QStringList folders =
        rule.privateFolders.isEmpty() ? applicationFolders() : rule.privateFolders;
    for (const QString& folder : folders) {
        if (isInside(parent, realFolder(folder)))
            return refused(QStringLiteral("The output may not be inside Vistrel's own folder "
                                          "%1")
                               .arg(folder));
    }

    // Only the folder is resolved. The last component stays as written so that lstat() can see a
    // link there, even a dangling one.
    const QByteArray native = QFile::encodeName(parent + u'/' + info.fileName());
    struct stat existing {};
    if (::lstat(native.constData(), &existing) != 0) {
        // This is the one failure that means the name is free; any other, such as a denied search,
        // is a refusal.
        if (errno == ENOENT)
            return {{format, {}}, std::nullopt};
        return refused(QStringLiteral("The output cannot be checked: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (S_ISLNK(existing.st_mode))
        return refused(QStringLiteral("The output is a symbolic link: %1").arg(path));
    if (S_ISDIR(existing.st_mode))
        return refused(QStringLiteral("The output is a folder: %1").arg(path));
    if (!S_ISREG(existing.st_mode))
        return refused(QStringLiteral("The output is not a regular file: %1").arg(path));
    if (!rule.replaceImages)
        return refused(QStringLiteral("The output exists already: %1").arg(path));
    // A file that cannot be read is refused too, as its content is unknown.
    const auto head = headOf(native);
    // An empty file holds nothing to lose.
    if (!head || (!head->isEmpty() && !isImageHeader(*head)))
        return refused(QStringLiteral("The output exists and is not a PNG, JPEG or HEIF "
                                      "image: %1")
                           .arg(path));
    // The mask drops the file type bits: 0100644 becomes 0644.
    return {{format, {}}, existing.st_mode & 07777};
}

} // namespace

// "~/a.png" keeps its slash through mid(1). "~other/a.png" is returned unchanged, and inspect()
// refuses it as not absolute.
QString expanded(const QString& output) {
    if (output == u'~')
        return QDir::homePath();
    if (output.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + output.mid(1);
    return output;
}

QStringList applicationFolders() {
    return {AppPaths::applicationSupport(), QFileInfo(AppPaths::settingsFile()).absolutePath(),
            AppPaths::runtimeFolder()};
}

Checked check(const QString& path, const Rule& rule) {
    return inspect(path, rule).checked;
}

bool write(const QString& path, const QByteArray& bytes, QString* error, const Rule& rule) {
    const Destination destination = inspect(path, rule);
    if (!destination.checked.format) {
        if (error)
            *error = destination.checked.problem;
        return false;
    }
    // A replaced file keeps its permissions; a new one gets the usual 0644 less the umask,
    // and no more than its source has.
    mode_t mode = destination.existingMode.value_or(0);
    if (!destination.existingMode) {
        // The umask can only be read by setting it, so the old value is put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // With umask 022 and a source of 0600 this gives 0600; without a source mode it gives
        // 0644.
        mode = 0644 & ~mask & mode_t(rule.sourceMode.value_or(07777));
    }
    return FileUtil::writeAtomically(path, bytes, error, int(mode),
                                     rule.replaceImages ? FileUtil::Existing::replace
                                                        : FileUtil::Existing::keep);
}

} // namespace URLOutput
