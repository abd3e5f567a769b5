// Files that `vistrel://` commands write where the URL says: only image destinations the user
// could have meant, answered "error" with nothing written otherwise.
#include "shell/URLOutput.h"

#include "core/AppPaths.h"
#include "core/Prefs.h"
#include "shell/CLIBridge.h"
#include "support/TestDefaults.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sends image requests through CLIBridge with a chosen output path, then checks the JSON answer
// and what is on disk. answerFor() begins a request, completes it with the current `image`, waits,
// and reads the answer from its own temporary directory. Refusals are judged by comparing
// snapshots taken before and after, acceptances by leading bytes, permissions and decoded size.
// Files already at the destination are part of the input, so they have to be prepared before
// answerFor() runs.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Closing first flushes the buffered bytes. The explicit chmod gives exactly `mode`, which
// creation alone would not, because the umask applies.
bool put(const QString& path, const QByteArray& bytes, mode_t mode = 0644) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// What a path looks like on disk, without following a link: kind, mode and bytes.
struct Snapshot {
    // Zero stands for a path that lstat cannot read, so two snapshots of a missing file are equal
    // and one taken after its creation differs.
    mode_t mode = 0;
    QByteArray bytes;
    bool operator==(const Snapshot&) const = default;
};
Snapshot snapshot(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    Snapshot shot{info.st_mode, {}};
    // Opening a FIFO for reading can block until a writer appears, and opening a link would read
    // its target.
    if (S_ISREG(info.st_mode))
        shot.bytes = contents(path);
    return shot;
}

class URLOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(answers.isValid());
        image.fill(QColor("#0A84FF"));
    }

    // Runs an image request with `output` and returns its answer.
    QJsonObject answerFor(const QString& output) {
        // The token ties the completion to this request, and the wait is needed because the answer
        // is read right after. A missing or malformed answer gives an empty object, whose status
        // is neither "ok" nor "error".
        const auto token = bridge.begin(QStringLiteral("output-request"), output);
        bridge.complete({image, 1.0}, token).waitForFinished();
        return QJsonDocument::fromJson(contents(answers.filePath("output-request.json"))).object();
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Declared before `bridge`, which is built from answers.path() and *defaults and is destroyed
    // first. Separate directories keep answer files out of the leftover check on `dir`.
    QTemporaryDir dir, answers;
    const std::unique_ptr<Defaults> defaults = registeredDefaults();
    CLIBridge bridge{answers.path(), *defaults};
    QImage image{64, 48, QImage::Format_RGB32};
};

} // namespace

TEST_F(URLOutputTest, HostileOutputsAreRefusedAndLeftUntouched) {
    QImage png(8, 8, QImage::Format_RGB32);
    png.fill(Qt::red);
    ASSERT_TRUE(png.save(path("old.png"), "PNG"));
    const QByteArray document = "PK\x03\x04 an office document";
    ASSERT_TRUE(put(path("doc.odt"), document, 0600));
    ASSERT_TRUE(put(path("doc.png"), document, 0600)); // a non-image under an image's name
    ASSERT_TRUE(put(path("target.txt"), "kept"));
    ASSERT_EQ(::symlink(QFile::encodeName(path("target.txt")).constData(),
                        QFile::encodeName(path("link.png")).constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(path("old.png")).constData(),
                        QFile::encodeName(path("link-to-image.png")).constData()),
              0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.png")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    const QString library = AppPaths::applicationSupport() + "/History";
    // The folder has to exist, or this case could be refused merely for a missing folder.
    ASSERT_TRUE(QDir().mkpath(library));

    // `watched` is where a wrong write would show: the link's target, `x.png` for a path that a C
    // string would end at the NUL, or `no` as the first folder made on the way to
    // no/such/shot.png.
    const struct {
        const char* label;
        QString output;
        QString watched; // the file that must stay as it was
    } cases[] = {
        {"non-image extension", path("doc.odt"), path("doc.odt")},
        {"no extension", path("new-file"), path("new-file")},
        {"symlink", path("link.png"), path("target.txt")},
        {"symlink to an image", path("link-to-image.png"), path("old.png")},
        {"FIFO", path("fifo.png"), path("fifo.png")},
        {"device", "/dev/null", "/dev/null"},
        {"directory", path("folder.png"), path("folder.png")},
        {"existing non-image file", path("doc.png"), path("doc.png")},
        {"relative path", "relative.png", QDir::current().filePath("relative.png")},
        {"cut at NUL", path("x.png") + QChar(0) + "/../doc.odt", path("x.png")},
        {"inside the library", library + "/index.png", library + "/index.png"},
        {"missing folder", path("no/such/shot.png"), path("no")},
    };
    for (const auto& c : cases) {
        const Snapshot before = snapshot(c.watched);
        const QJsonObject answer = answerFor(c.output);
        EXPECT_EQ(answer.value("status").toString(), "error") << c.label;
        EXPECT_FALSE(answer.value("message").toString().isEmpty()) << c.label;
        EXPECT_EQ(snapshot(c.watched), before) << c.label;
    }
    // No temporary file was left behind either.
    EXPECT_EQ(QDir(dir.path()).entryList({".*"}, QDir::Hidden | QDir::Files), QStringList());
}

TEST_F(URLOutputTest, ImagesAreWrittenInTheFormatOfTheirExtensionAndKeepTheirMode) {
    QImage old(8, 8, QImage::Format_RGB32);
    old.fill(Qt::red);
    ASSERT_TRUE(old.save(path("private.png"), "PNG"));
    ASSERT_EQ(::chmod(QFile::encodeName(path("private.png")).constData(), 0600), 0);
    // An empty file may be replaced, unlike the non-image doc.png in the test above.
    ASSERT_TRUE(put(path("empty.jpg"), {}, 0640));

    const struct {
        QString output;
        QByteArray magic;
        mode_t mode;
    } cases[] = {
        {path("private.png"), "\x89PNG", 0600},
        {path("empty.jpg"), "\xff\xd8\xff", 0640},
        {path("new.JPE"), "\xff\xd8\xff",
         0644 &
             ~[] {
                 // The umask can be read only by setting it, so it is put back at once. With 022 a
                 // new file gets 0644, with 027 it gets 0640.
                 const mode_t mask = ::umask(0);
                 ::umask(mask);
                 return mask;
             }()},
    };
    for (const auto& c : cases) {
        const QJsonObject answer = answerFor(c.output);
        EXPECT_EQ(answer.value("status").toString(), "ok") << c.output.toStdString();
        EXPECT_EQ(answer.value("path").toString(), c.output);
        EXPECT_TRUE(contents(c.output).startsWith(c.magic)) << c.output.toStdString();
        // st_mode also holds the file type, so 0100600 is cut to 0600 before comparing.
        EXPECT_EQ(snapshot(c.output).mode & 07777, c.mode) << c.output.toStdString();
        EXPECT_EQ(QImage(c.output).size(), image.size());
    }
}

// The same capture written through an output and into the save folder: one encoder, one
// compression, so a flat screen is a small file either way.
TEST_F(URLOutputTest, AnOutputIsEncodedLikeEveryOtherPng) {
    QImage screen(1920, 1080, QImage::Format_RGB32);
    screen.fill(QColor("#1C1C1E"));
    image = screen;
    ASSERT_EQ(answerFor(path("screen.png")).value("status").toString(), "ok");
    const qint64 size = QFileInfo(path("screen.png")).size();
    EXPECT_GT(size, 0);
    // Raw RGB would take 1920 × 1080 × 3 = 6,220,800 bytes, about thirty times this limit of
    // 204,800.
    EXPECT_LT(size, 200 * 1024) << "an uncompressed PNG";
}
