#pragma once

#include <QString>
#include <memory>
#include <optional>

struct xcb_connection_t;
struct xkb_context;
struct xkb_keymap;

// The keyboard layout as xkbcommon sees it: which X key types a key code's keysym, and
// what that key types in the active layout. The layout of the X server follows changes
// (XKB map and group notifications are read on each call), so names follow a switch of
// layout at once. The shell builds the server's layout once and hands it to what names or
// grabs keys; tests hand a layout compiled from names.
class KeyboardLayout {
public:
    ~KeyboardLayout();
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;

    // The layout of the X server named by $DISPLAY, on a connection of its own; nullptr
    // without a display or without XKB.
    static std::unique_ptr<KeyboardLayout> fromServer();
    // A layout compiled from XKB names ("us", "de", "fr"), independent of any server.
    static std::unique_ptr<KeyboardLayout> fromNames(const QString& layout,
                                                     const QString& variant = {});

    // The X keycode of the key that types the key code's keysym: the lowest shift level
    // in the active layout, else any layout. None when no key of the keymap types it.
    std::optional<quint32> xKeyCode(quint32 virtualKeyCode);
    // The key code whose key is the given X keycode, or none.
    std::optional<quint32> virtualKeyCode(quint32 xKeyCode);
    // What the key types without modifiers in the active layout; "" when it types nothing.
    QString keyText(quint32 virtualKeyCode);

private:
    KeyboardLayout() = default;
    bool connectToServer();
    // Reads the server's keymap and group changes; nothing for a layout built from names.
    void refreshFromServer();
    quint32 activeLayout() const;
    std::optional<quint32> findXKeyCode(quint32 virtualKeyCode) const;

    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xcb_connection_t* connection_ = nullptr;
    qint32 deviceId_ = -1;
    quint32 group_ = 0;
};
