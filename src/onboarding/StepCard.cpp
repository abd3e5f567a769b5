/*
 * Paints a rounded white wash and, when asked for, a rim over it; a subclass with its own
 * paintEvent has to call this one first to keep the card.
 */
#include "onboarding/StepCard.h"

#include "design/DS.h"
#include "design/controls/ControlPainting.h"

#include <QPainter>

namespace {
constexpr qreal kRadius = 14;
}

StepCard::StepCard(qreal fill, qreal rim, QWidget* parent)
    : QWidget(parent)
    , fill_(fill)
    , rim_(rim) {}

void StepCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(DS::continuousRoundedRect(rect(), kRadius), ControlPainting::white(fill_));
    if (rim_ > 0)
        ControlPainting::strokeBorder(p, rect(), kRadius, ControlPainting::white(rim_));
}
