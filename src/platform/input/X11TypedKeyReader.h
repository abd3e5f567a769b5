#pragma once

#include "platform/input/TypedKeyReader.h"

#include <cstdint>

struct xcb_connection_t;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

// TypedKeyReader over XInput 2 raw key presses and releases selected on the root window,
// turned into keys and text by xkbcommon with a keyboard state of its own that starts from
// the server's and follows every raw press and release.
class X11TypedKeyReader final : public TypedKeyReader {
public:
    // Takes ownership of the connection, context, keymap and state.
    X11TypedKeyReader(xcb_connection_t* connection, uint8_t xinputOpcode, xkb_context* context,
                      xkb_keymap* keymap, xkb_state* state);
    ~X11TypedKeyReader() override;
    X11TypedKeyReader(const X11TypedKeyReader&) = delete;
    X11TypedKeyReader& operator=(const X11TypedKeyReader&) = delete;

    int fileDescriptor() const override;
    std::vector<TypedKey> readPending() override;

private:
    TypedKey describe(uint32_t keycode) const;

    xcb_connection_t* connection_;
    uint8_t xinputOpcode_;
    xkb_context* context_;
    xkb_keymap* keymap_;
    xkb_state* state_;
};
