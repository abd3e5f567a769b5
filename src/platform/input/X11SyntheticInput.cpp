#include "platform/input/X11SyntheticInput.h"

#include "platform/capture/X11Connection.h"

#include <xcb/xtest.h>

std::unique_ptr<SyntheticInput> SyntheticInput::create(X11Connection& connection) {
    if (!connection.extensionPresent(&xcb_test_id))
        return nullptr;
    return std::make_unique<X11SyntheticInput>(&connection);
}

X11SyntheticInput::X11SyntheticInput(X11Connection* connection)
    : connection_(connection) {}

void X11SyntheticInput::movePointer(QPoint position) {
    xcb_connection_t* c = connection_->get();
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, connection_->root(),
                        int16_t(position.x()), int16_t(position.y()), 0);
    connection_->sync();
}

bool X11SyntheticInput::scroll(bool horizontal, int clicks) {
    xcb_connection_t* c = connection_->get();
    // Button 5 turns the wheel down, 7 to the right.
    const uint8_t button = horizontal ? 7 : 5;
    for (int i = 0; i < clicks; ++i) {
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    connection_->sync();
    return !xcb_connection_has_error(c);
}

QPoint X11SyntheticInput::pointer() {
    xcb_connection_t* c = connection_->get();
    auto reply =
        xcbReply(xcb_query_pointer_reply(c, xcb_query_pointer(c, connection_->root()), nullptr));
    return reply ? QPoint(reply->root_x, reply->root_y) : QPoint();
}

quint64 X11SyntheticInput::windowAt(QPoint position) {
    xcb_connection_t* c = connection_->get();
    auto reply = xcbReply(xcb_translate_coordinates_reply(
        c,
        xcb_translate_coordinates(c, connection_->root(), connection_->root(),
                                  int16_t(position.x()), int16_t(position.y())),
        nullptr));
    return reply ? reply->child : 0;
}
