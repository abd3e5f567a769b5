/*
 * Builds the palette as a function-local static on the first call, which C++ makes thread-safe,
 * and returns a reference to that one list from then on. The system colours are therefore looked
 * up once and not refreshed later.
 */
#include "annotate/document/AnnotatePalette.h"

#include "util/SystemColors.h"

namespace AnnotatePalette {

const QList<QColor>& colors() {
    static const QList<QColor> palette = {
        QColor::fromRgb(255, 90, 79),
        SystemColors::color(SystemColor::orange),
        SystemColors::color(SystemColor::yellow),
        SystemColors::color(SystemColor::green),
        SystemColors::color(SystemColor::mint),
        SystemColors::color(SystemColor::teal),
        SystemColors::color(SystemColor::blue),
        SystemColors::color(SystemColor::indigo),
        SystemColors::color(SystemColor::purple),
        SystemColors::color(SystemColor::pink),
        QColor(Qt::black),
        QColor(Qt::white),
    };
    return palette;
}

} // namespace AnnotatePalette
