#pragma once

#include "platform/hotkeys/HotKeyGrabber.h"

#include <QHash>
#include <QList>
#include <QSet>

// A grabber without a display: grants every grab except the refused combinations (held
// by "another client"), and records what was asked of it.
class FakeHotKeyGrabber : public HotKeyGrabber {
public:
    bool grab(quint32 id, const Shortcut& shortcut) override {
        grabCalls << id;
        if (refused.contains(shortcut))
            return false;
        held.insert(id, shortcut);
        return true;
    }
    void ungrab(quint32 id) override {
        ungrabCalls << id;
        held.remove(id);
    }
    bool heldByAnotherClient(const Shortcut& shortcut) override {
        return refused.contains(shortcut);
    }
    void press(quint32 id) {
        if (held.contains(id) && onPressed)
            onPressed(id);
    }
    std::optional<quint32> idOf(const Shortcut& shortcut) const {
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            if (it.value() == shortcut)
                return it.key();
        return std::nullopt;
    }

    QSet<Shortcut> refused;
    QHash<quint32, Shortcut> held;
    QList<quint32> grabCalls;
    QList<quint32> ungrabCalls;
};
