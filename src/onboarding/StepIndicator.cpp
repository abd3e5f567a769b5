/*
 * Draws a row of capsules whose widths and brightness follow one animated position. setStep only
 * sets that position's target; capsuleWidth turns its present value into widths, and paintEvent
 * lays these out from left to right.
 */
#include "onboarding/StepIndicator.h"

#include "design/DS.h"
#include "design/controls/ControlAnimation.h"
#include "design/controls/ControlPainting.h"

#include <QPainter>
#include <cmath>

namespace {
constexpr qreal kDot = 6;
constexpr qreal kWide = 22;
constexpr qreal kSpacing = 6;
} // namespace

StepIndicator::StepIndicator(int steps, QWidget* parent)
    : QWidget(parent)
    , steps_(steps)
    , position_(new ControlAnimation(this, DS::spring(), 0)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStep(0);
}

void StepIndicator::setStep(int step) {
    step_ = step;
    setAccessibleName(QStringLiteral("Step %1 of %2").arg(step + 1).arg(steps_));
    position_->setTarget(step);
}

// The wide capsule follows the animated position: a capsule is wide by as much as the
// position is near it.
qreal StepIndicator::capsuleWidth(int index) const {
    // Halfway values share the extra width: at position 0.25 capsule 0 is 6 + 16 × 0.75 = 18 wide
    // and capsule 1 is 10, together 28, the same as 22 + 6 at rest.
    const qreal nearness = std::max(0.0, 1 - std::abs(position_->value() - index));
    return kDot + (kWide - kDot) * nearness;
}

QSize StepIndicator::sizeHint() const {
    // Three steps need 22 + 2 × 12 = 46 points.
    return QSize(int(std::ceil(kWide + (steps_ - 1) * (kDot + kSpacing))), int(kDot));
}

void StepIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    qreal x = 0;
    for (int i = 0; i < steps_; ++i) {
        const qreal w = capsuleWidth(i);
        // Recovers the nearness from the width, for an opacity from 0.3 up to 1.
        const qreal nearness = (w - kDot) / (kWide - kDot);
        const QRectF capsule(x, (height() - kDot) / 2, w, kDot);
        p.fillPath(DS::continuousRoundedRect(capsule, kDot / 2),
                   ControlPainting::white(0.3 + 0.7 * nearness));
        x += w + kSpacing;
    }
}
