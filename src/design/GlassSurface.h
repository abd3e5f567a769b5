#pragma once

#include <QMargins>
#include <QRectF>

class QPainter;

// The dark glass of floating bars and panels (message panel, capture bar, setup bar,
// countdown), painted with QPainter. X11 has no backdrop blur, so the surface is the
// graphite tint alone over whatever lies behind a translucent window, or the same tint fully
// opaque where no compositor can blend. Over it lie a faint white rim and a brighter rim
// along the top edge; with `shadow`, a soft black shadow falls below.
namespace GlassSurface {

// True when windows can be translucent here (a compositor runs); decided once.
bool translucencyAvailable();

// Room the shadow needs around the surface: 22 on the sides, 8 above, 36 below; none
// without a shadow.
QMargins shadowMargins(bool shadow);

// Paints the surface filling `surface` with corner radius `radius` (continuous corners).
// The shadow is painted outside `surface`, within shadowMargins(). `translucent` false
// paints the tint opaque and no shadow.
void paint(QPainter& painter, const QRectF& surface, qreal radius, bool shadow, bool translucent);

} // namespace GlassSurface
