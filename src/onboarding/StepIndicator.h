#pragma once

#include <QWidget>

class ControlAnimation;

// One capsule per step: the current one 22 × 6 points in white, the others 6 × 6 in white at
// 30 %; a step change moves the wide capsule along with the design spring. Its accessible
// name reads "Step 2 of 3".
class StepIndicator : public QWidget {
public:
    StepIndicator(int steps, QWidget* parent = nullptr);

    int step() const { return step_; }
    void setStep(int step);
    // The width the capsule of `index` has now.
    qreal capsuleWidth(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int steps_;
    int step_ = 0;
    ControlAnimation* position_;
};
