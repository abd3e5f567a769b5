#pragma once

#include "studio/model/EffectSpan.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QRect>

// Blur, pixelate and highlight spans over a raw recorded frame, worked out in the frame's own
// pixels before it is placed on the canvas, so each effect stays on the recorded content
// under zoom and camera layouts.
// Pure functions of their arguments: safe on any thread.
namespace AreaEffects {

// The linear fade of a span at source time `t`: 0 outside start ≤ t ≤ end, rising over a
// third of its length (at most 0.15 s) after its start, falling over the same before its
// end, 1 in between and for a span without length.
double fade(const EffectSpan& span, double t);

// How strongly `span` acts at source time `t`, 0 to 1; 0 outside start ≤ t ≤ end. Blur and
// pixelate hide what is under them, so they hold full weight for the whole span, both ends
// included. A highlight follows fade(). `hideCursor` spans never act on the picture (0).
double weight(const EffectSpan& span, double t);

// The Gaussian blur's sigma for a strength on a frame whose longer side is `longerSide`
// pixels: (0.03 × strength + 0.006) × side, at least 3.
double blurSigma(double strength, double longerSide);
// The side of a pixelation cell: (0.03 × strength + 0.008) × side, at least 6.
double cellSize(double strength, double longerSide);

// The span's rectangle on a frame of `frame` pixels (top-left origin): its fractions scaled,
// rounded outwards to whole pixels and cut to the frame. Empty when under 2 pixels wide or
// high after the cut.
QRect area(const EffectSpan& span, QSize frame);

// One step of the effects over a frame, in frame pixels: new pixels for an area (blur,
// pixelate), or black at `dim` over everything but a rounded area (a highlight's shade).
struct Layer {
    QRect area;
    QImage pixels; // null for a shade
    double dim = 0;
};

// A recorded frame with the effects over it, drawn together wherever the frame is drawn, so
// that the frame's own pixels are never copied: the cost follows the areas' sizes.
struct EffectedFrame {
    QImage frame;
    QList<Layer> layers;

    // Draws the frame scaled into `target` and the layers with it, through the painter's
    // transform and clip.
    void draw(QPainter& painter, const QRectF& target) const;
};

// The effects of the spans that cover `t`, in list order; each is worked out from the frame
// with the earlier ones already over it (a blur over a pixelated area blurs the cells).
EffectedFrame effected(const QImage& frame, const QList<EffectSpan>& spans, double t);

// The frame with those effects drawn in: same size; the frame itself, not a copy, when
// nothing applies.
QImage apply(const QImage& frame, const QList<EffectSpan>& spans, double t);

} // namespace AreaEffects
