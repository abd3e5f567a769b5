#pragma once

#include "platform/hotkeys/HotKeyGrabber.h"

#include <QHash>
#include <QObject>
#include <memory>
#include <optional>

class KeyboardLayout;
class QSocketNotifier;
struct xcb_connection_t;

// Global hot keys on X11: each combination is grabbed on the root window four times, with
// and without Caps Lock and Num Lock, so the locks do not stop it. Grabs are checked
// synchronously; a BadAccess means another client holds the key. Key events are read on
// the GUI thread when the connection's socket becomes readable. The layout says which X key
// a stored key code is; without one nothing can be grabbed.
class X11HotKeyGrabber : public QObject, public HotKeyGrabber {
    Q_OBJECT
public:
    explicit X11HotKeyGrabber(KeyboardLayout* layout);
    ~X11HotKeyGrabber() override;

    bool grab(quint32 id, const Shortcut& shortcut) override;
    void ungrab(quint32 id) override;
    bool heldByAnotherClient(const Shortcut& shortcut) override;

private:
    struct Grab {
        quint8 keycode;
        quint16 mods;
        friend bool operator==(const Grab&, const Grab&) = default;
    };

    bool connect();
    // The X key and modifiers of the shortcut; none without a display or when the key is
    // not on the keyboard.
    std::optional<Grab> wanted(const Shortcut& shortcut);
    // Grabs the combination with every lock variant; false, holding none of them, when
    // another client holds it.
    bool grabVariants(const Grab& wanted);
    void ungrabKey(const Grab& grab);
    void readEvents();
    void handlePress(quint8 keycode, quint16 state);

    KeyboardLayout* layout_;
    xcb_connection_t* connection_ = nullptr;
    quint32 root_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    QHash<quint32, Grab> grabs_;
    quint8 heldKeycode_ = 0; // the grabbed key that is down, to skip auto-repeat
};
