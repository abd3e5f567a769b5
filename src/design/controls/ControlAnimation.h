#pragma once

#include "design/DS.h"

#include <QObject>
#include <QVariantAnimation>
#include <functional>

// A 0…1 progress that eases towards its target with a design motion (DS::quick or
// DS::spring) and repaints its widget on every step. Controls use it for pressed, on/off
// and selection changes.
class ControlAnimation : public QObject {
public:
    ControlAnimation(QWidget* widget, const DS::Motion& motion, qreal initial = 0);

    qreal value() const { return value_; }
    // Eases to `target`; `animated` false jumps there at once.
    void setTarget(qreal target, bool animated = true);

private:
    QWidget* widget_;
    const DS::Motion& motion_;
    QVariantAnimation animation_;
    qreal value_;
};
