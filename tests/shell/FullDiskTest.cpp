// Writes onto a file system that fills up: the library index and a Studio project keep their
// old bytes, the failure is reported with its reason, and an imported picture that could not
// be stored gets no card and an "error" answer.
#include "history/HistoryIndexFile.h"
#include "history/HistoryStore.h"
#include "quickaccess/QuickAccessManager.h"
#include "shell/Services.h"
#include "shell/URLCommandLibrary.h"
#include "studio/model/StudioSettings.h"
#include "support/RecordingReplies.h"
#include "support/TestDefaults.h"
#include "util/FileUtil.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A folder whose file system can be filled: a small tmpfs mounted on the test's own folder
// when the test may mount (as root), else a file-size limit on the process, which fails
// writes past it the same way (with "File too large" instead of a full disk).
class FillingFolder {
public:
    FillingFolder() {
        mounted_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0,
                           "size=1m,mode=0700") == 0;
    }
    ~FillingFolder() {
        release();
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }

    QString path() const { return dir_.path(); }
    bool realDisk() const { return mounted_; }
    // The reason a write that did not fit gives.
    QString reason() const {
        return mounted_ ? FileUtil::kNoDiskSpace : QString::fromLocal8Bit(std::strerror(EFBIG));
    }

    // Leaves about `room` bytes that a new file may take.
    void fill(qint64 room) {
        if (!mounted_) {
            ::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &saved_);
            rlimit limit = saved_;
            limit.rlim_cur = rlim_t(std::max<qint64>(room, 1));
            ::setrlimit(RLIMIT_FSIZE, &limit);
            limited_ = true;
            return;
        }
        const QByteArray filler = QFile::encodeName(dir_.filePath("filler"));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const QByteArray block(4096, 'x');
        off_t size = 0;
        while (true) {
            const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
            if (n <= 0)
                break;
            size += n;
        }
        ::ftruncate(fd, std::max<off_t>(0, size - off_t(room)));
        ::close(fd);
    }

    void release() {
        if (limited_)
            ::setrlimit(RLIMIT_FSIZE, &saved_);
        limited_ = false;
        QFile::remove(dir_.filePath("filler"));
    }

    // Hidden temporary files a failed write might have left.
    QStringList leftovers(const QString& folder) const {
        return QDir(folder)
            .entryList(QDir::Files | QDir::Hidden)
            .filter(QRegularExpression("^\\."));
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    bool limited_ = false;
    rlimit saved_{};
};

HistoryItem itemNamed(int n) {
    HistoryItem item;
    item.id = QUuid::createUuid();
    // Recent, so that no retention prunes them.
    item.date = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - n, Qt::UTC);
    item.kind = CaptureKind::area;
    item.fileName = item.id.toString(QUuid::WithoutBraces).toUpper() + ".png";
    item.ocrText = QStringLiteral("recognised text of capture %1 ").arg(n).repeated(4);
    return item;
}

// An index of a few hundred items: far larger than one small picture.
QList<HistoryItem> manyItems() {
    QList<HistoryItem> items;
    for (int i = 0; i < 300; ++i)
        items.append(itemNamed(i));
    return items;
}

TEST(FullDisk, IndexAndProjectWritesKeepTheOldFile) {
    FillingFolder disk;
    const QString index = disk.path() + "/index.json";
    const QByteArray oldIndex = HistoryIndexFile::encode(manyItems().mid(0, 10));
    put(index, oldIndex);
    const QString video = disk.path() + "/Recording.mp4";
    const QString project = StudioSettings::fileFor(video);
    StudioSettings settings;
    ASSERT_EQ(settings.save(video), std::nullopt);
    const QByteArray oldProject = contents(project);
    settings.setTrimStart(0.5);

    const struct {
        const char* label;
        QString file;
        std::function<std::optional<QString>()> write;
    } cases[] = {
        {"index", index,
         [&]() -> std::optional<QString> {
             QString error;
             if (HistoryIndexFile(index).write(manyItems(), &error))
                 return std::nullopt;
             return error;
         }},
        {"project", project, [&] { return settings.save(video); }},
    };
    for (const auto& c : cases) {
        const QByteArray before = contents(c.file);
        disk.fill(0);
        const std::optional<QString> failure = c.write();
        disk.release();
        ASSERT_TRUE(failure.has_value()) << c.label;
        EXPECT_TRUE(failure->contains(disk.reason())) << c.label << ": " << failure->toStdString();
        EXPECT_EQ(contents(c.file), before) << c.label;
        EXPECT_EQ(disk.leftovers(disk.path()), QStringList()) << c.label;
        // Once there is room again the same write goes through.
        EXPECT_EQ(c.write(), std::nullopt) << c.label;
    }
    EXPECT_NE(contents(index), oldIndex);
    EXPECT_NE(contents(project), oldProject);
}

// An imported picture on a full library: the picture does not fit, or it fits and the index
// naming it does not. Either way the library on disk is what it was, the store reports the
// failure, the request is answered "error" and no card appears.
TEST(FullDisk, AnImportThatCannotBeStoredShowsNoCardAndAnswersError) {
    const struct {
        const char* label;
        qint64 room;
        bool pictureFits;
    } cases[] = {
        {"nothing free", 0, false},
        {"room for the picture only", 12 * 1024, true},
    };
    for (const auto& c : cases) {
        FillingFolder disk;
        const QString library = disk.path() + "/History";
        const std::unique_ptr<Defaults> defaults = registeredDefaults();
        QByteArray oldIndex;
        {
            HistoryStore earlier(library, *defaults);
            for (const HistoryItem& item : manyItems())
                earlier.insert(item);
            earlier.waitForIndexWrites();
            oldIndex = contents(earlier.indexPath());
        }
        ASSERT_FALSE(oldIndex.isEmpty());
        HistoryStore history(library, *defaults);
        Services services(*defaults, history);
        const qsizetype cardsBefore = services.cards().cards().size();
        QSignalSpy pictureFailed(&history, &HistoryStore::imageWriteFailed);
        QSignalSpy indexFailed(&history, &HistoryStore::indexWriteFailed);

        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString source = QDir(QDir::tempPath()).filePath("full-disk-source.png");
        ASSERT_TRUE(picture.save(source, "PNG"));
        RecordingReplies replies;
        disk.fill(c.room);
        const QFuture<void> done = URLCommandLibrary::addToQuickAccess(
            replies, services.cards(), history, services.recording(), source, replies.token());
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 20000)) << c.label;
        history.waitForIndexWrites();
        disk.release();

        ASSERT_EQ(replies.answers.size(), 1) << c.label;
        EXPECT_EQ(replies.answers.first(), "error " + disk.reason()) << c.label;
        EXPECT_EQ(services.cards().cards().size(), cardsBefore) << c.label;
        EXPECT_EQ(contents(history.indexPath()), oldIndex) << c.label;
        EXPECT_EQ(history.items().size(), manyItems().size()) << c.label;
        // The user is told: by the picture's write, or by the index's when the picture fit.
        EXPECT_EQ(pictureFailed.size(), c.pictureFits ? 0 : 1) << c.label;
        if (c.pictureFits)
            EXPECT_EQ(indexFailed.size(), 1) << c.label;
        // Nothing half-stored stays behind: no picture without an entry, no temporary file.
        EXPECT_EQ(QDir(library).entryList({"*.png"}, QDir::Files), QStringList()) << c.label;
        EXPECT_EQ(disk.leftovers(library), QStringList()) << c.label;
        QFile::remove(source);
    }
}

} // namespace
