/*
 * Checks which windows are offered for capture, first on made-up records and then on real X
 * clients. The filter test feeds records straight into WindowInfo::fromRecords() and needs no X
 * server. The other two create clients, wait until they are mapped and read the list through
 * DisplayServices. Under a window manager the list is polled, because it is published and
 * decorated with a delay; without one it is read once.
 */
#include "platform/capture/WindowList.h"
#include "CaptureTestSupport.h"
#include "capture/core/WindowInfo.h"
#include "shell/DisplayServices.h"

namespace {
// The defaults describe a window that passes the filter if it is large enough: a foreign pid, no
// stated alpha and an ordinary layer. A row in the table therefore needs to spell out only what it
// tests.
WindowRecord record(quint64 id, QRect frame, std::optional<qint32> pid = 42,
                    std::optional<double> alpha = std::nullopt, bool ordinary = true) {
    WindowRecord r;
    r.id = id;
    r.frame = frame;
    r.pid = pid;
    r.alpha = alpha;
    r.ordinaryLayer = ordinary;
    r.ownerName = "Owner";
    return r;
}

// Keeps the order of the windows, so comparing the result checks the stacking order as well as the
// selection.
QList<quint32> ids(const QList<WindowInfo>& windows) {
    QList<quint32> result;
    for (const WindowInfo& w : windows)
        result.append(w.id);
    return result;
}
} // namespace

TEST(WindowInfoFilter, KeepsOrderAndSkipsOursTinyTransparentAndSpecialWindows) {
    const qint32 ownPid = 7;
    const QList<WindowRecord> records = {
        record(1, {0, 0, 41, 41}),                            // listed
        record(2, {0, 0, 40, 300}),                           // exactly 40 wide: skipped
        record(3, {0, 0, 300, 40}),                           // exactly 40 tall: skipped
        record(4, {0, 0, 100, 100}, ownPid),                  // ours: skipped
        record(5, {0, 0, 100, 100}, 42, 0.04),                // nearly transparent: skipped
        record(6, {0, 0, 100, 100}, 42, 0.05),                // listed
        record(7, {0, 0, 100, 100}, 42, std::nullopt, false), // dock or desktop: skipped
        record(8, {0, 0, 100, 100}, std::nullopt),            // no pid given: listed with 0
        record(9, {10, 20, 100, 100}),                        // listed
    };
    // An empty rectangle would still count as a given frame, so the frame is reset to make it
    // truly absent. Such a window is skipped.
    WindowRecord noFrame = record(10, {});
    noFrame.frame.reset();
    QList<WindowRecord> all = records;
    all.append(noFrame);

    // At scale 1.0 pixels and points are equal, so the 40 and 41 in the table are compared as they
    // stand.
    const QList<WindowInfo> windows = WindowInfo::fromRecords(all, ownPid, 1.0);
    EXPECT_EQ(ids(windows), (QList<quint32>{1, 6, 8, 9}));
    // Position 2 is window 8, the one without a pid, and position 3 is window 9.
    EXPECT_EQ(windows.at(2).pid, 0);
    EXPECT_EQ(windows.at(3).frame, QRectF(10, 20, 100, 100));
    EXPECT_EQ(windows.at(3).ownerName, "Owner");

    // Sizes are compared in points: at scale 2 an 82-pixel window is 41 points.
    EXPECT_EQ(ids(WindowInfo::fromRecords({record(1, {0, 0, 82, 82}), record(2, {0, 0, 80, 200})},
                                          ownPid, 2.0)),
              (QList<quint32>{1}));
}

TEST(WindowList, ListsOtherClientsWindowsFrontmostFirstUnderAWindowManager) {
    REQUIRE_X_SERVER();
    DisplayServices server;
    // Started before any client exists, so that it manages and decorates each one as it appears.
    ASSERT_TRUE(XTestServer::shared()->startWindowManager());
    // Stops the window manager also when an ASSERT leaves the test early; otherwise the next test,
    // which needs to run without one, would find it. Declared before the clients, it is destroyed
    // after them.
    struct StopWindowManager {
        ~StopWindowManager() { XTestServer::shared()->stopWindowManager(); }
    } stopAtEnd;
    XTestClient::Options big;
    big.geometry = QRect(100, 100, 300, 200);
    big.pid = 4242;
    XTestClient window(big);
    XTestClient::Options small = big;
    small.geometry = QRect(600, 100, 40, 40);
    small.title = "Tiny";
    small.decorated = false; // its frame is exactly 40×40
    XTestClient tiny(small);
    XTestClient::Options front = big;
    front.geometry = QRect(150, 150, 200, 100);
    front.title = "Front";
    // The value is two strings, each ended by a null: 5 + 1 and 10 + 1 make 17 bytes. The length
    // must be given, since a plain C string would end after "front".
    front.wmClass = QByteArray("front\0FrontOwner\0", 17);
    // Created last and overlapping the first window, so it is expected on top and first in the
    // list.
    XTestClient frontWindow(front);
    ASSERT_TRUE(window.waitMapped());
    ASSERT_TRUE(tiny.waitMapped());
    ASSERT_TRUE(frontWindow.waitMapped());
    // openbox publishes its client list some time after managing, later on a busy machine.
    QList<WindowInfo> windows;
    QList<quint32> listed;
    // Up to 50 tries of 100 ms, about five seconds. Running out is not a failure in itself; the
    // checks after the loop decide.
    for (int tries = 0; tries < 50; ++tries) {
        windows = server.capture().onScreenWindows();
        listed = ids(windows);
        // ...and decorates the window a little later still.
        const bool decorated =
            std::any_of(windows.cbegin(), windows.cend(), [&](const WindowInfo& w) {
                // The client is 300 wide, so a wider frame means that the decoration has been
                // added.
                return w.id == window.window() && w.frame.width() > 300;
            });
        if (decorated && listed.contains(frontWindow.window()))
            break;
        QThread::msleep(100);
    }
    EXPECT_TRUE(listed.contains(window.window()));
    EXPECT_FALSE(listed.contains(tiny.window()));
    // Must stop the test here if the list is too short, because front() on an empty list is
    // undefined.
    ASSERT_GE(listed.size(), 2);
    EXPECT_EQ(listed.front(), frontWindow.window());
    // Only the first client is examined. The loop would pass without checking anything if it were
    // absent, which is why its presence is tested above.
    for (const WindowInfo& info : windows) {
        if (info.id != window.window())
            continue;
        EXPECT_EQ(info.ownerName, "CaptureTestOwner");
        EXPECT_EQ(info.title, "Capture test window");
        EXPECT_EQ(info.pid, 4242);
        // The frame includes openbox's decoration around the 300×200 client.
        EXPECT_GT(info.frame.width(), 300);
        EXPECT_GT(info.frame.height(), 200);
    }
}

TEST(WindowList, WithoutAWindowManagerListsTheRootsChildren) {
    REQUIRE_X_SERVER();
    DisplayServices server;
    XTestClient::Options options;
    options.geometry = QRect(50, 60, 120, 90);
    XTestClient window(options);
    // The same options are reused, so both clients have the same geometry and only this flag can
    // explain why one is left out.
    options.overrideRedirect = true; // a pop-up menu or tooltip
    XTestClient popup(options);
    ASSERT_TRUE(window.waitMapped() && popup.waitMapped());
    // Read once, without polling: there is no window manager whose list or decoration has to be
    // waited for, and both clients are already mapped. For the same reason the frame equals the
    // requested geometry.
    const QList<WindowInfo> windows = server.capture().onScreenWindows();
    ASSERT_TRUE(ids(windows).contains(window.window()));
    EXPECT_FALSE(ids(windows).contains(popup.window()));
    for (const WindowInfo& info : windows)
        if (info.id == window.window())
            EXPECT_EQ(info.frame, QRectF(50, 60, 120, 90));
}
