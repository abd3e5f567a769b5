/*
 * Builds a wheel event for the child under the point, or the widget itself, and delivers it
 * synchronously as a spontaneous event.
 */
#include "support/WheelTurn.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace WheelTurn {

void turn(QWidget* widget, QPoint at, int notches) {
    QWidget* target = widget->childAt(at);
    if (!target)
        target = widget;
    const QPoint global = widget->mapToGlobal(at);
    // One notch is 120 units and down is negative, so two notches give -240.
    QWheelEvent event(target->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(),
                      QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
}

} // namespace WheelTurn
