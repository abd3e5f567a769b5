/*
 * Asks for the input grab, retrying while it is busy; done_ doubles as the sign that an answer is
 * still owed.
 */
#include "tools/HeldInput.h"

#include "platform/overlay/InputGrab.h"

#include <QTimer>
#include <QWidget>

HeldInput::HeldInput(Factory factory, QObject* parent)
    : QObject(parent)
    , factory_(factory ? std::move(factory) : [] { return InputGrab::create(); }) {}

HeldInput::~HeldInput() {
    release();
}

void HeldInput::take(QWidget* window, Done done) {
    window_ = window;
    done_ = std::move(done);
    tries_ = 0;
    attempt();
}

void HeldInput::attempt() {
    if (!done_)
        return;
    if (!window_) {
        std::exchange(done_, nullptr)(false);
        return;
    }
    if (!grab_)
        grab_ = factory_();
    const InputGrab::Result result = grab_->grab(window_->winId());
    // The 40th busy answer is reported as failure, after 39 waits of 25 ms, or 975 ms.
    if (result == InputGrab::Result::busy && ++tries_ < attempts) {
        QTimer::singleShot(retryMs, this, [this] { attempt(); });
        return;
    }
    // done_ is emptied before the call, so the callback may itself call take() or release().
    std::exchange(done_, nullptr)(result == InputGrab::Result::grabbed);
}

void HeldInput::release() {
    // A retry still pending finds no callback and does nothing.
    done_ = nullptr;
    if (grab_)
        grab_->release();
}
