#include "platform/input/X11RawInputReader.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>

#include <cstdlib>

std::unique_ptr<RawInputReader> RawInputReader::open(unsigned select) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (!connection)
        return nullptr;
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection, &xcb_input_id);
    auto* version = ext && ext->present
                        ? xcb_input_xi_query_version_reply(
                              connection, xcb_input_xi_query_version(connection, 2, 2), nullptr)
                        : nullptr;
    const bool usable = version && (version->major_version > 2 ||
                                    (version->major_version == 2 && version->minor_version >= 2));
    std::free(version);
    if (!usable) {
        xcb_disconnect(connection);
        return nullptr;
    }
    uint32_t bits = 0;
    if (select & keys)
        bits |= XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS;
    if (select & buttons)
        bits |= XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, bits};
    // Checked, so that a key pressed once `open` returned is one the reader sees.
    if (xcb_generic_error_t* error = xcb_request_check(
            connection, xcb_input_xi_select_events_checked(connection, root, 1, &mask.head))) {
        std::free(error);
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::make_unique<X11RawInputReader>(connection, ext->major_opcode);
}

X11RawInputReader::X11RawInputReader(xcb_connection_t* connection, uint8_t xinputOpcode)
    : connection_(connection)
    , xinputOpcode_(xinputOpcode)
    , root_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root) {}

X11RawInputReader::~X11RawInputReader() {
    xcb_disconnect(connection_);
}

int X11RawInputReader::fileDescriptor() const {
    return xcb_get_file_descriptor(connection_);
}

std::vector<RawInputEvent> X11RawInputReader::readPending() {
    std::vector<RawInputEvent> events;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
            auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
            if (ge->extension == xinputOpcode_) {
                // Raw key and button events share one layout; `detail` is the key code or
                // the button number.
                auto* raw = reinterpret_cast<xcb_input_raw_key_press_event_t*>(event);
                if (ge->event_type == XCB_INPUT_RAW_KEY_PRESS)
                    events.push_back({RawInputEvent::Kind::keyPress, raw->detail});
                else if (ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS)
                    events.push_back({RawInputEvent::Kind::buttonPress, raw->detail});
            }
        }
        std::free(event);
    }
    return events;
}

std::optional<QPoint> X11RawInputReader::pointer() {
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr);
    if (!reply)
        return std::nullopt;
    const QPoint at(reply->root_x, reply->root_y);
    std::free(reply);
    return at;
}

uint32_t X11RawInputReader::keycode(uint32_t keysym, uint32_t fallback) {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
    xcb_keycode_t* codes = symbols ? xcb_key_symbols_get_keycode(symbols, keysym) : nullptr;
    const uint32_t code = codes && codes[0] ? codes[0] : fallback;
    std::free(codes);
    if (symbols)
        xcb_key_symbols_free(symbols);
    return code;
}
