/*
 * Grabs key combinations on the X root window and reports their presses by id. A grab passes
 * through wanted, which opens the connection on first use and translates the key, then
 * grabVariants, and enters grabs_ only when the server accepted all its variants. Incoming events
 * go from the socket notifier to readEvents and on to handlePress, which looks the combination up
 * in grabs_ and calls onPressed.
 */
#include "platform/hotkeys/X11HotKeyGrabber.h"

#include "platform/hotkeys/KeyboardLayout.h"

#include <QSocketNotifier>
#include <cstdlib>
#include <xcb/xcb.h>
// xcb/xkb.h names a struct member "explicit", a keyword of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace {
// Ctrl, Shift, Alt (Mod1) and Super (Mod4) are the modifiers of a combination; Num Lock
// sits on Mod2 in every standard keymap.
constexpr quint16 kComboMods =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
// X compares a grab's modifiers exactly, so a grab for Ctrl alone would not fire while Num Lock is
// on. Grabbing and ungrabbing both walk this list and so cover the same variants.
constexpr quint16 kLockVariants[4] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                      XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// The result stays within kComboMods, which lets handlePress compare it with a masked event state.
quint16 xModifiers(quint32 mask) {
    quint16 mods = 0;
    if (mask & Shortcut::command)
        mods |= XCB_MOD_MASK_CONTROL;
    if (mask & Shortcut::option)
        mods |= XCB_MOD_MASK_1;
    if (mask & Shortcut::shift)
        mods |= XCB_MOD_MASK_SHIFT;
    if (mask & Shortcut::control)
        mods |= XCB_MOD_MASK_4;
    return mods;
}
} // namespace

std::unique_ptr<HotKeyGrabber> HotKeyGrabber::createDefault(KeyboardLayout* layout) {
    return std::make_unique<X11HotKeyGrabber>(layout);
}

// The layout is kept as a plain pointer and not deleted here, so it must outlive its use by the
// grabber.
X11HotKeyGrabber::X11HotKeyGrabber(KeyboardLayout* layout)
    : layout_(layout) {}

X11HotKeyGrabber::~X11HotKeyGrabber() {
    // The notifier watches the connection's socket, so it goes before the disconnect closes that
    // descriptor.
    notifier_.reset();
    if (connection_)
        xcb_disconnect(connection_); // the server drops our grabs with the connection
}

// Opens the connection once; later calls just report whether it still works. connection_ is set
// only after the screen is found, so an early failure leaves the object as it was.
bool X11HotKeyGrabber::connect() {
    if (connection_)
        return !xcb_connection_has_error(connection_);
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false; // tried again at the next grab
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The screens form a list that can only be walked in order. If rem reaches 0, the display's
    // default screen was not found.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return false;
    }
    connection_ = connection;
    root_ = screens.data->root;

    // Held keys then repeat as presses without releases, so a held hot key fires once.
    if (auto* xkb = xcb_xkb_use_extension_reply(connection_,
                                                xcb_xkb_use_extension(connection_, 1, 0), nullptr))
        std::free(xkb);
    // The server refuses XKB requests from a client that has not announced itself with
    // UseExtension, hence the order. The repeated constant is first the flag to change, then its
    // new value. A null reply is tolerated, since grabs work without this flag.
    if (auto* flags = xcb_xkb_per_client_flags_reply(
            connection_,
            xcb_xkb_per_client_flags(connection_, XCB_XKB_ID_USE_CORE_KBD,
                                     XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                     XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
            nullptr))
        std::free(flags);

    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                  QSocketNotifier::Read);
    // Written with QObject:: because this class's own connect() hides the inherited one.
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this,
                     &X11HotKeyGrabber::readEvents);
    return true;
}

std::optional<X11HotKeyGrabber::Grab> X11HotKeyGrabber::wanted(const Shortcut& shortcut) {
    if (!connect())
        return std::nullopt;
    const std::optional<quint32> keycode =
        layout_ ? layout_->xKeyCode(shortcut.keyCode) : std::nullopt;
    // Core X keycodes have eight bits; without this check the cast would turn 300 into 44, a
    // different key.
    if (!keycode || *keycode > 255)
        return std::nullopt;
    return Grab{static_cast<quint8>(*keycode), xModifiers(shortcut.modifiers)};
}

// All four requests go out before the first check waits, so they do not cost a round trip each.
// The async modes keep keyboard and pointer events flowing while a grab is active. readEvents is
// queued so that it runs from the event loop, after grab has stored its entry.
bool X11HotKeyGrabber::grabVariants(const Grab& wanted) {
    xcb_void_cookie_t cookies[4];
    for (int i = 0; i < 4; ++i)
        cookies[i] = xcb_grab_key_checked(connection_, 0, root_, wanted.mods | kLockVariants[i],
                                          wanted.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    bool refused = false;
    for (const xcb_void_cookie_t& cookie : cookies) {
        // Null means the request was accepted. The loop continues after a refusal so that each
        // remaining error is collected and freed.
        if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
            refused = true; // BadAccess: another client holds this combination
            std::free(error);
        }
    }
    // Replies may have brought key events into the queue without waking the notifier.
    QMetaObject::invokeMethod(this, &X11HotKeyGrabber::readEvents, Qt::QueuedConnection);
    if (refused)
        ungrabKey(wanted); // releases only the variants we did get
    return !refused;
}

// If the key cannot be resolved or another id has the combination, the id keeps its old grab. Past
// ungrab the old one is gone, so a refusal by the server leaves the id without a hot key.
bool X11HotKeyGrabber::grab(quint32 id, const Shortcut& shortcut) {
    const std::optional<Grab> wanted = this->wanted(shortcut);
    if (!wanted)
        return false;
    for (auto it = grabs_.cbegin(); it != grabs_.cend(); ++it)
        if (it.key() != id && it.value() == *wanted)
            return false; // one X grab cannot serve two ids
    ungrab(id);
    if (!grabVariants(*wanted))
        return false;
    grabs_.insert(id, *wanted);
    return true;
}

// Probes by taking the grab and giving it back. False also covers the case where no probe was
// possible, without a display or a matching key.
bool X11HotKeyGrabber::heldByAnotherClient(const Shortcut& shortcut) {
    const std::optional<Grab> wanted = this->wanted(shortcut);
    if (!wanted)
        return false;
    // Must come before the probe, whose final ungrabKey would otherwise release a hot key in use.
    for (const Grab& held : std::as_const(grabs_))
        if (held == *wanted)
            return false; // ours: a second grab would only replace our own
    // Nothing to release here: grabVariants has already given back any variants it got.
    if (!grabVariants(*wanted))
        return true;
    ungrabKey(*wanted);
    return false;
}

void X11HotKeyGrabber::ungrab(quint32 id) {
    const auto it = grabs_.constFind(id);
    if (it == grabs_.constEnd())
        return;
    // Runs before the erase because it reads the entry. An entry in grabs_ also implies an open
    // connection.
    ungrabKey(*it);
    grabs_.erase(it);
}

// Releasing a variant this client does not hold has no effect, so it also serves after a partial
// grab. No reply is awaited, so the flush is what sends the requests.
void X11HotKeyGrabber::ungrabKey(const Grab& grab) {
    for (quint16 variant : kLockVariants)
        xcb_ungrab_key(connection_, grab.keycode, root_, grab.mods | variant);
    xcb_flush(connection_);
}

void X11HotKeyGrabber::readEvents() {
    if (!connection_)
        return;
    // Empties the whole queue, because events xcb has already read from the socket do not wake the
    // notifier again.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) {
            const auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
            handlePress(press->detail, press->state);
        } else if (type == XCB_KEY_RELEASE) {
            const auto* release = reinterpret_cast<xcb_key_release_event_t*>(event);
            // Back to 0, which no key uses since X keycodes start at 8. The next press of this key
            // then counts as new.
            if (release->detail == heldKeycode_)
                heldKeycode_ = 0;
        }
        std::free(event);
    }
    // A closed socket stays readable and would wake the notifier without end.
    if (xcb_connection_has_error(connection_))
        notifier_->setEnabled(false); // the display is gone; nothing more will come
}

void X11HotKeyGrabber::handlePress(quint8 keycode, quint16 state) {
    if (keycode == heldKeycode_)
        return;
    // Drops locks and mouse buttons from the state: Ctrl (4) with Caps Lock (2) and Num Lock (16)
    // arrives as 22 and becomes 4.
    const Grab pressed{keycode, static_cast<quint16>(state & kComboMods)};
    for (auto it = grabs_.cbegin(); it != grabs_.cend(); ++it) {
        if (it.value() == pressed) {
            // Set before the callback, so the key already counts as held while the handler runs.
            // The loop returns right after the call because a handler that grabs or ungrabs
            // changes grabs_ and may invalidate the iterator.
            heldKeycode_ = keycode;
            if (onPressed)
                onPressed(it.key());
            return;
        }
    }
}
