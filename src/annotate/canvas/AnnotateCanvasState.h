#pragma once

#include "annotate/canvas/AnnotateCanvasDrag.h"
#include "annotate/document/Annotation.h"

#include <QColor>
#include <QRectF>
#include <QUuid>
#include <optional>

// What the annotation canvas holds besides its document: the gesture in progress, the mark
// being drawn, the pending crop and the text being edited in place.
struct AnnotateCanvasState {
    AnnotateCanvasDrag::State drag;
    std::optional<Annotation> draft;    // being drawn, not yet in the document
    std::optional<QRectF> cropRect;     // pending crop, document points
    std::optional<QUuid> editingTextID; // the text mark edited in place
    // While a text is edited: the mark as typed so far, drawn in its own style in place of the
    // stored one, and its insertion point (document points) while the caret blinks on.
    std::optional<Annotation> editedText;
    std::optional<QRectF> caret;
    QColor caretColor;
    std::optional<double> highlighterSnapY; // y of the text line a highlighter stroke follows
};
