/*
 * Holds a value that a QVariantAnimation moves, repainting the widget whenever it changes.
 */
#include "design/controls/ControlAnimation.h"

#include <QWidget>

ControlAnimation::ControlAnimation(QWidget* widget, const DS::Motion& motion, qreal initial)
    : QObject(widget)
    , widget_(widget)
    , motion_(motion)
    , value_(initial) {
    QObject::connect(&animation_, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& v) {
                         value_ = v.toReal();
                         widget_->update();
                     });
}

void ControlAnimation::setTarget(qreal target, bool animated) {
    animation_.stop();
    // Adding 1 to both sides keeps the fuzzy comparison usable around 0. A hidden widget takes the
    // target at once.
    if (!animated || qFuzzyCompare(value_ + 1, target + 1) || !widget_->isVisible()) {
        value_ = target;
        widget_->update();
        return;
    }
    motion_.apply(&animation_);
    // Starts from the present value, so a reversal halfway does not jump.
    animation_.setStartValue(value_);
    animation_.setEndValue(target);
    animation_.start();
}
