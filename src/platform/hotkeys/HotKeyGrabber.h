#pragma once

#include "platform/hotkeys/Shortcut.h"

#include <functional>
#include <memory>

class KeyboardLayout;

// System-wide key grabs. Each grab has an id chosen by the caller; presses of a grabbed
// combination are reported by id on the GUI thread.
class HotKeyGrabber {
public:
    virtual ~HotKeyGrabber() = default;

    // Takes the combination for the whole display. False when another client holds it,
    // another id of ours holds it, the key is not on the keyboard or there is no display.
    virtual bool grab(quint32 id, const Shortcut& shortcut) = 0;
    // Gives back the grab of that id; an id without a grab is ignored.
    virtual void ungrab(quint32 id) = 0;
    // Whether another client holds the combination now, found by trying the grab and
    // releasing it at once. False when one of our own ids holds it, and when it cannot be
    // tried at all (no display, the key is not on the keyboard).
    virtual bool heldByAnotherClient(const Shortcut& shortcut) = 0;

    // Called for every press of a grabbed combination (not for key repeat).
    std::function<void(quint32 id)> onPressed;

    // The X11 grabber (XGrabKey on the root window), finding keys in the given layout.
    static std::unique_ptr<HotKeyGrabber> createDefault(KeyboardLayout* layout);
};
