#pragma once

#include <QString>
#include <functional>
#include <optional>

class CaptureService;
class X11Connection;

// The state of a capture device for this user. Linux asks nobody, so nothing is ever
// `notDetermined`; the case stays for readers that expect all four.
enum class AuthorizationStatus { notDetermined, restricted, denied, authorized };

// The raw value: the case name.
QString toString(AuthorizationStatus status);

// What the application can reach now, as the checks found it.
struct PermissionState {
    bool screen = false;
    // Why the screen cannot be read; empty while it can.
    QString screenProblem;
    bool syntheticInput = false; // XTEST: auto-scroll
    bool keystrokes = false;     // XInput 2 raw key presses: keystroke captions, Esc
    AuthorizationStatus mic = AuthorizationStatus::restricted;
    AuthorizationStatus camera = AuthorizationStatus::restricted;

    // Both kinds of input access the application uses.
    bool accessibility() const { return syntheticInput && keystrokes; }
    bool operator==(const PermissionState&) const = default;
};

// The checks behind the permission status and the diagnostics report: one code for both.
// Linux has no per-application permissions, so each check only looks at what the session
// offers. Every check may block (the X server, the sound server, device nodes): run them
// off the GUI thread. Tests hand in their own.
struct PermissionChecks {
    // Why the screen cannot be read, or none when a grab of the root window works.
    std::function<std::optional<QString>()> screenProblem;
    std::function<bool()> syntheticInput;
    std::function<bool()> keystrokes;
    std::function<AuthorizationStatus()> microphone;
    std::function<AuthorizationStatus()> camera;

    // Runs every check, in the order of the fields. Blocks.
    PermissionState read() const;

    // The checks of this machine: the display connection and a root grab through `capture`,
    // XTEST on the application's `connection` (none: not offered), XInput 2, PulseAudio
    // sources and V4L2 nodes. Both outlive the checks.
    static PermissionChecks system(const CaptureService& capture, const X11Connection* connection);

    // A microphone: none listed (restricted), listed but the default source does not open
    // (denied), or usable (authorized). Pure.
    static AuthorizationStatus microphoneStatus(bool listed, bool opens);
};
