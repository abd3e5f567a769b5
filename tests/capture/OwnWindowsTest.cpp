// Our own windows must never show in a display capture. The test needs real toolkit
// windows on the X server, so the offscreen test process runs this test again in a child
// whose Qt draws on the test's Xvfb.
#include "platform/capture/OwnWindows.h"
#include "CaptureTestSupport.h"
#include "capture/core/CaptureService.h"
#include "capture/core/WindowInfo.h"
#include "platform/capture/ScreenSource.h"
#include "shell/DisplayServices.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>

namespace {
const char* childMarker = "VISTREL_CAPTURE_CHILD";

// Runs this test in a child on the X server; true when it passed there.
bool runInChild(const QString& filter) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert(childMarker, "1");
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter});
    const bool finished = child.waitForFinished(60000);
    const QByteArray output = child.readAll();
    // The child must really have run the test (a filter matching nothing also passes).
    const bool passed = finished && child.exitCode() == 0 && output.contains("[  PASSED  ] 1 test");
    if (!passed)
        ADD_FAILURE() << output.constData();
    return passed;
}

// A frameless, always-on-top panel such as the transient message panel.
std::unique_ptr<QWidget> panel(const QRect& geometry, const QColor& color) {
    auto widget = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint |
                                                         Qt::WindowStaysOnTopHint);
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette palette;
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    widget->setGeometry(geometry);
    widget->show();
    return widget;
}
} // namespace

TEST(OwnWindows, StayOutOfDisplayCapturesUnlessIncluded) {
    REQUIRE_X_SERVER();
    DisplayServices server;
    if (!qEnvironmentVariableIsSet(childMarker)) {
        EXPECT_TRUE(runInChild("OwnWindows.StayOutOfDisplayCapturesUnlessIncluded"));
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const QColor magenta(255, 0, 255), green(0, 200, 0);
    auto hud = panel(QRect(400, 300, 300, 80), magenta);
    auto cover = panel(QRect(100, 100, 100, 100), green);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hud.get()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(cover.get()));
    QTest::qWait(200);

    const DisplayID display = server.capture().displays().front().id;
    const quint32 coverId = quint32(cover->winId());
    server.capture().setIncludedOwnWindowNumbers([coverId] { return QList<quint32>{coverId}; });
    const QImage shot = awaitResult(server.capture().captureDisplay(display, {}, false)).image;
    EXPECT_EQ(countPixels(shot, magenta.rgb()), 0);
    EXPECT_EQ(countPixels(shot, green.rgb()), 100 * 100);

    // Our windows are not in the window list either.
    for (const WindowInfo& info : server.capture().onScreenWindows()) {
        EXPECT_NE(info.id, quint32(hud->winId()));
        EXPECT_NE(info.id, coverId);
    }

    // The panel is back on screen afterwards, untouched for the toolkit.
    EXPECT_TRUE(hud->isVisible());
    const quint32 hudId = quint32(hud->winId());
    server.capture().setIncludedOwnWindowNumbers([=] { return QList<quint32>{hudId, coverId}; });
    QTest::qWait(300);
    const QImage after = awaitResult(server.capture().captureDisplay(display, {}, false)).image;
    EXPECT_EQ(countPixels(after, magenta.rgb()), 300 * 80);
    server.capture().setIncludedOwnWindowNumbers({});
}

namespace {
QString xprop(const QStringList& args) {
    QProcess p;
    p.start("xprop", args);
    p.waitForFinished(5000);
    return QString::fromLatin1(p.readAllStandardOutput());
}
} // namespace

TEST(OwnWindowsUnderWindowManager, ComeBackManagedAndStillOnTop) {
    REQUIRE_X_SERVER();
    DisplayServices server;
    if (!qEnvironmentVariableIsSet(childMarker)) {
        ASSERT_TRUE(XTestServer::shared()->startWindowManager());
        EXPECT_TRUE(runInChild("OwnWindowsUnderWindowManager.*"));
        XTestServer::shared()->stopWindowManager();
        return;
    }
    const QColor magenta(255, 0, 255);
    auto pin = panel(QRect(400, 300, 300, 80), magenta);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pin.get()));
    QTest::qWait(300);
    const QString id = "0x" + QString::number(pin->winId(), 16);
    ASSERT_TRUE(xprop({"-id", id, "_NET_WM_STATE"}).contains("_NET_WM_STATE_ABOVE"));

    const DisplayID display = server.capture().displays().front().id;
    const QImage shot = awaitResult(server.capture().captureDisplay(display, {}, false)).image;
    EXPECT_EQ(countPixels(shot, magenta.rgb()), 0);

    QTest::qWait(500);
    EXPECT_TRUE(xprop({"-root", "_NET_CLIENT_LIST"}).contains(id));
    EXPECT_TRUE(xprop({"-id", id, "_NET_WM_STATE"}).contains("_NET_WM_STATE_ABOVE"));
    EXPECT_EQ(pin->geometry(), QRect(400, 300, 300, 80));
}

// A grab of part of the screen takes off only our windows over that part: a panel beside a
// scrolled area stays where it is.
TEST(OwnWindows, OnlyThoseOverTheGrabbedAreaLeaveTheScreen) {
    REQUIRE_X_SERVER();
    if (!qEnvironmentVariableIsSet(childMarker)) {
        EXPECT_TRUE(runInChild("OwnWindows.OnlyThoseOverTheGrabbedAreaLeaveTheScreen"));
        return;
    }
    auto over = panel(QRect(150, 150, 100, 100), QColor(255, 0, 255));
    auto beside = panel(QRect(500, 150, 100, 100), QColor(0, 200, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(over.get()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(beside.get()));
    const QList<quint64> listed = OwnWindows::toHide({}, QRect(100, 100, 300, 300));
    EXPECT_TRUE(listed.contains(over->winId()));
    EXPECT_FALSE(listed.contains(beside->winId()));
    const QList<quint64> all = OwnWindows::toHide({});
    EXPECT_TRUE(all.contains(over->winId()) && all.contains(beside->winId()));
}
