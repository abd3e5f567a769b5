#include "platform/input/X11TypedKeyReader.h"

#include "platform/hotkeys/KeyCodeTable.h"
#include "platform/hotkeys/Shortcut.h"

#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// Keys whose only job is to change the modifiers or the locks.
bool isModifierSymbol(xkb_keysym_t sym) {
    return (sym >= XKB_KEY_Shift_L && sym <= XKB_KEY_Hyper_R) ||
           (sym >= XKB_KEY_ISO_Lock && sym <= XKB_KEY_ISO_Level5_Lock) ||
           sym == XKB_KEY_Mode_switch || sym == XKB_KEY_Num_Lock;
}

} // namespace

std::unique_ptr<TypedKeyReader> TypedKeyReader::open() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (!connection)
        return nullptr;
    const auto fail = [&]() -> std::unique_ptr<TypedKeyReader> {
        xcb_disconnect(connection);
        return nullptr;
    };
    if (xcb_connection_has_error(connection))
        return fail();
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection, &xcb_input_id);
    auto* version = ext && ext->present
                        ? xcb_input_xi_query_version_reply(
                              connection, xcb_input_xi_query_version(connection, 2, 2), nullptr)
                        : nullptr;
    const bool usable = version && (version->major_version > 2 ||
                                    (version->major_version == 2 && version->minor_version >= 2));
    std::free(version);
    if (!usable)
        return fail();
    if (!xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return fail();
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    xkb_context* context = device >= 0 ? xkb_context_new(XKB_CONTEXT_NO_FLAGS) : nullptr;
    xkb_keymap* keymap = context ? xkb_x11_keymap_new_from_device(context, connection, device,
                                                                  XKB_KEYMAP_COMPILE_NO_FLAGS)
                                 : nullptr;
    // Starts from the server's state: modifiers held or locked now count.
    xkb_state* state = keymap ? xkb_x11_state_new_from_device(keymap, connection, device) : nullptr;
    if (!state) {
        if (keymap)
            xkb_keymap_unref(keymap);
        if (context)
            xkb_context_unref(context);
        return fail();
    }

    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
    xcb_input_xi_select_events(connection, root, 1, &mask.head);
    xcb_flush(connection);
    return std::make_unique<X11TypedKeyReader>(connection, ext->major_opcode, context, keymap,
                                               state);
}

X11TypedKeyReader::X11TypedKeyReader(xcb_connection_t* connection, uint8_t xinputOpcode,
                                     xkb_context* context, xkb_keymap* keymap, xkb_state* state)
    : connection_(connection)
    , xinputOpcode_(xinputOpcode)
    , context_(context)
    , keymap_(keymap)
    , state_(state) {}

X11TypedKeyReader::~X11TypedKeyReader() {
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
    xcb_disconnect(connection_);
}

int X11TypedKeyReader::fileDescriptor() const {
    return xcb_get_file_descriptor(connection_);
}

std::vector<TypedKey> X11TypedKeyReader::readPending() {
    std::vector<TypedKey> keys;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
            auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
            auto* raw = reinterpret_cast<xcb_input_raw_key_press_event_t*>(event);
            if (ge->extension == xinputOpcode_ && ge->event_type == XCB_INPUT_RAW_KEY_PRESS) {
                // Described with the state before the press: a modifier key's own press
                // does not modify itself.
                const xkb_keysym_t sym = xkb_state_key_get_one_sym(state_, raw->detail);
                if (!isModifierSymbol(sym))
                    keys.push_back(describe(raw->detail));
                xkb_state_update_key(state_, raw->detail, XKB_KEY_DOWN);
            } else if (ge->extension == xinputOpcode_ &&
                       ge->event_type == XCB_INPUT_RAW_KEY_RELEASE) {
                xkb_state_update_key(state_, raw->detail, XKB_KEY_UP);
            }
        }
        std::free(event);
    }
    return keys;
}

TypedKey X11TypedKeyReader::describe(uint32_t keycode) const {
    TypedKey key;
    const auto active = [this](const char* name) {
        return xkb_state_mod_name_is_active(state_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    if (active(XKB_MOD_NAME_CTRL))
        key.modifiers |= Shortcut::command;
    if (active(XKB_MOD_NAME_SHIFT))
        key.modifiers |= Shortcut::shift;
    if (active(XKB_MOD_NAME_ALT))
        key.modifiers |= Shortcut::option;
    if (active(XKB_MOD_NAME_LOGO))
        key.modifiers |= Shortcut::control;

    // The key's position is named by what it types without modifiers in the active layout.
    const xkb_layout_index_t layout = xkb_state_key_get_layout(state_, keycode);
    const xkb_keysym_t* syms = nullptr;
    const int count = layout == XKB_LAYOUT_INVALID
                          ? 0
                          : xkb_keymap_key_get_syms_by_level(keymap_, keycode, layout, 0, &syms);
    if (count == 1) {
        key.keyCode = KeyCodeTable::virtualKeyCode(syms[0]);
        char name[64] = {};
        if (xkb_keysym_get_name(syms[0], name, sizeof name) > 0)
            key.symbolName = QString::fromUtf8(name);
    }

    char text[64] = {};
    if (xkb_state_key_get_utf8(state_, keycode, text, sizeof text) > 0) {
        key.text = QString::fromUtf8(text);
        // Control characters (Return, Tab, Ctrl+letter) are not typed text.
        for (const QChar c : std::as_const(key.text))
            if (c.category() == QChar::Other_Control) {
                key.text.clear();
                break;
            }
    }
    return key;
}
