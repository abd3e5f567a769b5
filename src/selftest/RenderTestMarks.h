#pragma once

#include "annotate/document/Annotation.h"

#include <QList>

// The marks the render self-check puts on its two documents.
namespace RenderTestMarks {

// One of every drawing tool on a 900 × 560 point picture: blur, pixelate, spotlight,
// arrow, line, boxes, ellipse, pencil, highlighter, three text styles and three counters.
QList<Annotation> toolSheet();

// Every arrow style in a row, then every text style with its title.
QList<Annotation> styleSheet();

} // namespace RenderTestMarks
