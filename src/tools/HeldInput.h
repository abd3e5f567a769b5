#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class InputGrab;
class QTimer;
class QWidget;

// Holds the keyboard and the pointer for a full-screen tool overlay (ruler, colour
// sampler), so that no other program sees the clicks and keys meant for it. A hot key holds
// the keyboard until it is released, so a busy grab is asked again for a second before it
// counts as failed. Reports once; releases when it is released or destroyed.
class HeldInput : public QObject {
public:
    using Factory = std::function<std::unique_ptr<InputGrab>()>;
    // `held`: true when keyboard and pointer are ours.
    using Done = std::function<void(bool held)>;

    explicit HeldInput(Factory factory, QObject* parent = nullptr);
    ~HeldInput() override;

    // Grabs for `window` (shown, with a native window).
    void take(QWidget* window, Done done);
    void release();

    static constexpr int retryMs = 25;
    static constexpr int attempts = 40;

private:
    void attempt();

    Factory factory_;
    std::unique_ptr<InputGrab> grab_;
    QPointer<QWidget> window_;
    Done done_;
    int tries_ = 0;
};
