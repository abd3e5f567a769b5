// The Studio as a new user meets it: a recording of the library opens in the Studio window,
// plays and pauses with Space, takes a cut and a zoom from the Add menu, and keeps them in
// its project when the window closes; a click on the timeline's ruler moves the playhead
// there. The window is grabbed with xwd at each step; set STUDIO_SHOTS to a folder to keep
// the pictures.
#include "history/HistoryIndexFile.h"
#include "studio/model/ClipEdit.h"
#include "studio/model/EffectSpan.h"
#include "studio/model/StudioSettings.h"
#include "studio/model/ZoomSegment.h"
#include "support/E2ESession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class StudioE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.ok()) << session.error().toStdString();
        // The import's card goes after a second, so it covers none of the window's pictures.
        QDir().mkpath(QFileInfo(session.settingsFile()).path());
        QSettings(session.settingsFile(), QSettings::IniFormat)
            .setValue("overlayAutoCloseSeconds", 1);
        ASSERT_TRUE(session.launch()) << session.appOutput().toStdString();
    }

    QString library() const { return session.dataHome() + "/Vistrel/History"; }

    // The window's picture, kept as <name>.png in the session (and in STUDIO_SHOTS).
    QImage shot(const QString& window, const QString& name) {
        const QString xwd = session.root() + "/" + name + ".xwd";
        const QString png = session.root() + "/" + name + ".png";
        if (session.run("xwd", {"-silent", "-id", window, "-out", xwd}).exitCode != 0 ||
            session.run("convert", {"xwd:" + xwd, "png:" + png}).exitCode != 0)
            return {};
        const QString keep = qEnvironmentVariable("STUDIO_SHOTS");
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            QFile::remove(keep + "/" + name + ".png");
            QFile::copy(png, keep + "/" + name + ".png");
        }
        return QImage(png);
    }

    // Opens the Add menu and chooses the item `downs` presses of Down from its top.
    void addMenuItem(const QString& window, int downs) {
        const auto button = session.events("studio-add-button").last();
        session.xdotool({"mousemove", "--window", window,
                         QString::number(button.value("x").toInt()),
                         QString::number(button.value("y").toInt()), "click", "1"});
        // The menu takes the keyboard and the pointer once it is up.
        EXPECT_TRUE(session.waitForInputHeld());
        for (int i = 0; i < downs; ++i)
            session.xdotool({"key", "Down"});
        session.xdotool({"key", "Return"});
    }

    // A small 4 s recording with sound, brought into the library as an imported video is; its
    // path in the library.
    QString importRecording() {
        const QString movie = session.root() + "/talk.mp4";
        EXPECT_EQ(session
                      .run("ffmpeg",
                           {"-v", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc2=size=640x360:rate=30:duration=4", "-f", "lavfi", "-i",
                            "sine=frequency=440:duration=4", "-c:v", "libx264", "-pix_fmt",
                            "yuv420p", "-c:a", "aac", "-shortest", movie},
                           60000)
                      .exitCode,
                  0);
        session.sendUrl("vistrel://add-quick-access-overlay?filepath=" +
                        QString::fromLatin1(QUrl::toPercentEncoding(movie, "/")));
        EXPECT_TRUE(session.waitForEvent("card-shown", 30000));
        EXPECT_TRUE(session.waitForEvent("card-closed", 10000));
        // The index is written in the background: the item, once it is there.
        QList<HistoryItem> items;
        for (int i = 0; i < 1500 && items.isEmpty(); ++i) {
            items = HistoryIndexFile(library() + "/index.json").read();
            if (items.isEmpty())
                QThread::msleep(20);
        }
        EXPECT_EQ(items.size(), 1);
        return items.isEmpty() ? QString() : library() + "/" + items.first().fileName;
    }

    // Opens the recording in the Studio by its link and waits for its first movie; the
    // window's id, empty when none opened.
    QString openStudio(const QString& recording) {
        session.sendUrl("vistrel://open-studio?filepath=" +
                        QString::fromLatin1(QUrl::toPercentEncoding(recording, "/")));
        if (!session.waitForEvent(
                "window-opened", 120000,
                [](const QJsonObject& e) { return e.value("window").toString() == "studio"; }) ||
            !session.waitForEvent("studio-rebuilt", 120000))
            return {};
        return QString::fromUtf8(session.xdotool({"search", "--sync", "--name", "^Studio$"})
                                     .out.trimmed()
                                     .split('\n')
                                     .last());
    }

    E2ESession session;
};

TEST_F(StudioE2E, ARecordingOpensPlaysTakesACutAndAZoomAndKeepsThem) {
    const QString recording = importRecording();
    ASSERT_FALSE(recording.isEmpty());
    const QString window = openStudio(recording);
    ASSERT_FALSE(window.isEmpty()) << "running: " << session.appRunning() << "\n"
                                   << session.appOutput().toStdString();
    session.xdotool({"windowactivate", "--sync", window});
    EXPECT_TRUE(session.waitForFocus(window));
    const QImage opened = shot(window, "studio-opened");
    ASSERT_FALSE(opened.isNull());
    EXPECT_GE(opened.width(), 1020);
    EXPECT_GE(opened.height(), 660);

    // Space plays, and again pauses.
    const auto playFor = [&](int ms) {
        const int toggles = session.events("studio-playback").size();
        session.xdotool({"key", "space"});
        EXPECT_TRUE(session.waitForEvent("studio-playback", 30000, {}, toggles));
        QThread::msleep(ms);
        session.xdotool({"key", "space"});
        EXPECT_TRUE(session.waitForEvent("studio-playback", 30000, {}, toggles + 1));
    };
    const int toggles = session.events("studio-playback").size();
    session.xdotool({"key", "space"});
    const auto playing = session.waitForEvent("studio-playback", 30000, {}, toggles);
    ASSERT_TRUE(playing);
    EXPECT_TRUE(playing->value("playing").toBool());
    QThread::msleep(600);
    shot(window, "studio-playing");
    session.xdotool({"key", "space"});
    const auto paused = session.waitForEvent("studio-playback", 30000, {}, toggles + 1);
    ASSERT_TRUE(paused);
    EXPECT_FALSE(paused->value("playing").toBool());

    // Add ▸ Zoom (the menu's first item) zooms in from the playhead; a little later the
    // picture is zoomed.
    addMenuItem(window, 1);
    playFor(700);
    shot(window, "studio-zoom");

    // Add ▸ Cut (the second item) shortens the movie.
    const int builds = session.events("studio-rebuilt").size();
    addMenuItem(window, 2);
    const auto rebuilt = session.waitForEvent("studio-rebuilt", 120000, {}, builds);
    ASSERT_TRUE(rebuilt);
    EXPECT_LT(rebuilt->value("duration").toDouble(), 4.0);
    shot(window, "studio-cut");

    // Closing keeps both in the project beside the recording.
    session.xdotool({"key", "ctrl+w"});
    ASSERT_TRUE(session.waitForEvent("window-closed", 5000, [](const QJsonObject& e) {
        return e.value("window").toString() == "studio";
    }));
    StudioSettings::Loaded project;
    for (int i = 0; i < 50; ++i) {
        project = StudioSettings::load(recording);
        if (project.settings.clipEdits().size() == 1 && project.settings.segments().size() == 1)
            break;
        QThread::msleep(100);
    }
    EXPECT_TRUE(project.found);
    ASSERT_EQ(project.settings.clipEdits().size(), 1);
    EXPECT_EQ(project.settings.clipEdits().first().kind, ClipEdit::Kind::cut);
    EXPECT_EQ(project.settings.segments().size(), 1);
    EXPECT_TRUE(session.appRunning());
}

TEST_F(StudioE2E, AClickOnTheRulerSeeksThePlayer) {
    const QString recording = importRecording();
    ASSERT_FALSE(recording.isEmpty());
    // A project with something in every lane, trimmed at both ends.
    StudioSettings project;
    ClipEdit cut;
    cut.start = 1;
    cut.end = 1.6;
    ClipEdit speed;
    speed.kind = ClipEdit::Kind::speed;
    speed.start = 2.4;
    speed.end = 3.2;
    speed.rate = 2;
    project.setClipEdits({cut, speed});
    ZoomSegment zoom;
    zoom.start = 0.4;
    zoom.end = 2.2;
    zoom.scale = 2;
    project.setSegments({zoom});
    EffectSpan blur;
    blur.start = 2.6;
    blur.end = 3.6;
    blur.width = blur.height = 0.3;
    project.setEffects({blur});
    project.setTrimStart(0.3);
    project.setTrimEnd(3.8);
    ASSERT_EQ(project.save(recording), std::nullopt);

    const QString window = openStudio(recording);
    ASSERT_FALSE(window.isEmpty()) << "running: " << session.appRunning() << "\n"
                                   << session.appOutput().toStdString();
    session.xdotool({"windowactivate", "--sync", window});
    EXPECT_TRUE(session.waitForFocus(window));
    shot(window, "studio-timeline");
    const auto placed = session.events("studio-timeline");
    ASSERT_FALSE(placed.isEmpty());
    const QJsonObject axis = placed.last();
    EXPECT_EQ(axis.value("height").toInt(), 150);
    EXPECT_DOUBLE_EQ(axis.value("duration").toDouble(), 4);
    const double x = axis.value("x").toDouble() + 2.0 / 4 * axis.value("width").toDouble();
    const int seeks = session.events("studio-seek").size();
    session.xdotool({"mousemove", "--window", window, QString::number(qRound(x)),
                     QString::number(axis.value("y").toInt() + 16), "click", "1"});
    const auto seek = session.waitForEvent("studio-seek", 5000, {}, seeks);
    ASSERT_TRUE(seek);
    EXPECT_NEAR(seek->value("source").toDouble(), 2, 1.0 / 30);
    EXPECT_EQ(seek->keys(), (QStringList{"event", "source", "t"}));
    shot(window, "studio-timeline-seek");
}

} // namespace
