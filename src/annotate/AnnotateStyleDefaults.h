#pragma once

#include "annotate/ArrowStyle.h"

#include <QColor>
#include <optional>

// The editor's current style as kept in the settings file, so that the next document starts
// with it: "annotateColor" (StoredColor text), "annotateLineWidth" (a number, used only when
// above 0) and "annotateArrowStyle" (the raw value). Text style and font size are not kept.
namespace AnnotateStyleDefaults {

std::optional<QColor> color();
std::optional<double> lineWidth();
std::optional<ArrowStyle> arrowStyle();

void store(const QColor& color, double lineWidth);
void storeArrowStyle(ArrowStyle style);

} // namespace AnnotateStyleDefaults
