// Windows for the end-to-end tests of the desktop tools, made with plain X requests so that
// every property is in place before the window is first mapped.
//   desktop   a full-screen desktop window (_NET_WM_WINDOW_TYPE_DESKTOP) in #202020 with
//             three red 48×48 "icons" at (40, 40), (40, 120) and (40, 200)
//   window    an ordinary green 300×200 window at (500, 300)
// Prints "window <X window id>" and "ready" once the window is mapped and its picture is on
// the screen (the server paints window backgrounds itself), then runs until stopped.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <xcb/xcb.h>

namespace {
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return a;
}

xcb_window_t window(xcb_connection_t* c, xcb_screen_t* screen, xcb_window_t parent, int x, int y,
                    int width, int height, uint32_t rgb) {
    const xcb_window_t id = xcb_generate_id(c);
    const uint32_t values[] = {rgb, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, parent, int16_t(x), int16_t(y), uint16_t(width),
                      uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    return id;
}
} // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    const bool desktop = strcmp(mode, "desktop") == 0;
    if (!desktop && strcmp(mode, "window") != 0) {
        std::printf("usage: DesktopDriver desktop|window\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t id;
    if (desktop) {
        id = window(c, screen, screen->root, 0, 0, screen->width_in_pixels,
                    screen->height_in_pixels, 0x202020);
        for (int y : {40, 120, 200})
            window(c, screen, id, 40, y, 48, 48, 0xff0000);
        xcb_map_subwindows(c, id);
        const xcb_atom_t type = atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &type);
    } else {
        id = window(c, screen, screen->root, 500, 300, 300, 200, 0x00c800);
        // WM_NORMAL_HINTS: the position and size are the user's, so the manager keeps them.
        uint32_t hints[18] = {};
        hints[0] = 1 | 2; // USPosition | USSize
        hints[1] = 500;
        hints[2] = 300;
        hints[3] = 300;
        hints[4] = 200;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    }
    const char title[] = "DesktopDriver";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof title - 1, title);
    xcb_map_window(c, id);
    xcb_flush(c);
    // The first Expose follows the map (by the manager, when one runs); the background is
    // painted by then.
    bool ready = false;
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const int type = event->response_type & 0x7f;
        if (!ready && type == XCB_EXPOSE &&
            reinterpret_cast<xcb_expose_event_t*>(event)->window == id) {
            ready = true;
            free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            std::printf("window %u\nready\n", id);
            std::fflush(stdout);
        }
        free(event);
    }
    xcb_disconnect(c);
    return 0;
}
