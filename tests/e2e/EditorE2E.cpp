// The annotation editor in a real X window: what the window shows of the page equals the
// exported image, with no stray copy of any mark. The editor runs in the editor driver; the
// window is grabbed with xwd.
#include "support/DriverProcess.h"
#include "support/E2ESession.h"
#include "support/PixelMatch.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A screenshot-like desktop: a light page with bars of "text" and coloured blocks.
QImage busyDesktop(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(246, 247, 249));
    QPainter p(&image);
    for (int y = 40; y < size.height() - 30; y += 26)
        p.fillRect(QRect(60, y, 700 + (y * 37) % 400, 9), QColor(60, 64, 72));
    p.fillRect(QRect(700, 120, 220, 140), QColor(52, 120, 246));
    p.fillRect(QRect(560, 420, 260, 160), QColor(48, 180, 110));
    return image;
}

TEST(EditorE2E, TheWindowShowsThePageExactlyAsExported) {
    E2ESession session(E2EOptions{true, {1400, 900}, true, false, false});
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    const QString desktop = session.root() + "/desktop.png";
    ASSERT_TRUE(busyDesktop({1400, 900}).save(desktop));
    ASSERT_EQ(session.run("hsetroot", {"-full", desktop}).exitCode, 0);

    const QString exported = session.root() + "/export.png";
    DriverProcess driver("EditorDriver", {"marks", exported}, session.environment());
    ASSERT_TRUE(driver.started());
    ASSERT_FALSE(driver.line("ready", 20000).isEmpty()) << driver.output().toStdString();
    const QString window = driver.line("window ").section(' ', 1);
    const QStringList page = driver.line("page ").split(' ');
    ASSERT_EQ(page.size(), 5) << driver.output().toStdString();
    const double scale = driver.line("scale ").section(' ', 1).toDouble();
    ASSERT_GT(scale, 0);

    const QString xwd = session.root() + "/window.xwd";
    const QString shotPath = session.root() + "/window.png";
    ASSERT_EQ(session.run("xwd", {"-silent", "-id", window, "-out", xwd}).exitCode, 0);
    ASSERT_EQ(session.run("convert", {"xwd:" + xwd, "png:" + shotPath}).exitCode, 0);
    const QImage shot(shotPath);
    ASSERT_FALSE(shot.isNull());

    // The export as the canvas shows it: scaled by the view's scale, at the page's corner.
    const QImage flat(exported);
    ASSERT_FALSE(flat.isNull());
    const QSize shown(int(flat.width() * scale), int(flat.height() * scale));
    const QImage expected = flat.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QPoint at(page[1].toInt(), page[2].toInt());
    QImage marked = shot.convertToFormat(QImage::Format_RGB32);
    // The canvas draws at the view's scale, the reference is the full-size export scaled:
    // compare means of 3 × 3 pixels, which antialiasing does not move but a copy of a mark does.
    const int stray = PixelMatch::strayPixels(shot, expected, at, {40, scale < 1}, &marked);
    if (qEnvironmentVariableIsSet("DUMP")) {
        shot.save("/tmp/editor_e2e_window.png");
        marked.save("/tmp/editor_e2e_stray.png");
    }
    EXPECT_EQ(stray, 0) << "pixels of the window that the export does not have";
}

} // namespace
