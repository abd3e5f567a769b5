// Reading vistrel:// URLs and routing them: commands, their "filepath" condition, the
// fall-back to the action table, and what is ignored.
#include "shell/URLCommand.h"
#include "desktop/DesktopIconsHider.h"
#include "recording/editor/VideoEditorWindow.h"
#include "recording/editor/VideoEditorWindowController.h"
#include "shell/Services.h"
#include "shell/URLCommandRouter.h"
#include "studio/window/StudioWindowController.h"
#include "support/TestLogLines.h"
#include "support/TestServices.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cstring>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const bool logOn = TestLogLines::enable();

TEST(URLCommand, SchemeAndHostAreComparedExactlyOnTheRawText) {
    const struct {
        const char* url;
        std::optional<QString> host;
    } cases[] = {
        {"vistrel://capture-area", "capture-area"},
        {"vistrel://capture-area?request=abcdefgh-1", "capture-area"},
        {"vistrel://measure/", "measure"},
        {"vistrel://Record-G-I-F#x", "Record-G-I-F"},
        {"VISTREL://measure/", std::nullopt},
        {"Vistrel://measure", std::nullopt},
        {"vistrel:capture-area", std::nullopt},
        {"vistrel://", std::nullopt},
        {"vistrel://?q=a", std::nullopt},
        {"http://capture-area", std::nullopt},
        {"capture-area", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto command = URLCommand::parse(c.url);
        EXPECT_EQ(command ? std::optional(command->host()) : std::nullopt, c.host) << c.url;
    }
}

TEST(URLCommand, FirstItemOfANameCountsAndAnItemWithoutValueIsAbsent) {
    const auto command = URLCommand::parse(
        "vistrel://search?q=%C3%9Cber+x%20y&q=second&page&output=&request=a&request=b&f=1%262");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->item("q"), QString::fromUtf8("Über+x y"));
    EXPECT_EQ(command->item("page"), std::nullopt);
    EXPECT_EQ(command->item("output"), QString(""));
    EXPECT_EQ(command->item("request"), "a");
    EXPECT_EQ(command->item("f"), "1&2");
    EXPECT_EQ(command->item("filepath"), std::nullopt);
    EXPECT_EQ(URLCommand::parse("vistrel://search?q&q=b")->item("q"), std::nullopt);
    EXPECT_EQ(URLCommand::parse("vistrel://search")->item("q"), std::nullopt);
}

TEST(URLCommand, FilesAreFileUrlsAndPlainAbsolutePaths) {
    const struct {
        const char* text;
        std::optional<QString> path;
    } cases[] = {
        {"file:///tmp/a%20b.png", "/tmp/a b.png"},
        {"file:///tmp/a b.png", "/tmp/a b.png"},
        {"/home/u/shot.png", "/home/u/shot.png"},
        {"vistrel://open-annotate?filepath=/tmp/a.png", std::nullopt},
        {"shot.png", std::nullopt},
        {"http://example.org/a.png", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(URLCommand::filePath(c.text), c.path) << c.text;
}

class URLCommandRouterTest : public ::testing::Test {
protected:
    // What one URL did: the actions performed.
    QStringList outcome(const QString& url) {
        performed.clear();
        router.handle(url);
        QStringList done;
        for (AppAction action : performed)
            done << "perform " + AppActions::rawValue(action);
        return done;
    }

    TestServices app;
    Services& services = app.services;
    // Media files the commands are handed, and a FIFO beside them.
    static void SetUpTestSuite() {
        files = new QTemporaryDir;
        for (const char* name : {"a.mp4", "a.mov", "a.GIF"}) {
            QFile file(files->filePath(name));
            file.open(QIODevice::WriteOnly);
        }
        ::mkfifo(QFile::encodeName(files->filePath("fifo.mp4")).constData(), 0600);
    }
    static void TearDownTestSuite() { delete files; }
    static inline QTemporaryDir* files = nullptr;

    QList<AppAction> performed;
    URLCommandRouter router{services,
                            [this](AppAction action, RequestToken) { performed << action; }};
};

TEST_F(URLCommandRouterTest, HostsReachTheirCommandOrTheActionOfTheSameName) {
    const struct {
        const char* url;
        QStringList outcome;
    } cases[] = {
        {"vistrel://capture-area", {"perform captureArea"}},
        {"vistrel://capture-area?request=abcdefgh-1", {"perform captureArea"}},
        {"vistrel://record-g-i-f", {"perform recordGIF"}},
        {"vistrel://measure/", {"perform measure"}},
        // Without its file the command does not match; the action of that name runs.
        {"vistrel://open-annotate", {"perform openAnnotate"}},
        // Neither a command without its file nor an action.
        {"vistrel://pin", {}},
        {"vistrel://open-studio", {}},
        {"vistrel://Record-G-I-F", {}},
        {"vistrel://record-gif", {}},
        {"vistrel://captureArea", {}},
        {"VISTREL://measure/", {}},
        {"vistrel:capture-area", {}},
        {"http://capture-area", {}},
        {"vistrel://stop-recording", {}}, // nothing records: nothing to stop
        // A file outside the library opens as an imported copy (checked below).
        {"vistrel://open-studio?filepath=%1/a.mp4", {}},
        {"vistrel://add-quick-access-overlay?filepath=%1/a.GIF", {}}, // a real import
        // A file that is not there, or no regular file, goes no further.
        {"vistrel://open-studio?filepath=%1/gone.mp4", {}},
        {"vistrel://open-video-editor?filepath=%1", {}},
        {"vistrel://open-studio?filepath=%1/fifo.mp4", {}},
        {"vistrel://open-studio?filepath=/proc/self/fd/0", {}},
    };
    QStringList studioImports;
    StudioWindowController::Services& studio = services.studio();
    const StudioWindowController::Services kept = studio;
    studio.importForStudio = [&](const QString& path) {
        studioImports << path;
        return QtFuture::makeReadyFuture(std::optional<QString>());
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome(QString::fromUtf8(c.url).arg(files->path())), c.outcome) << c.url;
    studio = kept;
    EXPECT_EQ(studioImports, QStringList{files->path() + "/a.mp4"});

    // The icons are visible: only hiding them toggles, and then only showing them.
    DesktopIconsHider& hider = services.iconsHider();
    ASSERT_FALSE(hider.isHidden());
    outcome("vistrel://show-desktop-icons");
    EXPECT_FALSE(hider.isHidden());
    outcome("vistrel://hide-desktop-icons");
    EXPECT_TRUE(hider.isHidden());
    outcome("vistrel://hide-desktop-icons");
    EXPECT_TRUE(hider.isHidden());
    outcome("vistrel://show-desktop-icons");
    EXPECT_FALSE(hider.isHidden());
}

} // namespace

namespace {

// Every command URL with a request id gets exactly one answer when its work ends.
TEST_F(URLCommandRouterTest, EveryRequestIsAnsweredOnce) {
    const struct {
        const char* url;
        const char* status; // nullptr: the action itself answers later
        const char* message;
    } cases[] = {
        {"vistrel://no-such-command?request=answer-unknown", "error", "Unknown command"},
        {"vistrel://pin?request=answer-pin-nofile", "error", "filepath"},
        // A missing file gets what the command's work says of it.
        {"vistrel://pin?filepath=/no/such.png&request=answer-pin-missing", "error",
         "Can't read image"},
        {"vistrel://add-quick-access-overlay?filepath=/no/such.png&request=answer-qa-missing",
         "error", "Can't read image"},
        {"vistrel://open-studio?filepath=/no/a.mp4&request=answer-studio-missing", "error",
         "Could not import"},
        {"vistrel://diagnostics?request=answer-diagnostics", "ok", nullptr},
        {"vistrel://stop-recording?request=answer-stop", "ok", nullptr},
        {"vistrel://measure?request=answer-measure", "ok", nullptr},
        {"vistrel://capture-area?request=answer-capture", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const QString id = URLCommand::parse(c.url)->item("request").value();
        const QString path = CLIBridge::resultsFolder() + "/" + id + ".json";
        QFile::remove(path);
        outcome(c.url);
        if (!c.status) {
            QTest::qWait(50);
            EXPECT_FALSE(QFile::exists(path)) << c.url;
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path); }, 10000)) << c.url;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject answer = QJsonDocument::fromJson(file.readAll()).object();
        EXPECT_EQ(answer.value("status").toString(), c.status) << c.url;
        if (c.message)
            EXPECT_TRUE(answer.value("message").toString().contains(c.message))
                << c.url << ": " << answer.value("message").toString().toStdString();
    }
    // The import's answer says why, as its message on screen does.
    QFile studio(CLIBridge::resultsFolder() + "/answer-studio-missing.json");
    ASSERT_TRUE(studio.open(QIODevice::ReadOnly));
    const QJsonObject missing = QJsonDocument::fromJson(studio.readAll()).object();
    EXPECT_EQ(missing.value("note"), QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_EQ(missing.value("path"), "/no/a.mp4");
}

} // namespace

namespace {

// Files that block when read (a FIFO, the read end of a pipe through /proc), devices and
// folders, directly or through a link: every command that reads a file answers "error" at
// once and leaves no worker waiting.
TEST_F(URLCommandRouterTest, SpecialFilesAreAnsweredAsErrorsAtOnce) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const QString fifo = files->filePath("fifo.mp4");
    const QString link = files->filePath("link-to-fifo.png");
    QFile::link(fifo, link);
    const QString special[] = {fifo, QStringLiteral("/proc/self/fd/%1").arg(pipeEnds[0]),
                               "/dev/zero", files->path(), link};
    int serial = 0;
    for (const char* command : {"ocr-file", "pin", "redact", "open-annotate", "describe-file",
                                "add-quick-access-overlay", "open-studio"}) {
        for (const QString& path : special) {
            const QString id = QStringLiteral("special-file-%1").arg(++serial);
            const QString answerPath = CLIBridge::resultsFolder() + "/" + id + ".json";
            const QString url =
                QStringLiteral("vistrel://%1?filepath=%2&request=%3")
                    .arg(command, QString::fromLatin1(QUrl::toPercentEncoding(path)), id);
            outcome(url);
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(answerPath); }, 1000))
                << command << " " << path.toStdString();
            QFile file(answerPath);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object().value("status"), "error")
                << command << " " << path.toStdString();
        }
    }
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

// The commands that read their file as an image answer every file they cannot read the
// same way, "Can't read image", whether it is missing, a folder or no picture; the path
// follows in a field of its own where the file never reached the reader.
TEST_F(URLCommandRouterTest, ImageCommandsAnswerUnreadableFilesAlike) {
    const QString noPicture = files->filePath("noise.png");
    {
        QFile file(noPicture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\x5a'));
    }
    const QString locked = files->filePath("locked.png");
    QFile::copy(noPicture, locked);
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    const struct {
        const char* label;
        QString path;
        bool pathAnswered;
    } cases[] = {
        {"missing", files->filePath("missing.png"), true},
        {"folder", files->path(), true},
        {"no picture", noPicture, false},
        {"no permission", locked, false},
    };
    int serial = 0;
    for (const char* command : {"ocr-file", "redact", "describe-file"}) {
        for (const auto& f : cases) {
            const QString id = QStringLiteral("unreadable-file-%1").arg(++serial);
            const QString answerPath = CLIBridge::resultsFolder() + "/" + id + ".json";
            outcome(QStringLiteral("vistrel://%1?filepath=%2&request=%3")
                        .arg(command, QString::fromLatin1(QUrl::toPercentEncoding(f.path)), id));
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(answerPath); }, 10000))
                << command << " " << f.label;
            QFile file(answerPath);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QJsonObject answer = QJsonDocument::fromJson(file.readAll()).object();
            EXPECT_EQ(answer.value("status"), "error") << command << " " << f.label;
            EXPECT_EQ(answer.value("message"), "Can't read image") << command << " " << f.label;
            if (f.pathAnswered)
                EXPECT_EQ(answer.value("path"), f.path) << command << " " << f.label;
        }
    }
    EXPECT_FALSE(QFile::exists(files->filePath("noise redacted.png")));
}

// A movie or sound file ffmpeg makes from its test sources; empty when it could not.
QString madeWithFFmpeg(const QString& path, const QStringList& input) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-y"} + input + QStringList{path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 ? path : QString();
}

TEST_F(URLCommandRouterTest, MediaCommandsOpenTheEditorAndImport) {
    const qsizetype open = services.windows().all<VideoEditorWindowController>().size();
    const QString movie = madeWithFFmpeg(
        files->filePath("movie.mov"),
        {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10:duration=1", "-pix_fmt", "yuv420p"});
    ASSERT_FALSE(movie.isEmpty());
    EXPECT_EQ(outcome("vistrel://open-video-editor?filepath=" + movie), QStringList());
    // The window opens once the movie was found playable.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return services.windows().all<VideoEditorWindowController>().size() == open + 1; },
        10000));
    VideoEditorWindowController* editor =
        services.windows().all<VideoEditorWindowController>().last();
    EXPECT_EQ(editor->sourceURL(), movie);
    EXPECT_EQ(editor->window().windowTitle(), "Edit Recording");
    editor->window().close();

    // An empty movie opens no window: the editor says so.
    qsizetype log = TestLogLines::read().size();
    EXPECT_EQ(outcome("vistrel://open-video-editor?filepath=" + files->filePath("a.mov")),
              QStringList());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !TestLogLines::hudTitles(log).isEmpty(); }, 5000));
    EXPECT_EQ(TestLogLines::hudTitles(log), QStringList{"Not a playable video"});
    EXPECT_EQ(services.windows().all<VideoEditorWindowController>().size(), open);

    // The card route takes what the Studio's import takes: a Matroska movie becomes a
    // recording; sound alone and an empty file are "Not a playable video", on screen and in
    // the answer. The test waits for each answer: the import's last step must not outlive
    // this fixture.
    const QString matroska = madeWithFFmpeg(
        files->filePath("clip.mkv"), {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10:duration=1",
                                      "-c:v", "libx264", "-pix_fmt", "yuv420p"});
    const QString sound =
        madeWithFFmpeg(files->filePath("tone.mp3"), {"-f", "lavfi", "-i", "sine=duration=1"});
    ASSERT_FALSE(matroska.isEmpty());
    ASSERT_FALSE(sound.isEmpty());
    const struct {
        const char* id;
        QString path;
        const char* status;
        QStringList huds;
    } imports[] = {
        {"import-mkv", matroska, "ok", {}},
        {"import-mp3", sound, "error", {"Not a playable video"}},
        {"import-empty-gif", files->filePath("a.GIF"), "error", {"Not a playable video"}},
    };
    for (const auto& i : imports) {
        log = TestLogLines::read().size();
        const QString answer = CLIBridge::resultsFolder() + "/" + i.id + ".json";
        EXPECT_EQ(
            outcome(QStringLiteral("vistrel://add-quick-access-overlay?request=%1&filepath=%2")
                        .arg(i.id, i.path)),
            QStringList());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(answer); }, 20000)) << i.id;
        QFile file(answer);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject answered = QJsonDocument::fromJson(file.readAll()).object();
        EXPECT_EQ(answered.value("status"), i.status) << i.id;
        EXPECT_EQ(TestLogLines::hudTitles(log), i.huds) << i.id;
        // A refusal answers with the message shown.
        if (!i.huds.isEmpty())
            EXPECT_EQ(answered.value("message").toString(), i.huds.first()) << i.id;
    }
}

} // namespace
