#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

// One key press anywhere on the desktop as the user typed it: the key, the modifiers held at
// that moment and what it typed with them. Presses of modifier keys alone are not reported;
// they only change the modifiers of the presses that follow.
struct TypedKey {
    // The key's position code (Shortcut::keyCode: 36 Return, 0 the A key); none for keys
    // outside that table (keypad, media keys).
    std::optional<quint32> keyCode;
    // Shortcut's mask of the modifiers held: command (Ctrl), shift, option (Alt),
    // control (Super).
    quint32 modifiers = 0;
    // The printable text the press typed with those modifiers; "" when it typed nothing
    // printable (Return, arrows, function keys).
    QString text;
    // The key symbol's own name ("KP_Enter", "XF86AudioMute"), for keys without a code.
    QString symbolName;
};

// Key presses of every application, read without any grab from a private connection to the
// display, with the modifier state followed press by press and release by release (so a
// quick Ctrl+C reads as Ctrl+C even when both keys are up before it is read). Keys are only
// read while a reader exists. Not thread-safe: one thread uses one reader.
class TypedKeyReader {
public:
    virtual ~TypedKeyReader() = default;

    // A reader on the running X display; none without a display, XInput 2.2 or XKB.
    static std::unique_ptr<TypedKeyReader> open();

    // Becomes readable when presses may be waiting; watch it, then call readPending().
    virtual int fileDescriptor() const = 0;
    // Every press that has arrived, in order, without waiting.
    virtual std::vector<TypedKey> readPending() = 0;
};
