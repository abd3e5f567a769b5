#pragma once

class QWidget;

// Floating panels that only inform (message panel, countdown): override-redirect above
// everything, never focused, and transparent for input so that clicks reach what lies
// beneath. `translucent` lets a compositor blend the glass with the desktop.
namespace PassivePanel {
void configure(QWidget* panel, bool translucent);
}
