/*
 * Checks CaptureService from its rectangle arithmetic, which needs no server, up to real grabs of
 * displays, windows and the root picture on an X test server. The tests that need the server start
 * with REQUIRE_X_SERVER, which skips them when none could be started, and then build a
 * DisplayServices whose capture() is the service under test. Captures come back as futures:
 * awaitResult waits and rethrows a failure, errorOf turns it into its message. The server is
 * shared, so tests that compare colours paint the background or open the windows they measure.
 */
#include "capture/core/CaptureService.h"
#include "CaptureTestSupport.h"
#include "capture/core/CaptureError.h"
#include "platform/capture/ScreenSource.h"
#include "shell/DisplayServices.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <xcb/composite.h>

namespace {

// A count other than one is recorded without ending the test, as a fatal assertion cannot be used
// in a function that returns a value. An empty list gives a default id, since front() needs at
// least one element.
DisplayID onlyDisplay(DisplayServices& server) {
    const QList<DisplayInfo> displays = server.capture().displays();
    EXPECT_EQ(displays.size(), 1);
    return displays.isEmpty() ? DisplayID() : displays.front().id;
}

// A white window of its own with a solid 16×16 black cursor, the pointer on its centre: the
// pointer looks the same whatever windows and window managers earlier tests left behind.
class PointerOverSquareCursor {
public:
    // Needs a running server: the null display name makes xcb read DISPLAY.
    explicit PointerOverSquareCursor(const QRect& frame)
        : c_(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        const xcb_pixmap_t bits = xcb_generate_id(c_);
        xcb_create_pixmap(c_, 1, bits, screen->root, 16, 16);
        const xcb_gcontext_t gc = xcb_generate_id(c_);
        // The foreground must be 1 so that the fill sets all 256 bits of the one-bit pixmap, whose
        // contents are undefined until drawn.
        const uint32_t one = 1;
        xcb_create_gc(c_, gc, bits, XCB_GC_FOREGROUND, &one);
        const xcb_rectangle_t all{0, 0, 16, 16};
        xcb_poly_fill_rectangle(c_, bits, gc, 1, &all);
        const xcb_cursor_t cursor = xcb_generate_id(c_);
        // The same bitmap serves as source and mask, so the whole square is opaque and takes the
        // black foreground. The hot spot 8,8 puts the square's middle on the pointer position.
        xcb_create_cursor(c_, cursor, bits, bits, 0, 0, 0, 0xffff, 0xffff, 0xffff, 8, 8);
        window_ = xcb_generate_id(c_);
        // The values must stand in the order of their mask bits: background, override-redirect,
        // cursor. Override-redirect keeps a window manager from moving or framing the window, so
        // the frame given is the frame shown.
        const uint32_t values[] = {screen->white_pixel, 1, cursor};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, int16_t(frame.x()),
                          int16_t(frame.y()), uint16_t(frame.width()), uint16_t(frame.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_CURSOR, values);
        xcb_map_window(c_, window_);
        const QPoint centre = frame.center();
        // With the root as destination the coordinates are absolute. For a frame of 500,500
        // 200×200 the integer centre is 599,599.
        xcb_warp_pointer(c_, XCB_NONE, screen->root, 0, 0, 0, 0, int16_t(centre.x()),
                         int16_t(centre.y()));
        // Once answered, the server has mapped the window and moved the pointer.
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    // The pixmap, graphics context and cursor have no explicit release: they belong to this
    // connection, and the server frees them when it closes.
    ~PointerOverSquareCursor() {
        xcb_destroy_window(c_, window_);
        xcb_disconnect(c_);
    }

private:
    xcb_connection_t* c_;
    xcb_window_t window_ = 0;
};

} // namespace

TEST(CaptureDeviceArea, RoundsHalvesAwayFromZeroAndClipsToTheDisplay) {
    struct Case {
        std::optional<QRectF> rect;
        QRect display;
        double scale;
        QRect expected;
    } cases[] = {
        {std::nullopt, {0, 0, 1280, 800}, 1, {0, 0, 1280, 800}},
        {QRectF(10, 10, 10.5, 5), {0, 0, 1280, 800}, 1, {10, 10, 11, 5}},
        {QRectF(0, 0, 100.4, 50.2), {0, 0, 2560, 1600}, 2, {0, 0, 201, 100}},
        // Partly outside: clipped to the display.
        {QRectF(-20, 790, 50, 50), {0, 0, 1280, 800}, 1, {0, 790, 30, 10}},
        // A second display to the right: the area lands in global device pixels.
        {QRectF(5, 5, 10, 10), {1280, 0, 1920, 1080}, 1, {1285, 5, 10, 10}},
        // Rounding the origin up must not push the area past the display's edge.
        {QRectF(1269.5, 0, 10.5, 5), {0, 0, 1280, 800}, 1, {1269, 0, 11, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptureService::deviceArea(c.rect, c.display, c.scale), c.expected)
            << (c.rect ? c.rect->width() : -1);
}

// An overlap of half a pixel counts as nothing. The left edge 1279.5 rounds to 1280, already past
// the last column, and the top edge -49.5 rounds to -50, so a height of 50 ends exactly at 0.
TEST(CaptureDeviceArea, NothingLeftAfterClippingIsAnEmptySelection) {
    const QRect display(0, 0, 1280, 800);
    for (const QRectF& rect : {QRectF(2000, 10, 50, 50), QRectF(1279.5, 10, 50, 50),
                               QRectF(10, -49.5, 50, 50), QRectF(10, 10, 0, 0)}) {
        // The failure line is reached only if the call returns. The error is thrown directly here,
        // not delivered through a future, so errorOf does not apply.
        try {
            CaptureService::deviceArea(rect, display, 1);
            ADD_FAILURE() << "no error for " << rect.x() << "," << rect.y();
        } catch (const CaptureError& e) {
            EXPECT_EQ(e.code(), CaptureError::Code::emptySelection);
            EXPECT_EQ(e.message(), "Nothing was selected.");
        }
    }
}

// Without a display there is no screen source or window list: every capture fails with the
// one text, and nothing is listed or readable.
TEST(CaptureWithoutDisplay, EveryCaptureFailsAsUnreadable) {
    const CaptureService capture(nullptr, nullptr);
    const QString unreadable = "The screen could not be read.";
    // The calls themselves must not throw: the error has to arrive through the returned future,
    // where errorOf picks it up.
    EXPECT_EQ(errorOf(capture.captureDisplay(DisplayID(1), {}, false)), unreadable);
    EXPECT_EQ(errorOf(capture.captureDisplay(DisplayID(1), QRectF(0, 0, 10, 10), true)),
              unreadable);
    EXPECT_EQ(errorOf(capture.captureWindow(0x400001, true)), unreadable);
    EXPECT_EQ(errorOf(capture.captureWallpaper(DisplayID(1))), unreadable);
    EXPECT_FALSE(capture.hasScreenAccess());
    EXPECT_FALSE(capture.hasScreenSource());
    EXPECT_TRUE(capture.displays().isEmpty());
    EXPECT_TRUE(capture.onScreenWindows(1.0).isEmpty());
}

TEST(CaptureDisplay, TakesWholeDisplaysAndRectanglesAtDevicePixels) {
    REQUIRE_X_SERVER();
    DisplayServices server;
    const DisplayID display = onlyDisplay(server);
    const ScreenImage whole = awaitResult(server.capture().captureDisplay(display, {}, false));
    EXPECT_EQ(whole.image.size(), QSize(1280, 800));
    EXPECT_EQ(whole.scale, 1.0);

    // The width 10.5 becomes 11 as in deviceArea. Comparing with a cut from the whole grab also
    // proves the position, and holds only while the screen stays unchanged between the two grabs.
    const ScreenImage part =
        awaitResult(server.capture().captureDisplay(display, QRectF(10, 10, 10.5, 5), false));
    EXPECT_EQ(part.image.size(), QSize(11, 5));
    EXPECT_EQ(part.image, whole.image.copy(10, 10, 11, 5));
}

TEST(CaptureDisplay, KeptStillsKeepTheirPixelsWhileLaterGrabsRun) {
    REQUIRE_X_SERVER();
    DisplayServices server;
    const DisplayID display = onlyDisplay(server);
    // Whole-display grabs hand the server's shared memory to the image: a still that is
    // kept must not be overwritten by the next grab, and a dropped one's memory is reused.
    const auto wholeScreenIn = [display, &server](const char* color) {
        EXPECT_EQ(QProcess::execute("hsetroot", {"-solid", color}), 0);
        return awaitResult(server.capture().captureDisplay(display, {}, false)).image;
    };
    const QImage first = wholeScreenIn("#102030");
    const QImage second = wholeScreenIn("#405060");
    QImage dropped = wholeScreenIn("#708090");
    // Assigning a null image releases the last reference to the third grab, so its memory is free
    // before the fourth one runs, while the first two are still held.
    dropped = QImage();
    const QImage fourth = wholeScreenIn("#a0b0c0");
    // Copying a QImage shares its pixels, so the checks below still read the memory the grabs
    // delivered.
    const std::pair<QImage, QRgb> cases[] = {{first, qRgb(0x10, 0x20, 0x30)},
                                             {second, qRgb(0x40, 0x50, 0x60)},
                                             {fourth, qRgb(0xa0, 0xb0, 0xc0)}};
    for (const auto& [image, color] : cases) {
        ASSERT_EQ(image.size(), QSize(1280, 800));
        // The bound is 512,000 of 1,024,000 pixels, which leaves room for windows lying over the
        // background. A still overwritten by a later grab would hold almost none of its own
        // colour.
        EXPECT_GT(countPixels(image, color), 1280 * 800 / 2) << std::hex << color;
        EXPECT_EQ(qAlpha(image.pixel(1279, 799)), 255); // opaque, as RGB32 promises
    }
}

TEST(CaptureDisplay, ReportsMissingDisplaysAndEmptySelections) {
    REQUIRE_X_SERVER();
    DisplayServices server;
    const DisplayID display = onlyDisplay(server);
    EXPECT_EQ(errorOf(server.capture().captureDisplay(display, QRectF(1300, 900, 40, 40), false)),
              "Nothing was selected.");
    EXPECT_EQ(
        errorOf(server.capture().captureDisplay(DisplayID(display.value() + 7777), {}, false)),
        "That display is no longer available.");
    // The message was compared above; this looks at the code. An error that lost its type on the
    // way through the future would pass this handler by and fail the test.
    try {
        awaitResult(server.capture().captureDisplay(DisplayID(display.value() + 7777), {}, false));
    } catch (const CaptureError& e) {
        EXPECT_EQ(e.code(), CaptureError::Code::displayNotFound);
    }
}

TEST(CaptureDisplay, DrawsThePointerOnlyWhenAsked) {
    REQUIRE_X_SERVER();
    DisplayServices server;
    const DisplayID display = onlyDisplay(server);
    const PointerOverSquareCursor pointer(QRect(500, 500, 200, 200));
    // The cursor covers about 591 to 606 in both directions, well inside this 80×80 area, and
    // black on the white window guarantees a difference. The pointer object has to live until both
    // grabs are done.
    const QRectF around(560, 560, 80, 80);
    const QImage without =
        awaitResult(server.capture().captureDisplay(display, around, false)).image;
    const QImage with = awaitResult(server.capture().captureDisplay(display, around, true)).image;
    EXPECT_EQ(with.size(), without.size());
    EXPECT_NE(with, without);
}

TEST(CaptureWindow, TakesTheWindowAloneUntilItsClientGoes) {
    REQUIRE_X_SERVER();
    DisplayServices server;
    const QColor color("#3366cc");
    XTestClient client({QRect(200, 150, 300, 200), color});
    ASSERT_TRUE(client.waitMapped());
    // Another window lies beside it; the window capture must not include it.
    XTestClient neighbour({QRect(500, 150, 100, 100), Qt::green});
    ASSERT_TRUE(neighbour.waitMapped());

    const ScreenImage shot = awaitResult(server.capture().captureWindow(client.window(), false));
    EXPECT_EQ(shot.image.size(), QSize(300, 200));
    // All 60,000 pixels must match, so a frame, a shifted origin or a strip of the green neighbour
    // would show up.
    EXPECT_EQ(countPixels(shot.image, color.rgb()), 300 * 200);

    client.disconnect();
    // The server handles the closed connection independently of the service's own connection, so
    // it gets a moment to destroy the window before the next request.
    QThread::msleep(100);
    EXPECT_EQ(errorOf(server.capture().captureWindow(client.window(), false)),
              "That window is no longer available.");
    EXPECT_EQ(errorOf(server.capture().captureWindow(0x7ffffff, true)),
              "That window is no longer available.");
}

TEST(CaptureAccess, RootGrabWorksAndIdentityIsTheExecutablesHash) {
    REQUIRE_X_SERVER();
    DisplayServices server;
    EXPECT_TRUE(server.capture().hasScreenAccess());
    QProcess sum;
    sum.start("sha256sum", {QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(sum.waitForFinished());
    // sha256sum prints the hash, spaces and then the file name, so the part before the first space
    // is the hash.
    EXPECT_EQ(CaptureService::codeIdentity(),
              QString::fromLatin1(sum.readAllStandardOutput().split(' ').front()));
}

TEST(CaptureWallpaper, CropsTheRootPictureToTheDisplay) {
    REQUIRE_X_SERVER();
    DisplayServices server;
    const DisplayID display = onlyDisplay(server);
    ASSERT_EQ(QProcess::execute("hsetroot", {"-solid", "#123456"}), 0);
    const std::optional<ScreenImage> picture =
        awaitResult(server.capture().captureWallpaper(display));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->image.size(), QSize(1280, 800));
    EXPECT_EQ(countPixels(picture->image, qRgb(0x12, 0x34, 0x56)), 1280 * 800);
    // A missing display gives an empty optional here, not the error that captureDisplay reports;
    // an error would be rethrown by awaitResult.
    EXPECT_FALSE(awaitResult(server.capture().captureWallpaper(DisplayID(display.value() + 7777)))
                     .has_value());
}

TEST(CaptureWindow, TakesCoveredPartsFromTheCompositedPixmap) {
    REQUIRE_X_SERVER();
    DisplayServices server;
    // This test acts as the compositing manager: it redirects all top-level windows off
    // screen and owns the manager selection.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // Manual redirection gives each top-level window its own off-screen pixmap and stops the
    // server from painting it to the screen.
    xcb_composite_redirect_subwindows(c, screen->root, XCB_COMPOSITE_REDIRECT_MANUAL);
    const xcb_window_t owner = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, screen->root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    // 13 is the length of the atom's name, and the 0 before it creates the atom if it does not
    // exist yet.
    auto atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 13, "_NET_WM_CM_S0"), nullptr);
    xcb_set_selection_owner(c, owner, atom->atom, XCB_CURRENT_TIME);
    free(atom);
    // This round trip makes sure that redirection and selection ownership are in force before the
    // two windows appear.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    const QColor color("#cc6633");
    XTestClient target({QRect(300, 300, 300, 200), color});
    XTestClient cover({QRect(350, 320, 200, 100), Qt::yellow});
    ASSERT_TRUE(target.waitMapped() && cover.waitMapped());
    const ScreenImage shot = awaitResult(server.capture().captureWindow(target.window(), true));
    EXPECT_EQ(shot.image.size(), QSize(300, 200));
    // The cover lies wholly inside the target and hides 200×100 pixels. Read from a normally
    // painted screen, at most 40,000 of the 60,000 pixels could match.
    EXPECT_EQ(countPixels(shot.image, color.rgb()), 300 * 200);
    xcb_disconnect(c); // ends the redirection and the selection
}
