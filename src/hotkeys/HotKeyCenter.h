#pragma once

#include "platform/hotkeys/Shortcut.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>

class HotKeyGrabber;

// System-wide hot keys: maps a hot-key id to the closure a press runs and hands every
// press to the GUI thread. It knows nothing of actions. The shortcut recorder suspends
// all hot keys while it records, so a pressed shortcut reaches it and fires nothing.
class HotKeyCenter : public QObject {
    Q_OBJECT
public:
    explicit HotKeyCenter(std::unique_ptr<HotKeyGrabber> grabber);
    ~HotKeyCenter() override;

    // Registers the shortcut under the next id (the id is used up even when the grab is
    // refused). False, with nothing recorded, when the key cannot be grabbed.
    bool registerHotKey(const Shortcut& shortcut, std::function<void()> action);
    // Releases every grab and forgets every registration; ids keep counting.
    void unregisterAll();
    // Releases the grabs but remembers the registrations for resume().
    void suspend();
    // Grabs every remembered registration again under its own id. A grab that is now
    // refused is dropped from the held grabs and reported through registrationFailed.
    void resume();

    // Whether another client holds the shortcut now, so that registering it would fail;
    // a shortcut registered here counts as free.
    bool heldElsewhere(const Shortcut& shortcut);

    bool isSuspended() const { return isSuspended_; }
    quint32 nextID() const { return nextID_; }
    // The ids whose grabs are held, and the ids with a remembered registration.
    QSet<quint32> heldIDs() const { return refs_; }
    QList<quint32> registeredIDs() const { return registered_.keys(); }

Q_SIGNALS:
    // resume() could not take this shortcut back: another client holds it now.
    void registrationFailed(const Shortcut& shortcut);

private:
    void pressed(quint32 id);

    std::unique_ptr<HotKeyGrabber> grabber_;
    QSet<quint32> refs_;
    QHash<quint32, std::function<void()>> handlers_;
    QHash<quint32, Shortcut> registered_;
    quint32 nextID_ = 1;
    bool isSuspended_ = false;
};
