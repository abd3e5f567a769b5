#pragma once

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// Holds the current step of the welcome guide. A new step fades in while moving in from
// the trailing edge as the old one fades out while moving out towards the leading edge,
// with the design spring; the old one is deleted once it is out.
class StepArea : public QWidget {
public:
    explicit StepArea(QWidget* parent = nullptr);

    QWidget* current() const { return current_; }
    // Shows `step` (made for this area); animated only while the area is visible.
    void setCurrent(QWidget* step);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(qreal progress);
    void finishTransition();

    QPointer<QWidget> current_;
    QPointer<QWidget> leaving_;
    QVariantAnimation* slide_;
};
