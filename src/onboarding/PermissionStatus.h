#pragma once

#include "onboarding/PermissionChecks.h"
#include "onboarding/PermissionHelp.h"

#include <QObject>
#include <QString>
#include <functional>

class Defaults;
class QTimer;

// The live view of what the application can reach: the screen, input (scroll events and
// typed keys), the microphone and the camera. Reads the state when made, again once a
// second while started, and on refresh(). The checks run on a worker and the last answer
// is kept, so the GUI thread never waits on the X server, the sound server or a device
// node; `changed` tells observers when an answer differs. GUI thread only.
class PermissionStatus : public QObject {
    Q_OBJECT
public:
    struct Environment {
        PermissionChecks checks;
        // Records that screen access was asked for; true the first time for this build.
        std::function<bool()> recordScreenRequest;
        // Shows the help sheet of a topic, for the state last read.
        std::function<void(PermissionHelp::Topic, const PermissionState&)> showHelp;

        // The machine's checks (PermissionChecks::system) with the request remembered in
        // `defaults`; all three outlive the status.
        static Environment system(const CaptureService& capture, const X11Connection* connection,
                                  Defaults& defaults);
    };

    static constexpr int kPollIntervalMs = 1000;

    explicit PermissionStatus(Environment environment, QObject* parent = nullptr);
    ~PermissionStatus() override;

    bool screen() const { return state_.screen; }
    // Why the screen cannot be read; empty while it can.
    const QString& screenProblem() const { return state_.screenProblem; }
    bool accessibility() const { return state_.accessibility(); }
    AuthorizationStatus mic() const { return state_.mic; }
    AuthorizationStatus camera() const { return state_.camera; }
    bool askedScreen() const { return askedScreen_; }
    const PermissionState& state() const { return state_; }
    // Whether the first answer has arrived; before it every field reads "missing".
    bool hasRead() const { return hasRead_; }

    // Both the microphone and the camera are authorized.
    bool mediaAllowed() const;
    // Either of them is not determined (never the case on Linux).
    bool mediaUndetermined() const;

    // Reads now and then once a second; a second start() replaces the timer.
    void start();
    void stop();
    bool isPolling() const { return timer_ != nullptr; }
    // Reads the state again; while a read runs, one more follows it.
    void refresh();
    // The screen row's action: records the request and shows the screen help.
    void requestScreen();
    // The accessibility row's action: shows the input help, then reads again (X11 asks
    // nobody, so the fix the sheet names is picked up by the polling).
    void requestAccessibility();
    // The media row's action: the microphone help until the microphone is authorized (or
    // while it is missing and so is the camera), then the camera help. Reads again instead
    // while either is undetermined.
    void requestMedia();

Q_SIGNALS:
    // An answer differed from the state before, or askedScreen became true.
    void changed();
    // Every answer, changed or not (tests and the diagnostics agree on it).
    void answered();

private:
    void startRead(bool queueIfBusy);
    void apply(const PermissionState& state);
    void showHelp(PermissionHelp::Topic topic);

    Environment environment_;
    PermissionState state_;
    bool hasRead_ = false;
    bool askedScreen_ = false;
    bool reading_ = false;
    bool readAgain_ = false;
    QTimer* timer_ = nullptr;
};
