/*
 * Maps the editor's tools to their stored names, titles, symbols and shortcut letters through one
 * constant table. A tool's enum value is its row number, so the table, the enum and the list in
 * allCases() have to keep the same order and length. Reading a stored name goes the other way, by
 * searching the rows.
 */
#include "annotate/document/AnnotationTool.h"

namespace {

struct ToolInfo {
    const char* raw;
    const char* title;
    const char* symbol;
    char key;
};

// Indexed by AnnotationTool.
constexpr std::array<ToolInfo, 15> table = {{
    {"select", "Select", "cursorarrow", 'v'},
    {"crop", "Crop", "crop", 'c'},
    {"arrow", "Arrow", "arrow.up.right", 'a'},
    {"line", "Line", "line.diagonal", 'l'},
    {"rectangle", "Rectangle", "rectangle", 'r'},
    {"filledRectangle", "Filled Rectangle", "rectangle.fill", 'f'},
    {"ellipse", "Ellipse", "circle", 'o'},
    {"pencil", "Pencil", "scribble", 'p'},
    {"highlighter", "Highlighter", "highlighter", 'h'},
    {"text", "Text", "textformat", 't'},
    {"counter", "Counter", "1.circle", 'n'},
    {"blur", "Blur", "drop.halffull", 'b'},
    {"pixelate", "Pixelate", "square.grid.3x3.fill", 'x'},
    {"spotlight", "Spotlight", "flashlight.on.fill", 's'},
    {"image", "Image", "photo", '\0'},
}};

// The cast has no range check: the value must be one of the enumerators, which run from 0 without
// gaps.
const ToolInfo& info(AnnotationTool tool) {
    return table[static_cast<size_t>(tool)];
}

} // namespace

namespace AnnotationTools {

// Built once, on first use, by counting from 0; giving an enumerator an explicit value would break
// this as well as the row lookup.
const std::array<AnnotationTool, 15>& allCases() {
    static const std::array<AnnotationTool, 15> all = [] {
        std::array<AnnotationTool, 15> out{};
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<AnnotationTool>(i);
        return out;
    }();
    return all;
}

QString title(AnnotationTool tool) {
    return QString::fromLatin1(info(tool).title);
}

QString symbol(AnnotationTool tool) {
    return QString::fromLatin1(info(tool).symbol);
}

QChar key(AnnotationTool tool) {
    return QChar::fromLatin1(info(tool).key);
}

bool isLinear(AnnotationTool tool) {
    return tool == AnnotationTool::arrow || tool == AnnotationTool::line;
}

bool isFreehand(AnnotationTool tool) {
    return tool == AnnotationTool::pencil || tool == AnnotationTool::highlighter;
}

} // namespace AnnotationTools

// The stored name, not the title shown to users. Renaming one makes annotationToolFromString()
// miss it in projects already saved.
QString toString(AnnotationTool tool) {
    return QString::fromLatin1(info(tool).raw);
}

std::optional<AnnotationTool> annotationToolFromString(const QString& raw) {
    for (AnnotationTool tool : AnnotationTools::allCases())
        if (raw == QLatin1String(info(tool).raw))
            return tool;
    return std::nullopt;
}
