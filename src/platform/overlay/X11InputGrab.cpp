/*
 * Takes the pointer and the keyboard for one window with X requests that wait for their replies,
 * and gives both back. Two flags record what is held, so a repeated grab() asks only for what is
 * missing and release() returns just what was taken. Without an X11 connection, create() gives an
 * object that reports success and does nothing.
 */
#include "platform/overlay/X11InputGrab.h"

#include <QGuiApplication>
#include <cstdlib>

namespace {
class NoInputGrab : public InputGrab {
public:
    Result grab(quintptr) override { return Result::grabbed; }
    void release() override {}
};

InputGrab::Result resultOf(uint8_t status) {
    if (status == XCB_GRAB_STATUS_SUCCESS)
        return InputGrab::Result::grabbed;
    // Another client holds the device or has frozen it; other statuses, such as a window that is
    // not viewable, count as failed.
    if (status == XCB_GRAB_STATUS_ALREADY_GRABBED || status == XCB_GRAB_STATUS_FROZEN)
        return InputGrab::Result::busy;
    return InputGrab::Result::failed;
}
} // namespace

std::unique_ptr<InputGrab> InputGrab::create() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->connection())
        return std::make_unique<X11InputGrab>(x11->connection());
    return std::make_unique<NoInputGrab>();
}

X11InputGrab::X11InputGrab(xcb_connection_t* connection)
    : connection_(connection) {}

X11InputGrab::~X11InputGrab() {
    release();
}

InputGrab::Result X11InputGrab::grab(quintptr window) {
    const auto target = xcb_window_t(window);
    // If the keyboard is refused below, the pointer stays held: a retry then asks only for the
    // keyboard, and giving up takes a release(). Changing to another window also needs release()
    // first, as a held device is not grabbed again.
    if (!pointer_) {
        const uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                                XCB_EVENT_MASK_LEAVE_WINDOW;
        auto* reply = xcb_grab_pointer_reply(
            connection_,
            xcb_grab_pointer(connection_, 1, target, events, XCB_GRAB_MODE_ASYNC,
                             XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr);
        // The reply is null when the server answers with an error or the connection is broken.
        const Result result = reply ? resultOf(reply->status) : Result::failed;
        std::free(reply);
        if (result != Result::grabbed)
            return result;
        pointer_ = true;
    }
    if (!keyboard_) {
        auto* reply =
            xcb_grab_keyboard_reply(connection_,
                                    xcb_grab_keyboard(connection_, 1, target, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr);
        const Result result = reply ? resultOf(reply->status) : Result::failed;
        std::free(reply);
        if (result != Result::grabbed)
            return result;
        keyboard_ = true;
    }
    return Result::grabbed;
}

void X11InputGrab::release() {
    if (pointer_)
        xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    if (keyboard_)
        xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    // xcb only queues requests; unflushed, the ungrab could wait in the buffer while input stays
    // captured.
    if (pointer_ || keyboard_)
        xcb_flush(connection_);
    pointer_ = keyboard_ = false;
}
