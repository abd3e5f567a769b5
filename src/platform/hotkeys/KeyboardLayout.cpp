/*
 * Finds which X keycode types a given key code, the reverse, and the text a key types, by
 * searching an xkbcommon keymap. The keymap is read from the X server or compiled from names, and
 * a factory hands out an object only once keymap_ is set, so the lookups use it unchecked. Each
 * public lookup first calls refreshFromServer, which may replace keymap_ and group_, and then
 * searches with findXKeyCode.
 */
#include "platform/hotkeys/KeyboardLayout.h"

#include "platform/hotkeys/KeyCodeTable.h"

#include <cstdlib>
#include <xcb/xcb.h>
// xcb/xkb.h names a struct member "explicit", a keyword of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace {
// The server assigns this event code at run time; connectToServer fills it in and
// refreshFromServer compares incoming events with it. It is shared by all instances.
quint8 gXkbEventBase = 0;
} // namespace

// Also cleans up half-built objects from a failed factory, hence the null checks. A connection in
// an error state still has to be disconnected.
KeyboardLayout::~KeyboardLayout() {
    if (keymap_)
        xkb_keymap_unref(keymap_);
    if (context_)
        xkb_context_unref(context_);
    if (connection_)
        xcb_disconnect(connection_);
}

std::unique_ptr<KeyboardLayout> KeyboardLayout::fromServer() {
    std::unique_ptr<KeyboardLayout> server(new KeyboardLayout());
    if (!server->connectToServer())
        return nullptr;
    return server;
}

std::unique_ptr<KeyboardLayout> KeyboardLayout::fromNames(const QString& layout,
                                                          const QString& variant) {
    std::unique_ptr<KeyboardLayout> result(new KeyboardLayout());
    result->context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!result->context_)
        return nullptr;
    const QByteArray layoutName = layout.toUtf8();
    const QByteArray variantName = variant.toUtf8();
    // The fields left null (rules, model, options) make xkbcommon use its defaults. The struct
    // only points into layoutName and variantName, so both must live until the keymap is compiled.
    xkb_rule_names names = {};
    names.layout = layoutName.constData();
    names.variant = variant.isEmpty() ? nullptr : variantName.constData();
    result->keymap_ =
        xkb_keymap_new_from_names(result->context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!result->keymap_)
        return nullptr;
    return result;
}

// Stops at the first failure and leaves what it acquired to the destructor. The order matters: XKB
// must be set up before the device can be asked for, and the keymap needs both the device and the
// context.
bool KeyboardLayout::connectToServer() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    connection_ = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, so the error has to be asked for; a null
    // test would miss it.
    if (xcb_connection_has_error(connection_))
        return false;
    if (!xkb_x11_setup_xkb_extension(
            connection_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &gXkbEventBase, nullptr))
        return false;
    deviceId_ = xkb_x11_get_core_keyboard_device_id(connection_);
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (deviceId_ < 0 || !context_)
        return false;
    keymap_ = xkb_x11_keymap_new_from_device(context_, connection_, deviceId_,
                                             XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap_)
        return false;

    // Hear about a new keymap (layout switch, setxkbmap) so the next call rebuilds it.
    xcb_xkb_select_events_details_t details = {};
    // The first field says which detail bits to change, the second gives their new values. Map
    // notifications are chosen through the mapParts arguments instead.
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    const uint16_t mapParts = 0xff;
    xcb_xkb_select_events_aux(connection_, deviceId_, events, 0, 0, mapParts, mapParts, &details);
    // xcb buffers requests; the flush sends the selection now and not with some later request.
    xcb_flush(connection_);
    return true;
}

void KeyboardLayout::refreshFromServer() {
    if (!connection_)
        return;
    bool keymapChanged = false;
    // Polling does not block: it drains what has arrived, so several notifications lead to one
    // rebuild.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The mask removes the bit that marks events sent by another client. XKB events share one
        // code, and just the two keymap-related kinds were selected, so a match is enough to
        // rebuild.
        if ((event->response_type & 0x7f) == gXkbEventBase)
            keymapChanged = true;
        std::free(event);
    }
    if (keymapChanged) {
        // The old keymap is released only after the new one exists; if the rebuild fails, keymap_
        // stays usable.
        if (xkb_keymap* fresh = xkb_x11_keymap_new_from_device(context_, connection_, deviceId_,
                                                               XKB_KEYMAP_COMPILE_NO_FLAGS)) {
            xkb_keymap_unref(keymap_);
            keymap_ = fresh;
        }
    }
    // The active group changes without a keymap change (a layout switch key).
    xcb_xkb_get_state_reply_t* state = xcb_xkb_get_state_reply(
        connection_, xcb_xkb_get_state(connection_, static_cast<uint16_t>(deviceId_)), nullptr);
    // Without a reply the last known group stays in use.
    if (state) {
        group_ = state->group;
        std::free(state);
    }
}

// Falls back to the first layout when the group lies outside the keymap: group 2 with two layouts
// gives 0. A layout built from names keeps group 0.
quint32 KeyboardLayout::activeLayout() const {
    const xkb_layout_index_t count = xkb_keymap_num_layouts(keymap_);
    return count == 0 || group_ < count ? group_ : 0;
}

std::optional<quint32> KeyboardLayout::xKeyCode(quint32 virtualKeyCode) {
    refreshFromServer();
    return findXKeyCode(virtualKeyCode);
}

std::optional<quint32> KeyboardLayout::findXKeyCode(quint32 virtualKeyCode) const {
    const std::optional<quint32> wanted = KeyCodeTable::keysym(virtualKeyCode);
    if (!wanted)
        return std::nullopt;
    const xkb_keycode_t first = xkb_keymap_min_keycode(keymap_);
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap_);
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts(keymap_);
    // The active layout first, at its lowest level, so digits of a layout that types them
    // with Shift are still found; then the other layouts of the keymap.
    for (xkb_layout_index_t n = 0; n < layouts; ++n) {
        // Starts at the active layout and wraps around: with three layouts and 1 active, the order
        // is 1, 2, 0.
        const xkb_layout_index_t layout = (activeLayout() + n) % layouts;
        // Levels are the outer loop and keys the inner one, so an unshifted match on any key beats
        // a shifted match on a lower keycode. Within one level the lowest keycode wins.
        for (xkb_level_index_t level = 0; level < 8; ++level) {
            for (xkb_keycode_t key = first; key <= last; ++key) {
                // A key may have fewer layouts or levels than the keymap as a whole.
                if (layout >= xkb_keymap_num_layouts_for_key(keymap_, key) ||
                    level >= xkb_keymap_num_levels_for_key(keymap_, key, layout))
                    continue;
                const xkb_keysym_t* syms = nullptr;
                const int count =
                    xkb_keymap_key_get_syms_by_level(keymap_, key, layout, level, &syms);
                for (int i = 0; i < count; ++i)
                    if (syms[i] == *wanted)
                        return key;
            }
        }
    }
    // Reached when no key types the keysym; a fallback outside the keymap's keycode range is
    // refused.
    const std::optional<quint32> fallback = KeyCodeTable::fallbackXKeyCode(virtualKeyCode);
    if (fallback && *fallback >= first && *fallback <= last)
        return fallback;
    return std::nullopt;
}

// Runs the forward search for each code from 0 and returns the first that leads to this key, so
// the answer agrees with xKeyCode. Calling findXKeyCode directly asks the server once instead of
// once per code.
std::optional<quint32> KeyboardLayout::virtualKeyCode(quint32 xKeyCodeValue) {
    refreshFromServer();
    for (quint32 code = 0; code < 128; ++code)
        if (KeyCodeTable::keysym(code) && findXKeyCode(code) == xKeyCodeValue)
            return code;
    return std::nullopt;
}

QString KeyboardLayout::keyText(quint32 virtualKeyCode) {
    refreshFromServer();
    const std::optional<quint32> key = findXKeyCode(virtualKeyCode);
    // A key found here also proves that the code has a keysym, which the dereference at the end
    // relies on.
    if (!key)
        return {};
    const xkb_layout_index_t keyLayouts = xkb_keymap_num_layouts_for_key(keymap_, *key);
    // The key may have fewer layouts than the keymap, so the active one wraps: layout 2 on a key
    // with two layouts reads layout 0.
    const xkb_layout_index_t layout = keyLayouts == 0 ? 0 : activeLayout() % keyLayouts;
    const xkb_keysym_t* syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap_, *key, layout, 0, &syms);
    QString text = count == 1 ? KeyCodeTable::keysymText(syms[0]) : QString();
    // Keypad keys type digits only with Num Lock, and dead keys type nothing alone: show
    // the character the key stands for instead.
    if (text.isEmpty())
        text = KeyCodeTable::keysymText(*KeyCodeTable::keysym(virtualKeyCode));
    return text;
}
