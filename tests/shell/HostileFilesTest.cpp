// Hostile and broken files handed to every route that opens a file: the command line, the
// card route, the Studio, the video editor and each URL command that takes a file. Each is
// answered at once with the message its route gives, nothing reaches the library, and no
// worker is left waiting. A FIFO "swapped in after the check" is handed to the route's work
// directly, past the router's check, as a file replaced between the check and the open is.
#include "annotate/window/AnnotateWindowController.h"
#include "media/MediaFixtures.h"
#include "recording/core/CursorTrack.h"
#include "recording/editor/VideoEditorWindow.h"
#include "recording/editor/VideoEditorWindowController.h"
#include "recording/session/RecordingController.h"
#include "shell/Services.h"
#include "shell/URLCommandImages.h"
#include "shell/URLCommandLibrary.h"
#include "shell/URLCommandRouter.h"
#include "studio/model/StudioSettings.h"
#include "studio/window/StudioModel.h"
#include "studio/window/StudioWindow.h"
#include "studio/window/StudioWindowController.h"
#include "support/TestLogLines.h"
#include "support/TestServices.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrl>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Static initialisation switches the log on before main runs a test; said() in the route test
// reads the HUD titles back from it.
const bool logOn = TestLogLines::enable();

// These are compared in full, either with the last HUD title or with the message field of an
// answer, so a change of wording in a route has to be repeated here.
const QString kImage = QStringLiteral("Can't read image");
const QString kEditor = QStringLiteral("Could not open image");
const QString kUnplayable = QStringLiteral("Not a playable video");
const QString kNoCopy = QStringLiteral("Could not import");
// The route opened the file: a window, or a library item with its card.
const QString kOpened = QStringLiteral("(opened)");

// fifo and fifoAfterCheck are one file on disk and differ only in how it is handed over. sideFifos
// is a playable recording whose companion files block.
enum class File { fifo, fifoAfterCheck, sideFifos, sparse, lyingHeader, empty, noise };

// Labels for the failure trace. The switch has no default, so a compiler can warn when a new kind
// of file is missing here.
const char* name(File f) {
    switch (f) {
    case File::fifo:
        return "FIFO";
    case File::fifoAfterCheck:
        return "FIFO after the check";
    case File::sideFifos:
        return "side files that are FIFOs";
    case File::sparse:
        return "2 GB sparse file";
    case File::lyingHeader:
        return "header claiming 4,294,967 s";
    case File::empty:
        return "0 bytes";
    case File::noise:
        return "random bytes";
    }
    return "";
}

// The files are made once for the suite, while services and router are new for each test. Cases
// change the library, not the shared files.
class HostileFilesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Held by a static pointer because the suite is set up before a fixture object exists;
        // deleting it in TearDownTestSuite also removes the folder.
        files = new QTemporaryDir;
        const auto path = [](const char* n) { return files->filePath(n); };
        ::mkfifo(QFile::encodeName(path("fifo.mp4")).constData(), 0600);
        // Opening for writing creates the file, and the temporary QFile closes at the end of the
        // statement, which leaves 0 bytes.
        QFile(path("empty.mp4")).open(QIODevice::WriteOnly);
        {
            // The inner scope closes the file, so all its bytes are on disk before a test opens
            // it.
            QFile noise(path("noise.mp4"));
            noise.open(QIODevice::WriteOnly);
            // The bytes start out undefined and the loop fills each one with the low 8 bits of a
            // random number. The content differs from run to run, so a failure may not repeat.
            QByteArray bytes(256 * 1024, Qt::Uninitialized);
            for (char& b : bytes)
                b = char(QRandomGenerator::global()->generate());
            noise.write(bytes);
        }
        {
            QFile sparse(path("giant.mp4"));
            sparse.open(QIODevice::WriteOnly);
            // Resizing sets the length without writing data, so a file system with sparse files
            // stores next to nothing. LL is needed: 2 * 1024 * 1024 * 1024 is 2,147,483,648, one
            // more than a 32-bit int holds.
            sparse.resize(2LL * 1024 * 1024 * 1024);
        }
        writeClip(path("lie.mp4"), {.frames = 30});
        // Must follow writeClip, whose clip it alters. 0xFFFFFFFE is 4,294,967,294, which at a
        // thousand units a second is the 4,294,967 s in name(). The 30 frames still last about 3
        // s, the duration the test expects once the movie is opened.
        claimMovieDuration(path("lie.mp4"), 0xFFFFFFFE);
    }
    static void TearDownTestSuite() { delete files; }

    void SetUp() override {
        services.studio().sound = false;
        library = services.history().directory();
        // fileFor() copies a recording into this folder, and QFile::copy fails if the folder is
        // missing.
        QDir().mkpath(library);
    }

    void TearDown() override {
        // Windows go first, so that work they still hold can end. The wait then gives up after 10
        // s and returns false, so a thread blocked on a FIFO fails the test here.
        closeWindows();
        // No worker is left waiting on a file.
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    }

    // The file a case hands over; for side files, a recording in the library whose cursor
    // track and project are FIFOs.
    QString fileFor(File f) {
        switch (f) {
        case File::fifo:
        case File::fifoAfterCheck:
            return files->filePath("fifo.mp4");
        case File::sideFifos: {
            const QString recording = library + "/side.mp4";
            // Made at the first request and reused by later routes, since mkfifo and QFile::copy
            // both refuse a name that exists.
            if (!QFile::exists(recording)) {
                // The lying clip is the one playable movie of the suite, so the recording itself
                // opens and only its side files can block.
                QFile::copy(files->filePath("lie.mp4"), recording);
                for (const QString& side :
                     {CursorTrack::fileFor(recording), StudioSettings::fileFor(recording)})
                    ::mkfifo(QFile::encodeName(side).constData(), 0600);
            }
            return recording;
        }
        case File::sparse:
            return files->filePath("giant.mp4");
        case File::lyingHeader:
            return files->filePath("lie.mp4");
        case File::empty:
            return files->filePath("empty.mp4");
        case File::noise:
            return files->filePath("noise.mp4");
        }
        return {};
    }

    // The movies and pictures in the library folder (and anything hidden), other than the
    // side-file recording: its index and the projects a window saves are no copies.
    QStringList libraryFiles() const {
        // Index writes in progress are finished first, so the listing is not taken in the middle
        // of one.
        services.history().waitForIndexWrites();
        // On Unix, System adds FIFOs and broken links, and Hidden adds names that start with a
        // dot, so a partial or special file left behind is noticed too.
        QStringList names = QDir(library).entryList(QDir::Files | QDir::Hidden | QDir::System);
        // For example, clip.mp4 is kept, while side.mp4, index.json and clip.mp4.studio.json are
        // dropped.
        names.removeIf([](const QString& n) {
            return n == "index.json" || n.startsWith("side.") || n.contains(".studio.json");
        });
        return names;
    }

    // Closes every Studio and video editor window and lets them go.
    void closeWindows() {
        for (StudioWindowController* c : services.windows().all<StudioWindowController>())
            c->window().close();
        for (VideoEditorWindowController* c : services.windows().all<VideoEditorWindowController>())
            c->window().close();
        // Closing need not unregister a window at once, so the event loop runs until both lists
        // are empty. The result is not checked; the wait ends after five seconds by default.
        QTest::qWaitFor([this] {
            return services.windows().all<StudioWindowController>().isEmpty() &&
                   services.windows().all<VideoEditorWindowController>().isEmpty();
        });
        // Deferred deletions can outlast a nested event loop. Sending them here destroys the
        // closed windows before the next case counts its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Reads the result file named after the request. Gives nullopt when no file appears within 15
    // s or it can't be opened; unreadable JSON gives an empty object, which fails the status and
    // message comparisons.
    std::optional<QJsonObject> answer(const QString& id) const {
        const QString path = CLIBridge::resultsFolder() + "/" + id + ".json";
        // The wait keeps this thread's event loop running, which lets the services finish the
        // request meanwhile.
        if (!QTest::qWaitFor([&] { return QFile::exists(path); }, 15000))
            return std::nullopt;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    static inline QTemporaryDir* files = nullptr;
    // The order of these members matters: services refers into app, and router is built on
    // services. They are destroyed in reverse.
    TestServices app;
    Services& services = app.services;
    QString library;
    URLCommandRouter router{services, [](AppAction, RequestToken) {}};
};

// One route: its command (empty for the command line), how its work is handed a file past
// the router's check, and whether it shows its message or only answers it.
struct Route {
    QString command;
    std::function<void(Services&, const QString&, RequestToken)> work;
    bool onScreen;
};

// What a route gives for a file: the message shown or answered, or kOpened.
QString expected(const Route& r, File f) {
    // The order of the checks decides. Image routes refuse a movie whatever its header says, so
    // redact with the lying header gives kImage, while open-studio with the same file goes on to
    // kOpened.
    const QString c = r.command;
    if (c == "ocr-file" || c == "redact" || c == "describe-file" || c == "pin")
        return kImage;
    if (c.isEmpty() || c == "open-annotate")
        return kEditor;
    if (f == File::lyingHeader || f == File::sideFifos)
        return kOpened;
    if (c == "open-video-editor")
        return kUnplayable;
    // Only open-studio and the card route get this far. A FIFO gives them the import message; the
    // sparse, empty and random files give the playback one.
    return f == File::fifo || f == File::fifoAfterCheck ? kNoCopy : kUnplayable;
}

// Nine routes times seven files, less the side files for seven routes, makes 56 cases. They share
// one set of services, so something left over from one case can show up in the next.
TEST_F(HostileFilesTest, EveryRouteAnswersAtOnceAndCopiesNothing) {
    // Work that ignores its token can't answer the request, so those routes are checked by HUD or
    // window alone when they are called directly.
    const QList<Route> routes = {
        {"",
         [](Services& s, const QString& file, RequestToken) {
             AnnotateWindowController::open(s.editor(), file);
         },
         true},
        {"open-annotate",
         [](Services& s, const QString& file, RequestToken) {
             AnnotateWindowController::open(s.editor(), file);
         },
         true},
        {"add-quick-access-overlay",
         [](Services& s, const QString& file, RequestToken token) {
             URLCommandLibrary::addToQuickAccess(s.bridge(), s.cards(), s.history(), s.recording(),
                                                 file, token);
         },
         true},
        {"pin",
         [](Services& s, const QString& file, RequestToken token) {
             URLCommandLibrary::pin(s.bridge(), s.navigator(), file, token);
         },
         false},
        {"ocr-file",
         [](Services& s, const QString& file, RequestToken token) {
             URLCommandImages::recognizeFile(s.bridge(), file, token, s.textEngine(),
                                             s.barcodeReader());
         },
         false},
        {"redact",
         [](Services& s, const QString& file, RequestToken token) {
             URLCommandImages::redactFile(s.bridge(), file, std::nullopt, token, s.defaults(),
                                          s.pictures(), s.sensitiveEngines());
         },
         false},
        {"describe-file",
         [](Services& s, const QString& file, RequestToken token) {
             URLCommandImages::describeFile(s.bridge(), file, token, s.intelligenceTools());
         },
         false},
        {"open-studio",
         [](Services& s, const QString& file, RequestToken) {
             StudioWindowController::openFromLink(s.studio(), file);
         },
         true},
        {"open-video-editor",
         [](Services& s, const QString& file, RequestToken) {
             VideoEditorWindowController::open(s.videoEditor(), file, false);
         },
         true},
    };
    // Gives each case its own request id. With a repeated id, answer() could pick up the result
    // file of an earlier case.
    int serial = 0;
    for (const Route& route : routes) {
        for (const File f : {File::fifo, File::fifoAfterCheck, File::sideFifos, File::sparse,
                             File::lyingHeader, File::empty, File::noise}) {
            const bool media =
                route.command == "open-studio" || route.command == "open-video-editor";
            if (f == File::sideFifos && !media)
                continue; // only a recording's own windows read its side files
            const QString file = fileFor(f);
            const QString want = expected(route, f);
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(route.command.isEmpty() ? "command line" : route.command, name(f))
                             .toStdString());
            // This and the three counts below are taken before the route runs, so that what
            // follows is measured against the state just before this case.
            const QStringList before = libraryFiles();
            const qsizetype log = TestLogLines::read().size();
            const int studios = int(services.windows().all<StudioWindowController>().size());
            const int editors = int(services.windows().all<VideoEditorWindowController>().size());
            const QString id = QStringLiteral("hostile-file-%1").arg(++serial);
            if (f == File::fifoAfterCheck) {
                // The direct call bypasses the router, so the request has to be opened here to
                // obtain a token.
                const RequestToken token = services.bridge().begin(id, std::nullopt);
                route.work(services, file, token);
            } else if (route.command.isEmpty()) {
                router.handle(file);
            } else {
                // Encoding keeps characters such as & or % in the path from ending or changing the
                // parameter. The three values must go into one arg() call: a slash becomes %2F,
                // and a later, separate arg() could take its %2 for a placeholder.
                router.handle(QStringLiteral("vistrel://%1?request=%2&filepath=%3")
                                  .arg(route.command, id,
                                       QString::fromLatin1(QUrl::toPercentEncoding(file))));
            }

            // Evaluated afresh at each poll. It gives the latest title since this case began, or
            // an empty string if there was none.
            const auto said = [&] {
                const QStringList huds = TestLogLines::hudTitles(log);
                return huds.isEmpty() ? QString() : huds.last();
            };
            const bool card = route.command == "add-quick-access-overlay";
            // A card opens no window, so success is read from the answer and from the new library
            // item.
            if (want == kOpened && card) {
                const auto got = answer(id);
                ASSERT_TRUE(got);
                ASSERT_EQ(got->value("status"), "ok");
                // A missing duration counts as 0 and fails, as the claimed 4,294,967 s would; only
                // 2.8 to 3.2 s passes.
                EXPECT_NEAR(services.history().items().first().duration.value_or(0), 3.0, 0.2)
                    << "the movie is as long as its frames";
            } else if (want == kOpened) {
                // Earlier windows are already in the counts, so only a new one ends the wait. If
                // none comes, the last HUD title is printed as the likely reason.
                const bool opened = QTest::qWaitFor(
                    [&] {
                        return services.windows().all<StudioWindowController>().size() > studios ||
                               services.windows().all<VideoEditorWindowController>().size() >
                                   editors;
                    },
                    15000);
                ASSERT_TRUE(opened) << said().toStdString();
                if (route.command == "open-studio") {
                    const StudioWindowController* studio =
                        services.windows().all<StudioWindowController>().last();
                    EXPECT_NEAR(studio->model().duration(), 3.0, 0.2)
                        << "the movie is as long as its frames";
                }
            } else if (route.onScreen) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return said() == want; }, 15000))
                    << said().toStdString();
            }
            // Requests are answered; an answering command answers with the message.
            const bool answering = card || !route.onScreen;
            // An on-screen command called directly was not handed its token, so waiting for its
            // answer would only run into the timeout.
            if (!route.command.isEmpty() && (f != File::fifoAfterCheck || answering)) {
                const auto got = answer(id);
                ASSERT_TRUE(got) << "no answer";
                // An on-screen command answers ok once the router accepts the file, even if the
                // file then proves bad: open-studio with random bytes answers ok and shows
                // kUnplayable. A plain FIFO is refused earlier, and the answer carries the
                // message.
                if (want == kOpened || (f != File::fifo && !answering))
                    EXPECT_EQ(got->value("status"), "ok");
                else
                    EXPECT_EQ(got->value("message").toString(), want);
            }
            // An open still pending could bring up its window after closeWindows() and spoil the
            // counts of the next case.
            EXPECT_EQ(StudioWindowController::pendingOpens(services.windows()), 0);
            closeWindows();
            const QStringList after = libraryFiles();
            // Only these two routes import the movie. The video editor opens it where it lies, and
            // the side-file recording is in the library already.
            if (f == File::lyingHeader && (card || route.command == "open-studio"))
                EXPECT_EQ(after.size(), before.size() + 1) << "one copy of the movie";
            else
                EXPECT_EQ(after, before) << "nothing reached the library";
        }
    }
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000)) << "a worker is stuck";
}

} // namespace
