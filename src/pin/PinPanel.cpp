#include "pin/PinPanel.h"

#include <QCloseEvent>
#include <QWindow>
#include <cmath>

PinPanel::PinPanel()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("PinPanel");
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void PinPanel::setClickThrough(bool through) {
    // On the native window: changing a widget's flags would re-create and hide it.
    if (QWindow* window = windowHandle())
        window->setFlag(Qt::WindowTransparentForInput, through);
}

bool PinPanel::isClickThrough() const {
    const QWindow* window = windowHandle();
    return window && window->flags().testFlag(Qt::WindowTransparentForInput);
}

void PinPanel::closeEvent(QCloseEvent* event) {
    event->accept();
    if (onClose)
        onClose();
}

void PinPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (aspect.isEmpty())
        return;
    // A resize by the edge follows the width and keeps the proportions.
    const int height = int(std::round(width() * aspect.height() / aspect.width()));
    if (std::abs(height - this->height()) > 1)
        resize(width(), height);
}
