#include "onboarding/StepArea.h"

#include "design/DS.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

namespace {
void setOpacity(QWidget* widget, qreal opacity) {
    if (!widget)
        return;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(std::clamp(opacity, 0.0, 1.0));
}
} // namespace

StepArea::StepArea(QWidget* parent)
    : QWidget(parent)
    , slide_(new QVariantAnimation(this)) {
    slide_->setStartValue(0.0);
    slide_->setEndValue(1.0);
    connect(slide_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { place(value.toReal()); });
    connect(slide_, &QVariantAnimation::finished, this, [this] { finishTransition(); });
}

void StepArea::setCurrent(QWidget* step) {
    slide_->stop();
    finishTransition();
    leaving_ = current_;
    current_ = step;
    step->setParent(this);
    step->setGeometry(rect());
    step->show();
    if (!isVisible() || !leaving_) {
        finishTransition();
        return;
    }
    // The leaving step no longer takes clicks or focus.
    leaving_->setEnabled(false);
    place(0);
    DS::spring().apply(slide_);
    slide_->start();
}

// Progress 0: the new step one width to the right and clear; 1: in place and opaque. The
// spring may overshoot a little past 1; positions follow, opacities stop at the ends.
void StepArea::place(qreal progress) {
    const int w = width();
    if (current_) {
        current_->move(int(std::round(w * (1 - progress))), 0);
        setOpacity(current_, progress);
    }
    if (leaving_) {
        leaving_->move(int(std::round(-w * progress)), 0);
        setOpacity(leaving_, 1 - progress);
    }
}

void StepArea::finishTransition() {
    if (leaving_) {
        leaving_->hide();
        leaving_->deleteLater();
        leaving_ = nullptr;
    }
    if (current_) {
        current_->move(0, 0);
        // Without an effect the step paints directly (and crisply).
        current_->setGraphicsEffect(nullptr);
    }
}

void StepArea::resizeEvent(QResizeEvent*) {
    for (QWidget* step : {current_.data(), leaving_.data()})
        if (step)
            step->resize(size());
}
