// The screen tools of the running application under Xvfb (1280×800, openbox): the pixel
// ruler and the colour picker over a known root picture, driven by xdotool and read from
// the clipboard and the command-line answers; the desktop icons hider over a desktop
// window with icons, seen with `import -window root` and xprop.
#include "support/DriverProcess.h"
#include "support/E2ESession.h"
#include "support/X11Probe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

class ToolsE2E : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.ok()) << session.error().toStdString(); }

    void store(const QString& key, const QVariant& value) {
        QDir().mkpath(QFileInfo(session.settingsFile()).path());
        QSettings settings(session.settingsFile(), QSettings::IniFormat);
        settings.setValue(key, value);
    }

    // The root window shows `picture` (1280×800) exactly.
    void setRoot(const QImage& picture) {
        const QString path = session.root() + "/root.png";
        ASSERT_TRUE(picture.save(path));
        ASSERT_EQ(session.run("hsetroot", {"-full", path}).exitCode, 0);
    }

    void launch() {
        store("playSound", false);
        ASSERT_TRUE(session.launch()) << session.appOutput().toStdString();
    }

    void xdo(const QStringList& args) {
        EXPECT_EQ(session.xdotool(args).exitCode, 0) << args.join(' ').toStdString();
    }

    // Waits until something of ours holds keyboard and pointer (or gives them back).
    bool waitForInput(bool held) { return session.waitForInputHeld(held); }

    std::optional<QJsonObject> hud(const QString& title, int skip = 0) {
        return session.waitForEvent(
            "hud", 10000, [title](const QJsonObject& e) { return e.value("title") == title; },
            skip);
    }
    // How many HUD messages titled `title` were shown so far: the skip for the next one.
    int huds(const QString& title) const {
        int n = 0;
        for (const QJsonObject& e : session.events("hud"))
            n += e.value("title") == title;
        return n;
    }
    // What the screen shows at `at` now.
    QColor screenAt(const QPoint& at) const {
        return X11Probe::pixel(session.display(), at).value_or(QColor());
    }
    // Waits until the screen shows `color` at `at`.
    bool shows(const QPoint& at, const QColor& color) const {
        return X11Probe::waitForPixel(session.display(), at, color);
    }

    QString clipboardText() const { return QString::fromUtf8(session.clipboard().out); }

    std::optional<QJsonObject> waitForAnswer(const QString& id) const {
        return session.waitForAnswer(id);
    }

    QImage rootShot(const QString& name) const {
        const QString path = session.root() + "/" + name + ".png";
        session.run("import", {"-window", "root", path});
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    E2ESession session;
};

QImage whiteWithBlackBox() {
    QImage image(1280, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(QRect(400, 300, 120, 48), Qt::black);
    return image;
}

TEST_F(ToolsE2E, TheRulerMeasuresCopiesAndCloses) {
    setRoot(whiteWithBlackBox());
    launch();
    for (const char* closer : {"Escape", "right-click"}) {
        const int opened = int(session.events("window-opened").size());
        session.sendUrl("vistrel://measure");
        ASSERT_TRUE(session.waitForEvent("window-opened", 10000, {}, opened)) << closer;
        ASSERT_TRUE(waitForInput(true)) << "the ruler holds the input";

        // Hovering in the box measures it (the ruler handles the pointer and the keys in
        // the order the server sends them).
        const QString hovered = QString::fromUtf8("Copied 120 \u00D7 48");
        const int hoverCopies = huds(hovered);
        xdo({"mousemove", "460", "320"});
        if (qEnvironmentVariableIsSet("DUMP"))
            rootShot("ruler").save("/tmp/ruler_hover.png");
        xdo({"key", "ctrl+c"});
        ASSERT_TRUE(hud(hovered, hoverCopies)) << closer;
        EXPECT_EQ(clipboardText(), QString::fromUtf8("120 \u00D7 48"));

        // A drag 1 across and 40 down keeps its box.
        const QString dragged = QString::fromUtf8("Copied 1 \u00D7 40");
        const int dragCopies = huds(dragged);
        xdo({"mousemove", "100", "600"});
        xdo({"mousedown", "1"});
        xdo({"mousemove", "100", "620"});
        xdo({"mousemove", "101", "640"});
        xdo({"mouseup", "1"});
        if (qEnvironmentVariableIsSet("DUMP"))
            rootShot("box").save("/tmp/ruler_box.png");
        xdo({"key", "ctrl+c"});
        ASSERT_TRUE(hud(dragged, dragCopies)) << closer;
        EXPECT_EQ(clipboardText(), QString::fromUtf8("1 \u00D7 40"));

        const int closed = int(session.events("window-closed").size());
        if (QString(closer) == "Escape")
            xdo({"key", "Escape"});
        else
            xdo({"click", "3"});
        EXPECT_TRUE(session.waitForEvent("window-closed", 5000, {}, closed)) << closer;
        EXPECT_TRUE(waitForInput(false)) << closer;
    }
}

TEST_F(ToolsE2E, ThePickerCopiesAnswersAndRemembersTheColour) {
    QImage root(1280, 800, QImage::Format_RGB32);
    root.fill(QColor("#FF3B30"));
    setRoot(root);
    store("afterCaptureShowOverlay", false);
    launch();
    session.setClipboardText("before");

    session.sendUrl("vistrel://pick-color?request=e2e-pick-0001");
    ASSERT_TRUE(waitForInput(true));
    xdo({"mousemove", "700", "500"});
    xdo({"click", "1"});
    const auto answer = waitForAnswer("e2e-pick-0001");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value("status").toString(), "ok");
    EXPECT_EQ(answer->value("text").toString(), "#FF3B30");
    ASSERT_TRUE(hud("Copied #FF3B30"));
    EXPECT_EQ(clipboardText(), "#FF3B30");
    session.quitApp();
    {
        QSettings settings(session.settingsFile(), QSettings::IniFormat);
        const QStringList recent =
            QJsonDocument::fromJson(settings.value("annotateRecentColors").toString().toUtf8())
                .toVariant()
                .toStringList();
        ASSERT_FALSE(recent.isEmpty());
        EXPECT_EQ(recent.first(), "#FF3B30");
        EXPECT_EQ(recent.count("#FF3B30"), 1);
    }

    // In the HSL form; then Esc copies nothing, shows nothing and answers "cancelled".
    store("colorPickerFormat", "hsl");
    launch();
    session.sendUrl("vistrel://pick-color?request=e2e-pick-0002");
    ASSERT_TRUE(waitForInput(true));
    xdo({"click", "1"});
    ASSERT_TRUE(waitForAnswer("e2e-pick-0002"));
    EXPECT_EQ(clipboardText(), "hsl(3, 100%, 59%)");

    const qsizetype huds = session.events("hud").size();
    session.setClipboardText("unchanged");
    session.sendUrl("vistrel://pick-color?request=e2e-pick-0003");
    ASSERT_TRUE(waitForInput(true));
    xdo({"key", "Escape"});
    const auto cancelled = waitForAnswer("e2e-pick-0003");
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->value("status").toString(), "cancelled");
    EXPECT_TRUE(waitForInput(false));
    EXPECT_EQ(clipboardText(), "unchanged");
    EXPECT_EQ(session.events("hud").size(), huds);
}

TEST_F(ToolsE2E, HiddenIconsShowTheDesktopPictureBelowEveryWindow) {
    ASSERT_EQ(session.run("hsetroot", {"-solid", "#336699"}).exitCode, 0);
    DriverProcess desktop("DesktopDriver", {"desktop"}, session.environment());
    ASSERT_FALSE(desktop.line("ready").isEmpty()) << desktop.output().toStdString();
    const QString desktopWindow = desktop.line("window ").section(' ', 1);
    store("afterCaptureShowOverlay", false);
    launch();
    const QColor blue("#336699");
    const QColor red(255, 0, 0);
    const QPoint icon(60, 140);
    ASSERT_EQ(screenAt(icon), red) << "the icons show";

    // The HUD comes once the cover lies above the desktop window.
    session.sendUrl("vistrel://hide-desktop-icons");
    ASSERT_TRUE(hud("Desktop icons hidden"));
    const auto covers = session.waitForEvent("desktop-covers");
    ASSERT_TRUE(covers);
    EXPECT_EQ(covers->value("count").toInt(), 1);
    EXPECT_TRUE(covers->value("stacked").toBool());
    EXPECT_TRUE(shows(icon, blue)) << "the cover hides the icons";

    // The cover lies below a window mapped later, on every desktop, out of the focus.
    const QString cover =
        QString::fromUtf8(session.xdotool({"search", "--name", "^Vistrel desktop cover$"}).out)
            .trimmed();
    ASSERT_FALSE(cover.isEmpty());
    const QString state = QString::fromUtf8(
        session.run("xprop", {"-id", cover.section('\n', 0, 0), "_NET_WM_STATE"}).out);
    EXPECT_TRUE(state.contains("_NET_WM_STATE_BELOW")) << state.toStdString();
    // On every desktop: openbox keeps that as the "all desktops" number rather than STICKY.
    const QString desktops = QString::fromUtf8(
        session.run("xprop", {"-id", cover.section('\n', 0, 0), "_NET_WM_DESKTOP"}).out);
    EXPECT_TRUE(state.contains("_NET_WM_STATE_STICKY") || desktops.contains("4294967295"))
        << state.toStdString() << desktops.toStdString();
    DriverProcess later("DesktopDriver", {"window"}, session.environment());
    ASSERT_FALSE(later.line("ready").isEmpty());
    EXPECT_EQ(screenAt(QPoint(650, 400)), QColor(0, 200, 0));

    // A desktop window raised above the cover is put back below it.
    const int placed = int(session.events("desktop-covers-placed").size());
    xdo({"windowraise", desktopWindow});
    ASSERT_TRUE(session.waitForEvent("desktop-covers-placed", 10000, {}, placed))
        << "the cover goes back above the raised desktop window";
    EXPECT_TRUE(shows(icon, blue));
    EXPECT_EQ(screenAt(QPoint(650, 400)), QColor(0, 200, 0));

    // Our own full-screen capture keeps the cover and leaves the HUD out.
    const QString shotPath = session.root() + "/full.png";
    const int hidingHuds = huds("Desktop icons hidden");
    session.sendUrl("vistrel://hide-desktop-icons"); // already hidden: no second HUD
    session.sendUrl("vistrel://capture-fullscreen?request=e2e-full-0001&output=" + shotPath);
    ASSERT_TRUE(waitForAnswer("e2e-full-0001"));
    const QImage shot = QImage(shotPath).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixelColor(icon), blue);
    const auto hidden = hud("Desktop icons hidden");
    const QPoint hudCentre(hidden->value("x").toInt() + hidden->value("width").toInt() / 2,
                           hidden->value("y").toInt() + hidden->value("height").toInt() / 2);
    EXPECT_EQ(shot.pixelColor(hudCentre), blue) << "no HUD in the capture";
    // The commands are handled in the order they came: the capture answered after the hide.
    EXPECT_EQ(huds("Desktop icons hidden"), hidingHuds);

    session.sendUrl("vistrel://show-desktop-icons");
    ASSERT_TRUE(hud("Desktop icons visible"));
    EXPECT_TRUE(shows(icon, red));

    // Two quick toggles end visible, with no cover left once the hide's pictures are in
    // (they may come before or after the show).
    const int rebuilds = int(session.events("desktop-covers").size());
    session.sendUrl("vistrel://hide-desktop-icons");
    session.sendUrl("vistrel://show-desktop-icons");
    ASSERT_TRUE(hud("Desktop icons visible", 1));
    ASSERT_TRUE(session.waitForEvent("desktop-covers", 10000, {}, rebuilds));
    EXPECT_TRUE(shows(icon, red));
    EXPECT_TRUE(
        session.xdotool({"search", "--name", "^Vistrel desktop cover$"}).out.trimmed().isEmpty());
}

// The editor's "Pick from Screen": the style popover's button freezes the screen, and a
// click on the desktop sets the editor's colour to the desktop's.
TEST_F(ToolsE2E, TheEditorPicksItsColourFromTheScreen) {
    QImage root(1280, 800, QImage::Format_RGB32);
    root.fill(QColor("#2FA84F"));
    setRoot(root);
    QImage picture(360, 240, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QString file = session.root() + "/picture.png";
    ASSERT_TRUE(picture.save(file));
    launch();

    session.sendUrl("vistrel://open-annotate?filepath=" + file);
    const auto editor = session.waitForEvent("window-opened", 10000, [](const QJsonObject& e) {
        return e.value("window") == "annotate";
    });
    ASSERT_TRUE(editor) << session.appOutput().toStdString();
    const QString window = editor->value("windowID").toString();
    // The window manager has placed the window once it is viewable.
    ASSERT_TRUE(session.waitForViewable(window));
    xdo({"mousemove", "--window", window, QString::number(editor->value("styleX").toInt()),
         QString::number(editor->value("styleY").toInt())});
    xdo({"click", "1"});
    const auto style = session.waitForEvent("window-opened", 10000, [](const QJsonObject& e) {
        return e.value("window") == "annotate-style";
    });
    ASSERT_TRUE(style);
    ASSERT_TRUE(session.waitForViewable(style->value("windowID").toString()));
    xdo({"mousemove", QString::number(style->value("pickX").toInt()),
         QString::number(style->value("pickY").toInt())});
    xdo({"click", "1"});
    ASSERT_TRUE(waitForInput(true));
    if (qEnvironmentVariableIsSet("DUMP"))
        rootShot("sampling").save("/tmp/editor_pick_sampling.png");

    // A spot of the desktop that the editor does not cover.
    const QStringList geometry =
        QString::fromUtf8(session.xdotool({"getwindowgeometry", "--shell", window}).out)
            .split('\n');
    QRect frame;
    for (const QString& line : geometry) {
        const int value = line.section('=', 1).toInt();
        if (line.startsWith("X="))
            frame.moveLeft(value);
        else if (line.startsWith("Y="))
            frame.moveTop(value);
        else if (line.startsWith("WIDTH="))
            frame.setWidth(value);
        else if (line.startsWith("HEIGHT="))
            frame.setHeight(value);
    }
    const QPoint spot(1270, 790);
    ASSERT_FALSE(frame.adjusted(-40, -60, 40, 40).contains(spot)) << frame.x() << "," << frame.y();
    xdo({"mousemove", QString::number(spot.x()), QString::number(spot.y())});
    xdo({"click", "1"});
    const auto picked = session.waitForEvent("annotate-color", 10000);
    ASSERT_TRUE(picked) << session.appOutput().toStdString();
    EXPECT_EQ(picked->value("color").toString(), "#2fa84f");
    EXPECT_TRUE(waitForInput(false));
    EXPECT_TRUE(session.events("hud").isEmpty()) << "no failure shown";
    if (qEnvironmentVariableIsSet("DUMP"))
        rootShot("picked").save("/tmp/editor_pick_done.png");
}

} // namespace
