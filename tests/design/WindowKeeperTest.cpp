// The window keeper with real top-level widgets, offscreen: what opening, raising, closing
// and an owner that goes without closing do to the kept list, the open-window count and the
// test log.
#include "design/WindowKeeper.h"
#include "design/AppActivation.h"
#include "support/TestLogLines.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {
// Drives WindowKeeper objects through their public calls and checks the effects from outside:
// widget visibility, AppActivation::count() and the JSON lines of the test log. Each test has its
// own keeper, but the count and the log outlast a test, so checks on them start from a reading
// taken earlier in the same test. The log is switched on during static initialization, before the
// test bodies run.
const bool logOn = TestLogLines::enable();

// A controller as the features have them: it owns its window.
class Owner : public QObject {
public:
    QWidget window;
};

// Neither class declares Q_OBJECT, so both report QObject's meta-object; only the C++ type tells
// an Other from an Owner in the typed lookups.
class Other : public QObject {};

TEST(WindowKeeper, OpeningShowsCountsAndLogsAndClosingUndoesItOnce) {
    WindowKeeper keeper;
    Owner owner;
    const int before = AppActivation::count();
    const qsizetype log = TestLogLines::read().size();
    keeper.opened(&owner, &owner.window, "library", {}, [] { return QJsonObject{{"x", 3}}; });
    EXPECT_TRUE(owner.window.isVisible());
    EXPECT_EQ(AppActivation::count(), before + 1);
    EXPECT_EQ(keeper.first<Owner>(), &owner);

    keeper.closed(&owner);
    keeper.closed(&owner); // a second close of the same window counts nothing
    EXPECT_EQ(AppActivation::count(), before);
    EXPECT_EQ(keeper.first<Owner>(), nullptr);
    const QList<QJsonObject> lines = TestLogLines::read().mid(log);
    // Stops here on a wrong size, since the lines are indexed below; exactly two also means the
    // second close logged nothing.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].value("event").toString(), "window-opened");
    EXPECT_EQ(lines[0].value("window").toString(), "library");
    EXPECT_EQ(lines[0].value("x").toInt(), 3);
    EXPECT_EQ(lines[1].value("event").toString(), "window-closed");
    EXPECT_EQ(lines[1].value("window").toString(), "library");
}

TEST(WindowKeeper, RaisesOnlyTheWindowOfItsKindAndKey) {
    WindowKeeper keeper;
    Owner first, second;
    keeper.opened(&first, &first.window, "studio", "/a.mp4");
    keeper.opened(&second, &second.window, "studio", "/b.mp4");
    // Hiding is not closing: the entry stays kept, so raise() must find it and show the window
    // again.
    first.window.hide(); // hidden by the application's Hide command
    EXPECT_TRUE(keeper.raise("studio", "/a.mp4"));
    EXPECT_TRUE(first.window.isVisible());
    // Kind and key must both match; this call and the next each get only one of them right.
    EXPECT_FALSE(keeper.raise("studio", "/c.mp4"));
    EXPECT_FALSE(keeper.raise("video-editor", "/a.mp4"));
    EXPECT_EQ(keeper.find("studio", "/b.mp4"), &second);
    EXPECT_EQ(keeper.all<Owner>(), (QList<Owner*>{&first, &second}));
    keeper.closed(&first);
    keeper.closed(&second);
}

TEST(WindowKeeper, AnOwnerThatGoesIsForgottenAndItsOpenWindowCountedOut) {
    WindowKeeper keeper;
    Other pin; // kept without a window: nothing to count
    keeper.keep(&pin, "pin");
    const int before = AppActivation::count();
    {
        // The scope ends without closed(), so the keeper learns of it from the owner's
        // destruction. The window member is gone before QObject's destructor emits destroyed(), so
        // handling that signal must not touch the window.
        Owner owner;
        keeper.opened(&owner, &owner.window, "settings");
        EXPECT_EQ(AppActivation::count(), before + 1);
    }
    EXPECT_EQ(AppActivation::count(), before);
    EXPECT_EQ(keeper.all<Owner>(), QList<Owner*>());
    EXPECT_EQ(keeper.all<QObject>(), QList<QObject*>{&pin});
    EXPECT_TRUE(keeper.forget(&pin));
    EXPECT_FALSE(keeper.forget(&pin));
    EXPECT_EQ(AppActivation::count(), before);
}

TEST(WindowKeeper, PendingOpensAreCountedByKind) {
    WindowKeeper keeper;
    keeper.setPending("studio", "/a.mp4", true);
    keeper.setPending("studio", "/b.mp4", true);
    keeper.setPending("video-editor", "/a.mp4", true);
    EXPECT_TRUE(keeper.isPending("studio", "/a.mp4"));
    EXPECT_EQ(keeper.pendingCount("studio"), 2);
    keeper.setPending("studio", "/a.mp4", false);
    EXPECT_FALSE(keeper.isPending("studio", "/a.mp4"));
    EXPECT_EQ(keeper.pendingCount("studio"), 1);
    EXPECT_EQ(keeper.pendingCount("video-editor"), 1);
}

TEST(WindowKeeper, NewWindowsAreCentredOnTheScreensVisibleArea) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect visible = screen->availableGeometry();
    EXPECT_EQ(WindowKeeper::area(WindowKeeper::Placement::mainScreen), visible);
    const QRect frame = WindowKeeper::centred({300, 200}, WindowKeeper::Placement::mainScreen);
    EXPECT_EQ(frame.size(), QSize(300, 200));
    // The centres are whole pixels: in an area 800 wide from 0, a frame at x 250 spans 250 to 549,
    // and both centres are 399.
    EXPECT_EQ(frame.center(), visible.center());

    QWidget window;
    window.resize(400, 240);
    WindowKeeper::centre(&window, WindowKeeper::Placement::mainScreen);
    EXPECT_EQ(window.frameGeometry().center(), visible.center());
}

} // namespace
