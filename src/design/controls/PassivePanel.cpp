/*
 * Turns a given widget into a passive overlay through window flags and attributes.
 */
#include "design/controls/PassivePanel.h"

#include "platform/window/WindowHints.h"

#include <QWidget>

namespace PassivePanel {

void configure(QWidget* panel, bool translucent) {
    // Changing the flags of a visible widget hides it, so a panel is best configured before it is
    // shown.
    panel->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          WindowHints::bypassWindowManager | Qt::WindowDoesNotAcceptFocus |
                          Qt::WindowTransparentForInput);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (translucent) {
        panel->setAttribute(Qt::WA_TranslucentBackground);
        panel->setAttribute(Qt::WA_NoSystemBackground);
    }
}

} // namespace PassivePanel
