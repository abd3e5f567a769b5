// Quitting while the application is busy, in the running application under Xvfb: during a
// Studio export, after FIFOs were handed to the Studio and the video editor (as a movie and
// as a recording's project file), and while a project of 200,000 zoom segments loads. Each
// time the process ends within 3 s of SIGTERM or of the status menu's Quit, with exit code
// 0, and no partial export or temporary file stays behind.
#include "core/AppPaths.h"
#include "core/Defaults.h"
#include "history/HistoryIndexFile.h"
#include "studio/model/StudioSettings.h"
#include "support/E2ESession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

enum class Quit { signal, menu };

const char* name(Quit how) {
    return how == Quit::signal ? "SIGTERM" : "Quit";
}

class QuitWhileBusyE2E : public ::testing::TestWithParam<Quit> {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.ok()) << session.error().toStdString();
        QDir().mkpath(QFileInfo(session.settingsFile()).path());
        QSettings settings(session.settingsFile(), QSettings::IniFormat);
        settings.setValue("onboardingCompleted", true);
        settings.setValue("saveDirectory", exports());
        settings.sync();
        QDir().mkpath(exports());
        ASSERT_TRUE(session.launch()) << session.appOutput().toStdString();
    }

    QString exports() const { return session.root() + "/exports"; }
    QString library() const { return session.dataHome() + "/Vistrel/History"; }
    static QString encoded(const QString& path) {
        return QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
    }

    // A movie of `seconds` made by ffmpeg, outside the library.
    QString movie(const QString& fileName, int seconds) {
        const QString path = session.root() + "/" + fileName;
        EXPECT_EQ(
            session
                .run("ffmpeg",
                     {"-v", "error", "-y", "-f", "lavfi", "-i",
                      QStringLiteral("testsrc2=size=1280x720:rate=30:duration=%1").arg(seconds),
                      "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path},
                     120000)
                .exitCode,
            0);
        return path;
    }

    // Imports `path` through the Studio's route; the library's copy once its window's movie
    // is built.
    QString openInStudio(const QString& path) {
        const int builds = session.events("studio-rebuilt").size();
        EXPECT_EQ(session.sendUrl("vistrel://open-studio?filepath=" + encoded(path)).exitCode, 0);
        EXPECT_TRUE(session.waitForEvent("studio-rebuilt", 60000, {}, builds))
            << session.appOutput().toStdString();
        const QList<HistoryItem> items = HistoryIndexFile(library() + "/index.json").read();
        return items.isEmpty() ? QString() : library() + "/" + items.last().fileName;
    }

    // Quits as asked and gives how long the process took to end, or none when it was still
    // running 5 s later or did not end with 0.
    std::optional<qint64> quit(Quit how) {
        QElapsedTimer clock;
        if (how == Quit::signal) {
            clock.start();
            const auto code = session.terminateApp(5000);
            return code == 0 ? std::optional(clock.elapsed()) : std::nullopt;
        }
        const auto item = session.waitForEvent("status-item", 15000);
        if (!item || item->value("width").toInt() <= 0)
            return std::nullopt;
        const int menus = session.events("status-menu").size();
        session.xdotool(
            {"mousemove",
             QString::number(item->value("x").toInt() + item->value("width").toInt() / 2),
             QString::number(item->value("y").toInt() + item->value("height").toInt() / 2)});
        session.xdotool({"click", "3"});
        // Bounds for a failure only; the time measured starts at the Quit row.
        if (!session.waitForEvent("status-menu", 30000, {}, menus) ||
            !session.waitForInputHeld(true, 30000))
            return std::nullopt;
        // From no row, Up chooses the menu's last row: "Quit Vistrel".
        session.xdotool({"key", "Up", "Return"});
        clock.start();
        const auto code = session.waitForAppExit(5000);
        return code == 0 ? std::optional(clock.elapsed()) : std::nullopt;
    }

    // Imports `path` through the card route: a library recording no Studio window has open
    // (so no window saves its project over the one the test writes); empty on failure.
    QString importByCard(const QString& path) {
        QStringList known;
        for (const HistoryItem& item : HistoryIndexFile(library() + "/index.json").read())
            known << item.fileName;
        EXPECT_EQ(session.sendUrl("vistrel://add-quick-access-overlay?filepath=" + encoded(path))
                      .exitCode,
                  0);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            for (const HistoryItem& item : HistoryIndexFile(library() + "/index.json").read())
                if (!known.contains(item.fileName))
                    return library() + "/" + item.fileName;
            QThread::msleep(50);
        }
        return {};
    }

    // Quits as the test's parameter says: the process ends within 3 s and leaves nothing.
    void quitsWithin3s(const char* when) {
        const auto took = quit(GetParam());
        ASSERT_TRUE(took) << name(GetParam()) << " did not end the process\n"
                          << session.appOutput().toStdString();
        EXPECT_LE(*took, 3000) << name(GetParam());
        EXPECT_EQ(leftovers().join(", "), QString());
        std::printf("%s %s: ended in %lld ms\n", name(GetParam()), when, *took);
    }

    // Files an export or an import may have left: hidden temporaries and movies.
    QStringList leftovers() const {
        QStringList found;
        for (const QString& folder : {exports(), library()})
            for (const QString& file :
                 QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
                if (file.startsWith('.') || folder == exports())
                    found << folder + "/" + file;
        return found;
    }

    E2ESession session;
};

} // namespace

TEST_P(QuitWhileBusyE2E, DuringAStudioExport) {
    const QString recording = openInStudio(movie("long.mp4", 40));
    ASSERT_FALSE(recording.isEmpty());
    // The window manager may still be placing the window when its movie is built.
    QString window;
    for (QDeadlineTimer deadline(30000); window.isEmpty() && !deadline.hasExpired();
         QThread::msleep(50))
        window = QString::fromUtf8(
            session.xdotool({"search", "--onlyvisible", "--name", "^Studio$"}).out.trimmed());
    ASSERT_FALSE(window.isEmpty());
    session.xdotool({"windowactivate", "--sync", window});
    ASSERT_TRUE(session.waitForFocus(window));
    const auto exporting = [](const QJsonObject& e) {
        return e.value("title").toString().startsWith("Exporting");
    };
    session.xdotool({"key", "ctrl+s"});
    ASSERT_TRUE(session.waitForEvent("hud", 20000, exporting));
    // Some of the movie is written by now.
    QElapsedTimer clock;
    clock.start();
    while (QDir(exports()).entryList(QDir::Files | QDir::Hidden).isEmpty() &&
           clock.elapsed() < 20000)
        QThread::msleep(50);
    quitsWithin3s("during an export");
}

TEST_P(QuitWhileBusyE2E, AfterFIFOsWereHandedOver) {
    const QString recording = importByCard(movie("short.mp4", 3));
    ASSERT_FALSE(recording.isEmpty());
    // The recording's project file is a FIFO, and so are two movies.
    const QString project = StudioSettings::fileFor(recording);
    QFile::remove(project);
    ASSERT_EQ(::mkfifo(QFile::encodeName(project).constData(), 0600), 0);
    const QString pipe = session.root() + "/pipe.mp4";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const int builds = session.events("studio-rebuilt").size();
    EXPECT_EQ(session.sendUrl("vistrel://open-studio?filepath=" + encoded(recording)).exitCode, 0);
    EXPECT_EQ(session.sendUrl("vistrel://open-studio?filepath=" + encoded(pipe)).exitCode, 0);
    EXPECT_EQ(session.sendUrl("vistrel://open-video-editor?filepath=" + encoded(pipe)).exitCode, 0);
    // The Studio window of the recording whose project file is a FIFO opens all the same.
    EXPECT_TRUE(session.waitForEvent("studio-rebuilt", 20000, {}, builds));
    quitsWithin3s("after FIFOs");
}

TEST_P(QuitWhileBusyE2E, WhileAHugeProjectLoads) {
    const QString recording = importByCard(movie("short.mp4", 3));
    ASSERT_FALSE(recording.isEmpty());
    // A project whose zoom list runs to 200,000 segments.
    StudioSettings project = StudioSettings::newProject(Defaults(AppPaths::settingsFile()));
    ZoomSegment segment;
    segment.start = 0.5;
    segment.end = 1.0;
    project.setSegments({segment});
    ASSERT_FALSE(project.save(recording).has_value());
    QFile file(StudioSettings::fileFor(recording));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    bool grown = false;
    for (const QString& key : root.keys()) {
        const QJsonArray list = root.value(key).toArray();
        if (list.size() != 1 || !list.first().toObject().contains("scale"))
            continue;
        QJsonArray many;
        for (int i = 0; i < 200000; ++i) {
            QJsonObject copy = list.first().toObject();
            copy.insert("id", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
            many.append(copy);
        }
        root.insert(key, many);
        grown = true;
    }
    ASSERT_TRUE(grown);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    file.close();

    EXPECT_EQ(session.sendUrl("vistrel://open-studio?filepath=" + encoded(recording)).exitCode, 0);
    quitsWithin3s("while a huge project loads");
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitWhileBusyE2E, ::testing::Values(Quit::signal, Quit::menu),
                         [](const ::testing::TestParamInfo<Quit>& info) {
                             return std::string(info.param == Quit::signal ? "SIGTERM" : "Quit");
                         });
