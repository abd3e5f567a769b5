#pragma once

#include <QWidget>

class Defaults;

class QLabel;
class QSlider;
class QSpinBox;

// The Capture page: the selection overlay's switches, whether captures include the pointer
// and window shadows, the background behind window captures with its padding, and the
// self-timer delay. Every control is bound to its user default.
class CaptureSettings : public QWidget {
    Q_OBJECT
public:
    explicit CaptureSettings(Defaults& defaults, QWidget* parent = nullptr);

    // "Padding 48 pt": the stored padding without its fraction.
    static QString paddingLabel(double padding);
    // "Delay: 5 seconds", also for 1.
    static QString delayLabel(qint64 seconds);

    QWidget* paddingRow() const { return paddingRow_; }
    QLabel* paddingText() const { return paddingText_; }
    QSlider* paddingSlider() const { return padding_; }
    QLabel* delayText() const { return delayText_; }
    QSpinBox* delayStepper() const { return delay_; }

private:
    Defaults& defaults_;
    void followBackground();

    QWidget* paddingRow_;
    QLabel* paddingText_;
    QSlider* padding_;
    QLabel* delayText_;
    QSpinBox* delay_;
};
