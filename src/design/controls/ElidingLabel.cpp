/*
 * Replaces QLabel's painting with text cut to the current content width. Painting and the tool tip
 * both go through shownText, so they agree on whether something is cut.
 */
#include "design/controls/ElidingLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

ElidingLabel::ElidingLabel(QWidget* parent)
    : QLabel(parent) {}

QString ElidingLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ElidingLabel::minimumSizeHint() const {
    // A minimum width of 0 lets a layout squeeze the label below its text; the height remains
    // QLabel's.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void ElidingLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(foregroundRole()));
    p.drawText(contentsRect(), int(alignment()), shownText());
}

bool ElidingLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // The whole text, only while it is cut.
        const QString shown = shownText();
        if (shown != text())
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}
