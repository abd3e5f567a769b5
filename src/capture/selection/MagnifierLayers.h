#pragma once

#include <QImage>
#include <QPointF>

// The parts of the overlay's magnifier that never change, painted once per pixel ratio:
// below the pixels, the soft shadow and the black base of the lens; above them, the grid,
// the centre mark and the ring. A pointer move then blits two small images instead of
// stroking a blurred shadow and thirty clipped lines.
class MagnifierLayers {
public:
    static constexpr double lensSize = 135;
    static constexpr double zoom = 9; // points per still pixel
    static constexpr int pixels = 15; // still pixels across the lens
    // Both layers reach this far around the lens (points).
    static constexpr double margin = 24;

    // The layers for a device of that pixel ratio (made on first use, GUI thread).
    static const MagnifierLayers& forRatio(qreal devicePixelRatio);

    // Each covers the lens grown by `margin`; draw at lens top-left − (margin, margin).
    const QImage& under() const { return under_; }
    const QImage& over() const { return over_; }

private:
    explicit MagnifierLayers(qreal ratio);
    QImage under_;
    QImage over_;
};
