#pragma once

#include "onboarding/PermissionStatus.h"

#include <QFuture>
#include <QString>
#include <functional>

class Autostart;
class CaptureService;
class Defaults;
class Navigator;
class ShortcutStore;
class X11Connection;

// What the welcome guide uses of the rest of the application, handed in by the shell (or a
// test with its own fakes).
struct OnboardingEnvironment {
    // The checks and help sheets of the window's own permission status.
    PermissionStatus::Environment permissions;
    ShortcutStore* shortcuts = nullptr;
    // The settings window (on its Shortcuts page) opens through it; none opens nothing.
    Navigator* navigator = nullptr;
    // The on-device model: whether it can be used as last checked, and its state in words.
    std::function<bool()> intelligenceAvailable;
    std::function<QString()> intelligenceStatus;
    // Asks the model afresh (the titles row checks when its step opens).
    std::function<QFuture<bool>()> checkIntelligence;
    // Launch at login; none disables its switch.
    Autostart* autostart = nullptr;
    // Restarts the application.
    std::function<void()> relaunch;
    // The user defaults the guide's switches write; always set.
    Defaults* defaults = nullptr;

    // The machine's own checks (the screen through `capture`, synthetic input on
    // `connection`) with the given shortcuts and defaults; no settings window, no
    // autostart and no model (the shell hands its own).
    static OnboardingEnvironment system(ShortcutStore& shortcuts, Defaults& defaults,
                                        const CaptureService& capture,
                                        const X11Connection* connection);
};
