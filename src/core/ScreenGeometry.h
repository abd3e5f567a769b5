#pragma once

#include "core/DisplayID.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <optional>

class QScreen;
class QString;

// Which screen the pointer is on, and the display id of a screen.
//
// Qt's screen and window coordinates share one top-left origin, so rectangles from the
// window list need no flip. A display id is a 32-bit hash (FNV-1a) of the screen's output
// name ("HDMI-1"): it stays the same across launches and screen changes as long as the
// output keeps its name, which is what a stored last-area display id needs.
namespace ScreenGeometry {

// The index of the first frame that contains `point`: a point on a frame's left or top
// edge is inside, one on its right or bottom edge is not. None when no frame holds it.
std::optional<qsizetype> indexContaining(const QList<QRectF>& frames, QPointF point);

// The screen under the pointer, or none (callers fall back to the primary screen).
QScreen* screenWithMouse();

// The display id of an output name. The capture back end reports its displays under the
// same ids, so this is the one meaning of a display id in the whole application.
DisplayID displayID(const QString& outputName);
// The display id of a screen; the primary screen's id for none.
DisplayID displayID(const QScreen* screen);
// The screen with that display id, or none.
QScreen* screen(DisplayID displayID);

} // namespace ScreenGeometry
