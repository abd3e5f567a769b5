#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

// Turns one text block of a screenshot into what the text engine reads best: one grey
// channel, dark text on a light background, lines about 40 pixels tall. Light-on-dark text is
// inverted; small interface text is upscaled.
struct PreparedTextImage {
    QImage grey;        // Format_Grayscale8, already scaled and inverted as needed
    double scale = 1.0; // pixels of `grey` per pixel of the source image
    QPoint offset;      // where the block's top-left corner lies in `grey` (inside a border)
    bool inverted = false;
};

namespace TextImagePreparation {

// The image as one grey channel; transparent parts show as white, the way viewers show them.
QImage toGrey(const QImage& source);

// The block `rect` of a grey image, inverted when its own background is dark and, with
// `upscale`, scaled for its lines of `lineHeight` pixels (ascenders to descenders). Without
// it the size is kept (line boxes only need the layout, not the glyphs).
PreparedTextImage prepareBlock(const QImage& grey, const QRect& rect, int lineHeight, bool upscale);

} // namespace TextImagePreparation
