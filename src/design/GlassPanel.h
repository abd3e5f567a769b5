#pragma once

#include <QWidget>

// A widget that lays its children on the glass surface. As a top-level window it becomes
// translucent where a compositor runs, with room around the surface for the shadow; without
// a compositor it is opaque and clipped to the surface's rounded outline. Its contents
// margins keep layouts on the surface.
class GlassPanel : public QWidget {
public:
    GlassPanel(qreal radius, bool shadow, QWidget* parent = nullptr,
               Qt::WindowFlags flags = Qt::WindowFlags());

    qreal radius() const { return radius_; }
    bool hasShadow() const { return shadow_; }
    // The surface's rectangle inside the widget (the widget less the shadow's room).
    QRect surfaceRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    qreal radius_;
    bool shadow_;
    bool translucent_;
};
