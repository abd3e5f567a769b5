// The Studio's output actions on the real application: Save (Ctrl+S) exports the edited movie
// into the save folder with its subtitles beside it, two windows exporting at once keep
// their own files, a name already taken gets " (2)", Copy (Ctrl+C) leaves the movie as a
// file on the clipboard, and Copy Frame puts the frame at the playhead there as a PNG that
// matches the exported movie. Set STUDIO_SHOTS to a folder to keep the window's pictures.
#include "core/AppPaths.h"
#include "core/Defaults.h"
#include "history/HistoryIndexFile.h"
#include "studio/model/CaptionCue.h"
#include "studio/model/StudioSettings.h"
#include "support/E2ESession.h"
#include "support/PixelMatch.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QThread>
#include <QUrl>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const QRegularExpression kMovieName(
    "^Studio Recording \\d{4}-\\d\\d-\\d\\d at \\d\\d\\.\\d\\d\\.\\d\\d( \\(\\d+\\))?\\.mp4$");

class StudioExportE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.ok()) << session.error().toStdString();
        QDir().mkpath(QFileInfo(session.settingsFile()).path());
        QSettings settings(session.settingsFile(), QSettings::IniFormat);
        settings.setValue("overlayAutoCloseSeconds", 1);
        settings.setValue("saveDirectory", exports());
        settings.sync();
        ASSERT_TRUE(session.launch()) << session.appOutput().toStdString();
    }

    QString exports() const { return session.root() + "/exports"; }
    QString library() const { return session.dataHome() + "/Vistrel/History"; }
    QString dragFolder() const { return session.runtimeDir() + "/Vistrel/VistrelDrag"; }

    QStringList movies() const {
        return QDir(exports()).entryList({"*.mp4"}, QDir::Files, QDir::Name);
    }

    // A 3 s screen-like recording (a light page with a grid and a box moving across it)
    // brought into the library as an imported video; its library path.
    QString importRecording(const QString& name) {
        const QString movie = session.root() + "/" + name;
        EXPECT_EQ(
            session
                .run("ffmpeg",
                     {"-v", "error", "-y", "-f", "lavfi", "-i",
                      "color=c=0xeef0f4:size=1280x720:rate=30:duration=3,drawgrid=w=160:h=90:t=2:"
                      "c=0x3050a0,drawbox=x=t*200:y=200:w=300:h=160:c=0xff8030:t=fill",
                      "-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-c:v", "libx264",
                      "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", movie},
                     60000)
                .exitCode,
            0);
        QSet<QString> known;
        for (const HistoryItem& item : HistoryIndexFile(library() + "/index.json").read())
            known.insert(item.fileName);
        const int cards = session.events("card-closed").size();
        session.sendUrl("vistrel://add-quick-access-overlay?filepath=" +
                        QString::fromLatin1(QUrl::toPercentEncoding(movie, "/")));
        EXPECT_TRUE(session.waitForEvent("card-closed", 30000, {}, cards));
        for (const HistoryItem& item : HistoryIndexFile(library() + "/index.json").read())
            if (!known.contains(item.fileName))
                return library() + "/" + item.fileName;
        return {};
    }

    // Opens the recording in a Studio window and gives the window's id once its movie is
    // built.
    QString openStudio(const QString& recording) {
        const QStringList before = studioWindows();
        const int opened = session.events("window-opened").size();
        const int builds = session.events("studio-rebuilt").size();
        session.sendUrl("vistrel://open-studio?filepath=" +
                        QString::fromLatin1(QUrl::toPercentEncoding(recording, "/")));
        // Bounds for a failure only: building the movie takes as long as the machine needs.
        EXPECT_TRUE(session.waitForEvent("window-opened", 120000, {}, opened))
            << "running: " << session.appRunning() << "\n"
            << session.appOutput().toStdString();
        EXPECT_TRUE(session.waitForEvent("studio-rebuilt", 120000, {}, builds));
        // The window is mapped by the time its movie is built; the window manager may still
        // be placing it.
        for (QDeadlineTimer deadline(30000); !deadline.hasExpired(); QThread::msleep(50))
            for (const QString& window : studioWindows())
                if (!before.contains(window))
                    return window;
        return {};
    }

    QStringList studioWindows() const {
        const QString found = QString::fromUtf8(
            session.xdotool({"search", "--onlyvisible", "--name", "^Studio$"}).out.trimmed());
        return found.isEmpty() ? QStringList() : found.split('\n');
    }

    void activate(const QString& window) {
        session.xdotool({"windowactivate", "--sync", window});
        EXPECT_TRUE(session.waitForFocus(window)) << window.toStdString();
    }

    // HUD messages whose title starts with `prefix`.
    int huds(const QString& prefix) const {
        int n = 0;
        for (const QJsonObject& e : session.events("hud"))
            n += e.value("title").toString().startsWith(prefix);
        return n;
    }
    std::optional<QJsonObject> waitHud(const QString& prefix, int skip, int timeoutMs = 90000) {
        return session.waitForEvent(
            "hud", timeoutMs,
            [prefix](const QJsonObject& e) {
                return e.value("title").toString().startsWith(prefix);
            },
            skip);
    }

    // The window's picture, kept in STUDIO_SHOTS when set.
    void shot(const QString& window, const QString& name) {
        const QString keep = qEnvironmentVariable("STUDIO_SHOTS");
        if (keep.isEmpty())
            return;
        const QString xwd = session.root() + "/" + name + ".xwd";
        QDir().mkpath(keep);
        if (session.run("xwd", {"-silent", "-id", window, "-out", xwd}).exitCode == 0)
            session.run("convert", {"xwd:" + xwd, "png:" + keep + "/" + name + ".png"});
    }

    E2ESession session;
};

TEST_F(StudioExportE2E, ExportsCopiesAndFrameCopiesReachTheirFilesAndTheClipboard) {
    const QString first = importRecording("talk.mp4");
    ASSERT_FALSE(first.isEmpty());
    // Captions, and subtitles asked for, in the project the window opens.
    StudioSettings project = StudioSettings::newProject(Defaults(AppPaths::settingsFile()));
    project.setCaptions({CaptionCue{QUuid::createUuid(), 0.5, 2.0, "Welcome to the demo"}});
    project.setSaveSubtitles(true);
    ASSERT_FALSE(project.save(first).has_value());
    const QString a = openStudio(first);
    ASSERT_FALSE(a.isEmpty());
    activate(a);

    // Save exports into the save folder, the subtitles beside the movie.
    int exported = huds("Exported in ");
    const int exporting = huds("Exporting");
    session.xdotool({"key", "ctrl+s"});
    const auto progress = waitHud("Exporting", exporting, 10000);
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->value("title").toString(), "Exporting\u2026");
    EXPECT_EQ(progress->value("symbol").toString(), "film");
    shot(a, "studio-exporting");
    const auto done = waitHud("Exported in ", exported++);
    ASSERT_TRUE(done) << session.appOutput().toStdString();
    EXPECT_TRUE(QRegularExpression("^Exported in \\d+s$")
                    .match(done->value("title").toString())
                    .hasMatch());
    ASSERT_EQ(movies().size(), 1);
    const QString movie = exports() + "/" + movies().first();
    EXPECT_TRUE(kMovieName.match(movies().first()).hasMatch()) << movies().first().toStdString();
    EXPECT_FALSE(movies().first().contains("(2)"));
    QFile srt(movie.chopped(3) + "srt");
    ASSERT_TRUE(srt.open(QIODevice::ReadOnly));
    EXPECT_TRUE(srt.readAll().contains("Welcome to the demo"));

    // Two windows exporting at once both finish under names of their own.
    const QString second = importRecording("demo.mp4");
    ASSERT_FALSE(second.isEmpty());
    const QString b = openStudio(second);
    ASSERT_FALSE(b.isEmpty());
    activate(a);
    session.xdotool({"key", "ctrl+s"});
    activate(b);
    session.xdotool({"key", "ctrl+s"});
    ASSERT_TRUE(waitHud("Exported in ", exported++));
    ASSERT_TRUE(waitHud("Exported in ", exported++));
    EXPECT_EQ(huds("Export failed"), 0);
    const QStringList three = movies();
    ASSERT_EQ(three.size(), 3) << three.join(", ").toStdString();
    for (const QString& name : three)
        EXPECT_TRUE(kMovieName.match(name).hasMatch()) << name.toStdString();

    // A name that is taken is never replaced: the export takes the next number. Every
    // name of the coming half minute is taken beforehand.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    for (int s = 0; s < 30; ++s) {
        const QString name = "Studio Recording " +
                             QLocale::c().toString(now.addSecs(s), "yyyy-MM-dd 'at' HH.mm.ss") +
                             ".mp4";
        QFile file(exports() + "/" + name);
        if (!file.exists() && file.open(QIODevice::WriteOnly)) {
            file.write("keep");
            taken << name;
        }
    }
    const QStringList before = movies();
    activate(a);
    session.xdotool({"key", "ctrl+s"});
    ASSERT_TRUE(waitHud("Exported in ", exported++));
    QStringList added;
    for (const QString& name : movies())
        if (!before.contains(name))
            added << name;
    ASSERT_EQ(added.size(), 1) << added.join(", ").toStdString();
    EXPECT_TRUE(added.first().endsWith(" (2).mp4")) << added.first().toStdString();
    EXPECT_TRUE(taken.contains(added.first().replace(" (2).mp4", ".mp4")));
    for (const QString& name : taken) {
        QFile kept(exports() + "/" + name);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "keep") << name.toStdString();
    }

    // Copy leaves the movie as one file URL on the clipboard, from the private drag folder,
    // without subtitles.
    const int copies = huds("Copied video file");
    session.xdotool({"key", "ctrl+c"});
    ASSERT_TRUE(waitHud("Copied video file", copies));
    const QList<QByteArray> uris = session.clipboard("text/uri-list").out.trimmed().split('\n');
    ASSERT_EQ(uris.size(), 1);
    const QUrl url(QString::fromUtf8(uris.first().trimmed()));
    ASSERT_TRUE(url.isLocalFile()) << uris.first().toStdString();
    EXPECT_EQ(QFileInfo(QFileInfo(url.toLocalFile()).absolutePath()).canonicalFilePath(),
              QFileInfo(dragFolder()).canonicalFilePath());
    EXPECT_GT(QFileInfo(url.toLocalFile()).size(), 1000);
    EXPECT_TRUE(QDir(dragFolder()).entryList({"*.srt"}, QDir::Files).isEmpty());

    // Copy Frame while paused: the frame at the playhead, as the export drew it. It plays
    // until the playhead has left the first frames, however slowly the machine plays.
    double paused = 0;
    for (QDeadlineTimer deadline(60000); paused <= 0.3 && !deadline.hasExpired();) {
        const int toggles = session.events("studio-playback").size();
        session.xdotool({"key", "space"});
        ASSERT_TRUE(session.waitForEvent("studio-playback", 5000, {}, toggles));
        QThread::msleep(200);
        session.xdotool({"key", "space"});
        const auto pause = session.waitForEvent("studio-playback", 5000, {}, toggles + 1);
        ASSERT_TRUE(pause);
        paused = pause->value("time").toDouble();
    }
    ASSERT_GT(paused, 0.3);
    const auto button = session.events("studio-copy-frame-button");
    ASSERT_FALSE(button.isEmpty());
    const int frames = session.events("studio-frame-copied").size();
    const int copiedFrames = huds("Frame copied");
    session.xdotool({"mousemove", "--window", a, QString::number(button.last().value("x").toInt()),
                     QString::number(button.last().value("y").toInt()), "click", "1"});
    const auto copied = session.waitForEvent("studio-frame-copied", 20000, {}, frames);
    ASSERT_TRUE(copied);
    ASSERT_TRUE(waitHud("Frame copied", copiedFrames, 5000));
    shot(a, "studio-frame-copied");
    const QImage png = QImage::fromData(session.clipboard("image/png").out, "PNG");
    ASSERT_EQ(png.size(), QSize(1920, 1080));
    const double t = copied->value("time").toDouble();
    EXPECT_GT(t, 0.2);
    const int index = int(std::lround(t * 30));
    const QString reference = session.root() + "/frame.png";
    ASSERT_EQ(session
                  .run("ffmpeg",
                       {"-v", "error", "-y", "-i", movie, "-vf",
                        QString("select=eq(n\\,%1)").arg(index), "-frames:v", "1", reference},
                       30000)
                  .exitCode,
              0);
    const QImage exportedFrame(reference);
    ASSERT_EQ(exportedFrame.size(), QSize(1920, 1080));
    EXPECT_GE(PixelMatch::psnr(png.convertToFormat(QImage::Format_RGB32),
                               exportedFrame.convertToFormat(QImage::Format_RGB32)),
              35.0);
    EXPECT_TRUE(session.appRunning());
}

} // namespace
