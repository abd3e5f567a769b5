#pragma once

#include "annotate/document/Annotation.h"
#include "background/BackgroundStyle.h"
#include "core/ScreenImage.h"

#include <QList>
#include <optional>

// One undo step of an annotation document: the base bitmap, the marks and the background.
// Neither the selection nor the tool and style are part of it. Bitmaps are shared, not
// copied, between steps and the document.
struct AnnotateDocumentState {
    ScreenImage base;
    QList<Annotation> annotations;
    std::optional<BackgroundStyle> background;
};
