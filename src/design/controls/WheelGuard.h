#pragma once

class QWidget;

// Keeps the mouse wheel for the scrolling panel a value control sits in: a slider, spin box
// or picker inside a scroll area takes the wheel only while it has the keyboard focus from a
// click (or from Tab); until then the wheel scrolls the panel, so scrolling past a control
// never changes it. The focus a window gives its first control as it opens does not count,
// and the wheel alone never gives such a control the focus. Outside a scroll area the
// control takes the wheel as usual.
namespace WheelGuard {
// Guards `root` and every slider, spin box and picker inside it.
void install(QWidget* root);
} // namespace WheelGuard
