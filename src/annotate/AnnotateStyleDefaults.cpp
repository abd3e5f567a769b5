/*
 * Reads the editor's style from the preferences and writes it back; a reader returns nullopt when
 * nothing usable is stored, so its caller needs a fallback of its own.
 */
#include "annotate/AnnotateStyleDefaults.h"

#include "annotate/StoredColor.h"
#include "core/settings/AnnotatePrefs.h"

namespace AnnotateStyleDefaults {
std::optional<QColor> color() {
    const auto text = AnnotatePrefs::color.stored();
    return text ? StoredColor::fromText(*text) : std::nullopt;
}

std::optional<double> lineWidth() {
    const double width = AnnotatePrefs::lineWidth.value();
    return width > 0 ? std::optional<double>(width) : std::nullopt;
}

std::optional<ArrowStyle> arrowStyle() {
    const auto raw = AnnotatePrefs::arrowStyle.stored();
    return raw ? arrowStyleFromString(*raw) : std::nullopt;
}

void store(const QColor& color, double lineWidth) {
    // An invalid colour leaves the stored one in place, while the width is written either way.
    if (color.isValid())
        AnnotatePrefs::color.set(StoredColor::toText(color));
    AnnotatePrefs::lineWidth.set(lineWidth);
}

void storeArrowStyle(ArrowStyle style) {
    AnnotatePrefs::arrowStyle.set(toString(style));
}

} // namespace AnnotateStyleDefaults
