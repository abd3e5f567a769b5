/*
 * Runs a private X server and an optional window manager as child processes, and opens plain X
 * windows on that server as a separate client would. Starting the server puts its number into
 * DISPLAY for the whole process; openbox and the xcb connections opened here find the server
 * through that variable, so it must be up before either is used. A client sends its window and
 * properties from the constructor over a connection of its own, and is then polled until the
 * server reports the window viewable.
 */
#include "XTestServer.h"

#include <QElapsedTimer>
#include <QThread>
#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb_aux.h>

XTestServer* XTestServer::shared() {
    // The initializer runs once per process, so a failed start is remembered as a null pointer and
    // later calls do not try again.
    static std::unique_ptr<XTestServer> server = [] {
        auto s = std::make_unique<XTestServer>();
        if (!s->start())
            s.reset();
        return s;
    }();
    return server.get();
}

bool XTestServer::start() {
    // A child test process draws on its parent's server.
    if (qEnvironmentVariableIsSet("VISTREL_CAPTURE_CHILD")) {
        // xvfb_ is not started on this path, so the destructor finds it not running and leaves the
        // parent's server alone.
        display_ = qEnvironmentVariable("DISPLAY");
        return !display_.isEmpty();
    }
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    // Only the write end goes to Xvfb, which prints its display number there when ready.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    xvfb_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    xvfb_.start("Xvfb", {"-displayfd", QString::number(fds[1]), "-screen", "0", "1280x800x24",
                         "-nolisten", "tcp", "-noreset"});
    ::close(fds[1]);
    if (!xvfb_.waitForStarted(5000)) {
        ::close(fds[0]);
        return false;
    }
    QByteArray number;
    char c;
    // This process has closed its own write end, so read returns 0 if Xvfb exits early and the
    // loop ends. The bytes "99\n" give the number "99" and the display ":99".
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number.append(c);
    ::close(fds[0]);
    if (number.isEmpty())
        return false;
    display_ = ":" + QString::fromLatin1(number);
    // Child processes started from now on inherit this, as does every xcb_connect that is given no
    // display name.
    qputenv("DISPLAY", display_.toLatin1());
    return true;
}

XTestServer::~XTestServer() {
    // The window manager goes first, while the display it is connected to still exists.
    stopWindowManager();
    if (xvfb_.state() == QProcess::NotRunning)
        return;
    xvfb_.terminate();
    xvfb_.waitForFinished(3000);
}

// A started process is not yet a working window manager, so this polls the root window every 50
// ms, for up to 10 seconds, until the property that announces one appears.
bool XTestServer::startWindowManager() {
    windowManager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    windowManager_.start("openbox", {});
    if (!windowManager_.waitForStarted(5000))
        return false;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // The 0 creates the atom if nobody has interned it yet, so the value is valid before openbox
    // has set the property. 24 is the length of the name.
    auto atomReply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 24, "_NET_SUPPORTING_WM_CHECK"), nullptr);
    const xcb_atom_t check = atomReply->atom;
    free(atomReply);
    QElapsedTimer timer;
    timer.start();
    bool ready = false;
    while (!ready && timer.elapsed() < 10000) {
        auto reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
        // A missing property still gives a reply, but with length 0; a window id is 32 bits, so 4
        // bytes mean it is set.
        ready = reply && xcb_get_property_value_length(reply) == 4;
        free(reply);
        if (!ready)
            QThread::msleep(50);
    }
    xcb_disconnect(c);
    return ready;
}

void XTestServer::stopWindowManager() {
    if (windowManager_.state() == QProcess::NotRunning)
        return;
    windowManager_.terminate();
    windowManager_.waitForFinished(3000);
}

namespace {
// Waits for the server's answer and creates the atom if it is new; a failed request gives
// XCB_ATOM_NONE.
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    auto reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return atom;
}
} // namespace

XTestClient::XTestClient(const Options& options) {
    connection_ = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    // The server reads these in the order of the mask bits, background pixel before
    // override-redirect. The mask strips the alpha: red 0xffff0000 becomes 0xff0000.
    const uint32_t values[] = {options.color.rgb() & 0xffffffu,
                               uint32_t(options.overrideRedirect ? 1 : 0)};
    const QRect& g = options.geometry;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, int16_t(g.x()),
                      int16_t(g.y()), uint16_t(g.width()), uint16_t(g.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    // WM_CLASS holds two strings, each ended by a zero byte, so the length must come from size(),
    // not strlen: the default is 12 + 17 = 29 bytes.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, uint32_t(options.wmClass.size()),
                        options.wmClass.constData());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_,
                        intern(connection_, "_NET_WM_NAME"), intern(connection_, "UTF8_STRING"), 8,
                        uint32_t(options.title.size()), options.title.constData());
    if (options.pid)
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_,
                            intern(connection_, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                            &*options.pid);
    if (!options.decorated) {
        const uint32_t motif[5] = {2, 0, 0, 0, 0}; // flags: decorations; decorations: none
        const xcb_atom_t atom = intern(connection_, "_MOTIF_WM_HINTS");
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom, atom, 32, 5, motif);
    }
    // Ask the window manager to keep the requested position.
    uint32_t hints[18] = {};
    hints[0] = 1 | 4 | 8; // USPosition | PPosition | PSize
    hints[1] = uint32_t(g.x());
    hints[2] = uint32_t(g.y());
    hints[3] = uint32_t(g.width());
    hints[4] = uint32_t(g.height());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    xcb_map_window(connection_, window_);
    // xcb only queues requests; without the flush the window might not appear until something else
    // sends them.
    xcb_flush(connection_);
}

XTestClient::~XTestClient() {
    disconnect();
}

bool XTestClient::waitMapped(int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        auto reply = xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window_), nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        free(reply);
        if (viewable) {
            // The background is painted by the server on map; give a window manager's
            // frame a moment to settle too.
            QThread::msleep(100);
            return true;
        }
        QThread::msleep(20);
        // A window manager that is still starting may drop the map request: ask again.
        if (timer.elapsed() % 500 < 20) {
            // The window of 20 ms matches the sleep above, so this happens about twice a second:
            // 510 ms elapsed asks again, 530 does not. Mapping a window that is already mapped has
            // no effect.
            xcb_map_window(connection_, window_);
            xcb_flush(connection_);
        }
    }
    return false;
}

void XTestClient::disconnect() {
    // Lets the destructor run after an explicit disconnect without closing the connection twice.
    if (!connection_)
        return;
    xcb_disconnect(connection_);
    connection_ = nullptr;
}
