#pragma once

#include "core/AppAction.h"
#include "core/RequestToken.h"

#include <QObject>
#include <QVariant>
#include <functional>

class Services;

// The one place where a user action becomes work: hot keys, menu items and vistrel:// URLs
// all end in perform(). It applies only the guards of the dispatch table (a tool already
// running, missing screen access) and calls the owning subsystem's entry point, which
// returns at once.
class ActionDispatcher : public QObject {
    Q_OBJECT
public:
    struct Environment {
        // Whether the screen can be read (on X11: a grab of the root window works).
        std::function<bool()> screenAccess;
        // Explains missing access to the user.
        std::function<void()> showPermissionPrompt;
    };

    ActionDispatcher(Services& services, Environment environment, QObject* parent = nullptr);

    // `token`: the command-line request of the vistrel:// URL that asked for the action;
    // the screenshot actions answer it. Hot keys and menus pass none.
    void perform(AppAction action, RequestToken token = {});

    // A menu item's data: runs perform() with the action it names 0.15 s later, after the
    // menu has closed; data that names no action does nothing. False when nothing was
    // scheduled.
    bool menuAction(const QVariant& representedObject);

    static constexpr int menuActionDelayMs = 150;

private:
    // The access check of the tools that read the screen; false when the prompt was shown.
    bool requireAccess();

    Services& services_;
    Environment environment_;
};
