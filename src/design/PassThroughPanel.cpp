/*
 * Sets up a window that takes no input and, where nothing blends it with the desktop, cuts it to
 * the shape of what it draws. showDrawn chooses between the two by the answer of translucent(),
 * and a colour left by fillUncoveredWith reaches the X window at the next showDrawn that has
 * something to show.
 */
#include "design/PassThroughPanel.h"

#include "platform/compositor/Compositor.h"
#include "platform/window/QtX11.h"
#include "platform/window/WindowHints.h"

PassThroughPanel::PassThroughPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                          Qt::NoDropShadowWindowHint | WindowHints::bypassWindowManager) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

bool PassThroughPanel::translucent() {
    // Asked once per process: a compositor started or stopped later does not change the answer.
    static const bool blending = Compositor::isRunning();
    return blending;
}

void PassThroughPanel::showDrawn(const QRegion& drawn) {
    if (!translucent()) {
        if (drawn.isEmpty()) {
            hide();
            return;
        }
        if (uncoveredFill_.isValid() && uncoveredFill_ != appliedFill_) {
            // The background is set before the mask, so the colour is in place when the shape
            // grows.
            QtX11::setBackground(QtX11::connection(), xcb_window_t(winId()), uncoveredFill_.rgb());
            appliedFill_ = uncoveredFill_;
        }
        setMask(drawn);
    }
    if (!isVisible()) {
        show();
        raise();
    }
}

void PassThroughPanel::fillUncoveredWith(const QColor& color) {
    uncoveredFill_ = color;
}
