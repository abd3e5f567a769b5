#pragma once

#include <QImage>
#include <QList>
#include <QRect>

// A block of text lines of one size: a paragraph, a table column, a button label, a terminal
// column. Blocks are found across the whole image, so the small windows of a large screen
// are read at their own text size and against their own background.
struct TextRegion {
    QRect rect;     // in image pixels, with a margin around the ink
    int lineHeight; // median height of its lines in pixels (ascenders to descenders)
    int lineCount;
};

namespace TextRegions {

// The text blocks of a Format_Grayscale8 image, top to bottom (left to right at one top). Rules,
// frames and large shapes are not text; a line is never split between two blocks.
QList<TextRegion> find(const QImage& grey);

} // namespace TextRegions
