#include "onboarding/PermissionStatus.h"

#include "capture/selection/PermissionPrompt.h"
#include "core/Async.h"
#include "onboarding/PermissionHelpSheet.h"

#include <QTimer>

PermissionStatus::Environment PermissionStatus::Environment::system(const CaptureService& capture,
                                                                    const X11Connection* connection,
                                                                    Defaults& defaults) {
    Environment environment;
    environment.checks = PermissionChecks::system(capture, connection);
    environment.recordScreenRequest = [&defaults] { return PermissionPrompt::request(defaults); };
    environment.showHelp = [](PermissionHelp::Topic topic, const PermissionState& state) {
        PermissionHelpSheet::present(PermissionHelp::sheet(topic, state));
    };
    return environment;
}

PermissionStatus::PermissionStatus(Environment environment, QObject* parent)
    : QObject(parent)
    , environment_(std::move(environment)) {
    refresh();
}

PermissionStatus::~PermissionStatus() = default;

bool PermissionStatus::mediaAllowed() const {
    return state_.mic == AuthorizationStatus::authorized &&
           state_.camera == AuthorizationStatus::authorized;
}

bool PermissionStatus::mediaUndetermined() const {
    return state_.mic == AuthorizationStatus::notDetermined ||
           state_.camera == AuthorizationStatus::notDetermined;
}

void PermissionStatus::start() {
    refresh();
    // Never two timers: the old one goes with its connection.
    delete timer_;
    timer_ = new QTimer(this);
    timer_->setInterval(kPollIntervalMs);
    // A tick while a read still runs is skipped: slow checks never pile up.
    connect(timer_, &QTimer::timeout, this, [this] { startRead(false); });
    timer_->start();
}

void PermissionStatus::stop() {
    delete timer_;
    timer_ = nullptr;
}

void PermissionStatus::refresh() {
    startRead(true);
}

void PermissionStatus::startRead(bool queueIfBusy) {
    if (reading_) {
        readAgain_ = readAgain_ || queueIfBusy;
        return;
    }
    reading_ = true;
    // The checks are copied to the worker: a model destroyed meanwhile drops the answer.
    Async::run([checks = environment_.checks] {
        return checks.read();
    }).then(this, [this](const PermissionState& state) {
        reading_ = false;
        apply(state);
        if (readAgain_) {
            readAgain_ = false;
            startRead(false);
        }
    });
}

void PermissionStatus::apply(const PermissionState& state) {
    const bool differs = !hasRead_ || state != state_;
    state_ = state;
    hasRead_ = true;
    if (differs)
        Q_EMIT changed();
    Q_EMIT answered();
}

void PermissionStatus::requestScreen() {
    if (environment_.recordScreenRequest)
        environment_.recordScreenRequest();
    // X11 shows no request of its own, so every press explains what the session needs.
    showHelp(PermissionHelp::Topic::screen);
    if (!askedScreen_) {
        askedScreen_ = true;
        Q_EMIT changed();
    }
}

void PermissionStatus::requestAccessibility() {
    showHelp(PermissionHelp::Topic::accessibility);
    refresh();
}

void PermissionStatus::requestMedia() {
    if (mediaUndetermined()) {
        // Nothing to ask on Linux: a state not read yet is read again.
        refresh();
        return;
    }
    // The microphone first, unless it is allowed, or missing while the camera waits.
    using A = AuthorizationStatus;
    const bool cameraWaits = state_.camera != A::restricted && state_.camera != A::authorized;
    const bool cameraFirst =
        state_.mic == A::authorized || (state_.mic == A::restricted && cameraWaits);
    showHelp(cameraFirst ? PermissionHelp::Topic::camera : PermissionHelp::Topic::microphone);
}

void PermissionStatus::showHelp(PermissionHelp::Topic topic) {
    if (environment_.showHelp)
        environment_.showHelp(topic, state_);
}
