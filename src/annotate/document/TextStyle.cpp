/*
 * Gives each text style a raw text and a display title from one table, and finds a style again by
 * scanning the same raw texts, so both directions agree.
 */
#include "annotate/document/TextStyle.h"

namespace {

// Rows are picked by the enum's numeric value, so their order must match it; swapping two would
// swap their texts.
struct StyleInfo {
    const char* raw;
    const char* title;
};

// Indexed by TextStyle.
constexpr std::array<StyleInfo, 7> table = {{
    {"plain", "Plain"},
    {"outlined", "Outlined"},
    {"pill", "Label"},
    {"labelOutline", "Outlined Label"},
    {"highlight", "Marker"},
    {"shadow", "Shadow"},
    {"code", "Code"},
}};

} // namespace

namespace TextStyles {

const std::array<TextStyle, 7>& allCases() {
    static const std::array<TextStyle, 7> all = {
        TextStyle::plain,     TextStyle::outlined, TextStyle::pill, TextStyle::labelOutline,
        TextStyle::highlight, TextStyle::shadow,   TextStyle::code,
    };
    return all;
}

QString title(TextStyle style) {
    return QString::fromLatin1(table[static_cast<size_t>(style)].title);
}

} // namespace TextStyles

QString toString(TextStyle style) {
    return QString::fromLatin1(table[static_cast<size_t>(style)].raw);
}

std::optional<TextStyle> textStyleFromString(const QString& raw) {
    // Only styles listed in allCases() can be found. The comparison is case-sensitive: "pill"
    // matches, "Pill" gives none.
    for (TextStyle style : TextStyles::allCases())
        if (raw == QLatin1String(table[static_cast<size_t>(style)].raw))
            return style;
    return std::nullopt;
}
