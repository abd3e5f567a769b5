#include "platform/input/X11EscapeKeyMonitor.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace {
constexpr xcb_keysym_t kEscapeKeysym = 0xff1b;
} // namespace

std::unique_ptr<EscapeKeyMonitor> EscapeKeyMonitor::create() {
    return std::make_unique<X11EscapeKeyMonitor>();
}

X11EscapeKeyMonitor::X11EscapeKeyMonitor() = default;

X11EscapeKeyMonitor::~X11EscapeKeyMonitor() {
    stop();
}

bool X11EscapeKeyMonitor::start(std::function<void()> onEscape) {
    stop();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    connection_ = xcb_connect(nullptr, nullptr);
    if (!connection_ || xcb_connection_has_error(connection_)) {
        stop();
        return false;
    }
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection_, &xcb_input_id);
    if (!ext || !ext->present) {
        stop();
        return false;
    }
    xinputOpcode_ = ext->major_opcode;
    auto* version = xcb_input_xi_query_version_reply(
        connection_, xcb_input_xi_query_version(connection_, 2, 2), nullptr);
    const bool hasXI2 = version && version->major_version >= 2;
    std::free(version);
    if (!hasXI2) {
        stop();
        return false;
    }

    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
    xcb_keycode_t* codes = symbols ? xcb_key_symbols_get_keycode(symbols, kEscapeKeysym) : nullptr;
    escapeKeycode_ = codes ? codes[0] : 9; // 9 is Esc on every standard keymap
    std::free(codes);
    if (symbols)
        xcb_key_symbols_free(symbols);

    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS};
    xcb_input_xi_select_events(connection_, root, 1, &mask.head);
    xcb_flush(connection_);

    onEscape_ = std::move(onEscape);
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                  QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
    return true;
}

void X11EscapeKeyMonitor::readEvents() {
    if (!connection_)
        return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const bool escape = [&] {
            if ((event->response_type & 0x7f) != XCB_GE_GENERIC)
                return false;
            auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
            if (ge->extension != xinputOpcode_ || ge->event_type != XCB_INPUT_RAW_KEY_PRESS)
                return false;
            auto* raw = reinterpret_cast<xcb_input_raw_key_press_event_t*>(event);
            return raw->detail == escapeKeycode_;
        }();
        std::free(event);
        if (escape && onEscape_)
            onEscape_();
    }
}

void X11EscapeKeyMonitor::stop() {
    notifier_.reset();
    onEscape_ = nullptr;
    if (connection_) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
    }
}
