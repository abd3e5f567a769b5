/*
 * Draws one check box indicator from the style option's state flags and rectangle, keeping nothing
 * between calls. The state first picks the look: an accent fill with a white mark for on or partly
 * on, otherwise a faint fill with a rim. The focus ring goes on last, over either look, and the
 * painter is handed back with its earlier settings.
 */
#include "design/CheckBoxIndicator.h"

#include "design/DS.h"
#include "design/controls/ControlPainting.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

namespace CheckBoxIndicator {

void paint(const QStyleOption& option, QPainter& p) {
    const QStyle::State state = option.state;
    const bool on = state & QStyle::State_On;
    const bool partly = state & QStyle::State_NoChange;
    const bool enabled = state & QStyle::State_Enabled;
    const bool pressed = state & QStyle::State_Sunken;
    const bool hovered = state & QStyle::State_MouseOver;

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!enabled)
        p.setOpacity(0.45);
    // A square centred in the option's rectangle, on whole pixels plus a half for the rim.
    const int side = std::min(option.rect.width(), option.rect.height());
    // One less than the side, so that the 1-wide rim, centred on the outline, covers whole pixels:
    // a 16 × 16 rectangle at the origin gives a box from 0.5 to 15.5.
    QRectF box(0, 0, side - 1, side - 1);
    box.moveCenter(QRectF(option.rect).center());
    const qreal radius = side * 0.25;
    const QPainterPath shape = DS::continuousRoundedRect(box, radius);
    if (on || partly) {
        p.fillPath(shape, pressed ? DS::accent.darker(125) : DS::accent);
        QPen mark(Qt::white, std::max<qreal>(1.5, side * 0.13), Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin);
        p.setPen(mark);
        p.setBrush(Qt::NoBrush);
        const auto at = [&box](qreal x, qreal y) {
            return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
        };
        // The bar wins over the tick when both flags are set.
        if (partly) {
            p.drawLine(at(0.28, 0.5), at(0.72, 0.5));
        } else {
            QPainterPath tick;
            tick.moveTo(at(0.26, 0.52));
            tick.lineTo(at(0.43, 0.69));
            tick.lineTo(at(0.75, 0.32));
            p.drawPath(tick);
        }
    } else {
        p.fillPath(shape, ControlPainting::white(pressed ? 0.16 : 0.07));
        p.setPen(QPen(ControlPainting::white(hovered && enabled ? 0.55 : 0.4), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
    // The radius grows by as much as the box does, which keeps the ring parallel to the rim.
    if (state & QStyle::State_HasFocus && enabled) {
        p.setPen(QPen(DS::accentRing, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(DS::continuousRoundedRect(box.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5));
    }
    p.restore();
}

} // namespace CheckBoxIndicator
