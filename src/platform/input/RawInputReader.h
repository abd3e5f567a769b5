#pragma once

#include <QPoint>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// A key or mouse-button press anywhere on the desktop. `code` is the key code or the button
// number (1 left, 2 middle, 3 right, 4 to 7 the wheel).
struct RawInputEvent {
    enum class Kind { keyPress, buttonPress };
    Kind kind = Kind::keyPress;
    uint32_t code = 0;
};

// Key and button presses of every application, read without any grab from a private
// connection to the display, so nothing is taken from the user. One reader serves the
// countdown's Esc, the cursor tracker and the overlays; each opens its own. Not thread-safe:
// one thread uses one reader.
class RawInputReader {
public:
    enum Select : unsigned { keys = 1, buttons = 2 };

    virtual ~RawInputReader() = default;

    // A reader of the presses `select` asks for; none when there is no X display with
    // XInput 2.2 (then presses simply go unseen).
    static std::unique_ptr<RawInputReader> open(unsigned select);

    // Becomes readable when events may be waiting; watch it, then call readPending().
    virtual int fileDescriptor() const = 0;
    // Every event that has arrived, without waiting.
    virtual std::vector<RawInputEvent> readPending() = 0;
    // Where the pointer is now, in root-window pixels; none when the display did not answer.
    virtual std::optional<QPoint> pointer() = 0;
    // The key code of a key symbol in the current keymap; `fallback` when it has none.
    virtual uint32_t keycode(uint32_t keysym, uint32_t fallback) = 0;
};
