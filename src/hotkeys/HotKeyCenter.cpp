#include "hotkeys/HotKeyCenter.h"

#include "platform/hotkeys/HotKeyGrabber.h"

HotKeyCenter::HotKeyCenter(std::unique_ptr<HotKeyGrabber> grabber)
    : grabber_(std::move(grabber)) {
    // The grabber reports on the GUI thread; the action runs in a later turn of the event
    // loop, so a press queued before suspend() is dropped by the check in pressed().
    grabber_->onPressed = [this](quint32 id) {
        QMetaObject::invokeMethod(
            this, [this, id] { pressed(id); }, Qt::QueuedConnection);
    };
}

HotKeyCenter::~HotKeyCenter() = default;

bool HotKeyCenter::registerHotKey(const Shortcut& shortcut, std::function<void()> action) {
    const quint32 id = nextID_++;
    if (!grabber_->grab(id, shortcut))
        return false;
    refs_.insert(id);
    handlers_.insert(id, std::move(action));
    registered_.insert(id, shortcut);
    return true;
}

bool HotKeyCenter::heldElsewhere(const Shortcut& shortcut) {
    return grabber_->heldByAnotherClient(shortcut);
}

void HotKeyCenter::unregisterAll() {
    for (quint32 id : std::as_const(refs_))
        grabber_->ungrab(id);
    refs_.clear();
    handlers_.clear();
    registered_.clear();
}

void HotKeyCenter::suspend() {
    if (isSuspended_)
        return;
    isSuspended_ = true;
    for (quint32 id : std::as_const(refs_))
        grabber_->ungrab(id);
}

void HotKeyCenter::resume() {
    if (!isSuspended_)
        return;
    isSuspended_ = false;
    for (auto it = registered_.cbegin(); it != registered_.cend(); ++it) {
        if (grabber_->grab(it.key(), it.value())) {
            refs_.insert(it.key());
        } else {
            // Keeping the id as held would make a later unregister release a grab we no
            // longer own; the registration itself stays for the next resume.
            refs_.remove(it.key());
            Q_EMIT registrationFailed(it.value());
        }
    }
}

void HotKeyCenter::pressed(quint32 id) {
    if (isSuspended_)
        return;
    // A copy: the action may re-register everything and so destroy the stored closure.
    const std::function<void()> action = handlers_.value(id);
    if (action)
        action();
}
