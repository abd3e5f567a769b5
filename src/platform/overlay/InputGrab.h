#pragma once

#include <QtGlobal>
#include <memory>

// Holds the keyboard and the pointer for one of our windows while a full-screen overlay is
// up, so that no other application sees a click or a key meant for the overlay. Events over
// our own windows still reach them as usual; everything else goes to the grabbing window.
class InputGrab {
public:
    enum class Result { grabbed, busy, failed };

    virtual ~InputGrab() = default;
    // The grab of the running session (X11), or one that does nothing elsewhere.
    static std::unique_ptr<InputGrab> create();

    // Takes keyboard and pointer for `window`. `busy`: another client holds one of them
    // (often a hot key still held down); try again shortly.
    virtual Result grab(quintptr window) = 0;
    // Gives both back; harmless when nothing is held.
    virtual void release() = 0;
};
