#pragma once

#include <QImage>
#include <QList>
#include <QRect>

// Turns a screenshot into what the text engine reads best: one grey channel, dark text on a
// light background, text at least about 30 pixels tall. Light-on-dark interfaces are inverted;
// small interface text is upscaled.
struct PreparedTextImage {
    QImage grey;        // Format_Grayscale8, already scaled and inverted as needed
    double scale = 1.0; // pixels of `grey` per pixel of the source image
    bool inverted = false;
    // Horizontal bands of `grey` that can be recognised on their own: they are cut only
    // through rows without any ink, so that no line of text is split.
    QList<QRect> bands(int maxCount, int minHeight) const;

    QList<bool> blankRows; // per row of `grey`: true when the row holds no ink
};

namespace TextImagePreparation {
// `upscale` false keeps the size (line boxes only need the layout, not the glyphs).
PreparedTextImage prepare(const QImage& source, bool upscale);

// The median height in pixels of the ink runs of `grey` (an estimate of the text size), or 0
// when there is no ink. `background` is the grey level of the background.
int estimatedTextHeight(const QImage& grey, int background);
} // namespace TextImagePreparation
