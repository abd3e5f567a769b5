/*
 * Blends two layout states field by field through two `mix` overloads, the rectangle one reusing
 * the scalar one for position and size.
 */
#include "studio/render/CameraFrameState.h"

namespace {

double mix(double a, double b, double t) {
    return a + (b - a) * t;
}

QRectF mix(const QRectF& a, const QRectF& b, double t) {
    // Widths of opposite sign would otherwise pass through zero midway; x 100, width -40 becomes x
    // 60, width 40.
    const QRectF p = a.normalized();
    const QRectF q = b.normalized();
    return {mix(p.x(), q.x(), t), mix(p.y(), q.y(), t), mix(p.width(), q.width(), t),
            mix(p.height(), q.height(), t)};
}

} // namespace

CameraFrameState CameraFrameState::blended(const CameraFrameState& other, double t) const {
    return {mix(screen, other.screen, t),           mix(screenAlpha, other.screenAlpha, t),
            mix(camera, other.camera, t),           mix(cameraRadius, other.cameraRadius, t),
            mix(cameraAlpha, other.cameraAlpha, t), mix(bubbleWeight, other.bubbleWeight, t)};
}
