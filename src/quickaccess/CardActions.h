#pragma once

#include <QMimeData>
#include <functional>

// The callbacks a card view calls. The card fills them holding itself weakly: once the card
// is gone they do nothing, and `drag` gives no data.
struct CardActions {
    std::function<void()> copy, save, saveAs, annotate, pin, ocr, studio, redact, close;
    std::function<void(bool inside)> hover;
    // The drag's data (text/uri-list of a file), or null for an empty drag.
    std::function<QMimeData*()> drag;
    // A horizontal swipe: +1 to the right, -1 to the left.
    std::function<void(int direction)> swipe;
};
