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
    int inkLength; // the widths of its lines added up, in pixels
    // Blocks of text merged into this one because they overlapped or touched: more than one
    // is a mixed layout (a toolbar above a page, a label beside a field) that the engine
    // lays out itself.
    int blockCount = 1;
};

namespace TextRegions {

// The text blocks of a Format_Grayscale8 image, top to bottom (left to right at one top). Rules,
// frames, stippled fills and large shapes are not text; a line is never split between two
// blocks, no two blocks overlap and no block's rectangle ends inside a word.
QList<TextRegion> find(const QImage& grey);

} // namespace TextRegions
