/*
 * Turns a left press followed by enough movement into a drag to other applications. The press only
 * records where it began; the image data is requested when the drag really starts, so a plain
 * click costs nothing.
 */
#include "annotate/window/AnnotateToolbarDragHandle.h"

#include "design/DS.h"
#include "design/Symbols.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

AnnotateToolbarDragHandle::AnnotateToolbarDragHandle(const AnnotateActions& actions,
                                                     QWidget* parent)
    : QWidget(parent)
    , actions_(actions) {
    setFixedSize(32, 30);
    setToolTip(QStringLiteral("Drag me into any app"));
    setAccessibleName(QStringLiteral("Drag image"));
    setCursor(Qt::OpenHandCursor);
}

void AnnotateToolbarDragHandle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(p, QStringLiteral("hand.draw"), QRectF(rect()), 14, DS::Graphite::g200);
}

void AnnotateToolbarDragHandle::mousePressEvent(QMouseEvent* event) {
    // A press of another button clears the flag, so only the left one can begin a drag.
    pressed_ = event->button() == Qt::LeftButton;
    pressedAt_ = event->position().toPoint();
}

void AnnotateToolbarDragHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || (event->position().toPoint() - pressedAt_).manhattanLength() <
                         QApplication::startDragDistance())
        return;
    // Cleared before exec(), which returns only when the drag is over, so one press starts at most
    // one drag.
    pressed_ = false;
    auto* drag = new QDrag(this);
    // QDrag takes ownership of the data, hence the release().
    drag->setMimeData(actions_.drag().release());
    drag->setPixmap(
        Symbols::pixmap(QStringLiteral("hand.draw"), 24, Qt::white, devicePixelRatioF()));
    drag->exec(Qt::CopyAction);
}
