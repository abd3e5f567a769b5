#pragma once

#include <QChar>
#include <QString>
#include <array>
#include <optional>

// The fifteen tools of the annotation editor, in toolbar order. Project files store the raw
// value (the case name); a raw value that names no tool drops its record.
enum class AnnotationTool {
    select,
    crop,
    arrow,
    line,
    rectangle,
    filledRectangle,
    ellipse,
    pencil,
    highlighter,
    text,
    counter,
    blur,
    pixelate,
    spotlight,
    image,
};

namespace AnnotationTools {
const std::array<AnnotationTool, 15>& allCases();
QString title(AnnotationTool tool);
QString symbol(AnnotationTool tool);
// The letter that chooses the tool from the keyboard; U+0000 for `image`, which no key
// press produces (image marks come only from paste and drop).
QChar key(AnnotationTool tool);
bool isLinear(AnnotationTool tool);   // arrow, line
bool isFreehand(AnnotationTool tool); // pencil, highlighter
} // namespace AnnotationTools

QString toString(AnnotationTool tool);
// The tool whose raw value equals `raw` exactly (case-sensitive), else none.
std::optional<AnnotationTool> annotationToolFromString(const QString& raw);
