#pragma once

#include "annotate/document/ArrowStyle.h"

#include <QColor>
#include <optional>

class Defaults;

// The editor's current style as kept in the settings file, so that the next document starts
// with it: "annotateColor" (StoredColor text), "annotateLineWidth" (a number, used only when
// above 0) and "annotateArrowStyle" (the raw value). Text style and font size are not kept.
namespace AnnotateStyleDefaults {

std::optional<QColor> color(const Defaults& defaults);
std::optional<double> lineWidth(const Defaults& defaults);
std::optional<ArrowStyle> arrowStyle(const Defaults& defaults);

void store(const QColor& color, double lineWidth, Defaults& defaults);
void storeArrowStyle(ArrowStyle style, Defaults& defaults);

} // namespace AnnotateStyleDefaults
