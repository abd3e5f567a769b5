/*
 * Paints a glass panel in one of two ways, settled at construction. With translucency the surface
 * is inset, leaving a margin for the shadow; without it the surface fills the widget, and a
 * top-level window is cut to the rounded outline.
 */
#include "design/GlassPanel.h"

#include "design/DS.h"
#include "design/GlassSurface.h"

#include <QPainter>

GlassPanel::GlassPanel(qreal radius, bool shadow, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , radius_(radius)
    , shadow_(shadow)
    , translucent_(GlassSurface::translucencyAvailable()) {
    if (translucent_) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
        setContentsMargins(GlassSurface::shadowMargins(shadow_));
    }
}

QRect GlassPanel::surfaceRect() const {
    // These match the contents margins set in the constructor, so child layouts stay on the
    // surface.
    return translucent_ ? rect().marginsRemoved(GlassSurface::shadowMargins(shadow_)) : rect();
}

void GlassPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    GlassSurface::paint(painter, surfaceRect(), radius_, shadow_, translucent_);
}

void GlassPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // An opaque window cannot show rounded corners by blending: cut it to the outline.
    if (!translucent_ && isWindow() && radius_ > 0)
        setMask(QRegion(DS::continuousRoundedRect(rect(), radius_).toFillPolygon().toPolygon()));
}
