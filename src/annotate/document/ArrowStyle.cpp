/*
 * Looks up the stored name, title and symbol of an arrow style in a constant table whose rows
 * follow the enum's order, and finds a style again from its stored name by searching those rows.
 */
#include "annotate/document/ArrowStyle.h"

namespace {

struct StyleInfo {
    const char* raw;
    const char* title;
    const char* symbol;
};

// Indexed by ArrowStyle.
constexpr std::array<StyleInfo, 4> table = {{
    {"tapered", "Tapered", "arrow.up.right"},
    {"line", "Classic", "arrow.right"},
    {"double", "Double-headed", "arrow.left.and.right"},
    {"curved", "Curved", "arrow.turn.up.right"},
}};

// The enum value is the row index, so a new style needs its row at the matching place.
const StyleInfo& info(ArrowStyle style) {
    return table[static_cast<size_t>(style)];
}

} // namespace

namespace ArrowStyles {

const std::array<ArrowStyle, 4>& allCases() {
    // Written out by hand, unlike the table lookup: a style left out here could still be saved but
    // not read back.
    static const std::array<ArrowStyle, 4> all = {ArrowStyle::tapered, ArrowStyle::line,
                                                  ArrowStyle::double_, ArrowStyle::curved};
    return all;
}

QString title(ArrowStyle style) {
    return QString::fromLatin1(info(style).title);
}

QString symbol(ArrowStyle style) {
    return QString::fromLatin1(info(style).symbol);
}

} // namespace ArrowStyles

QString toString(ArrowStyle style) {
    return QString::fromLatin1(info(style).raw);
}

// Matches the stored name exactly, so "double" is found while "Double" and the title
// "Double-headed" give none.
std::optional<ArrowStyle> arrowStyleFromString(const QString& raw) {
    for (ArrowStyle style : ArrowStyles::allCases())
        if (raw == QLatin1String(info(style).raw))
            return style;
    return std::nullopt;
}
