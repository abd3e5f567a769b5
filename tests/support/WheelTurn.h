#pragma once

#include <QPoint>

class QWidget;

// Turns the mouse wheel over a widget as the window system does: the event goes to the
// deepest widget under the point and, while it is ignored, on to that widget's parents
// (Qt hands on only the wheel events that come from the window system).
namespace WheelTurn {
// `notches` clicks down (negative: up) at `at`, in `widget`'s coordinates.
void turn(QWidget* widget, QPoint at, int notches = 1);
} // namespace WheelTurn
