/*
 * Translates between typed style values and the settings entries that hold them. The readers
 * return nothing for an entry that is absent or unusable, so the caller can keep its own default.
 */
#include "annotate/document/AnnotateStyleDefaults.h"

#include "annotate/document/StoredColor.h"
#include "core/settings/AnnotatePrefs.h"

namespace AnnotateStyleDefaults {
std::optional<QColor> color(const Defaults& defaults) {
    const auto text = AnnotatePrefs::color.stored(defaults);
    return text ? StoredColor::fromText(*text) : std::nullopt;
}

std::optional<double> lineWidth(const Defaults& defaults) {
    const double width = AnnotatePrefs::lineWidth.value(defaults);
    // Zero, negative numbers and NaN all fail this comparison and count as not set.
    return width > 0 ? std::optional<double>(width) : std::nullopt;
}

std::optional<ArrowStyle> arrowStyle(const Defaults& defaults) {
    const auto raw = AnnotatePrefs::arrowStyle.stored(defaults);
    return raw ? arrowStyleFromString(*raw) : std::nullopt;
}

void store(const QColor& color, double lineWidth, Defaults& defaults) {
    // An invalid colour leaves the stored one in place; the line width is still written.
    if (color.isValid())
        AnnotatePrefs::color.set(StoredColor::toText(color), defaults);
    AnnotatePrefs::lineWidth.set(lineWidth, defaults);
}

void storeArrowStyle(ArrowStyle style, Defaults& defaults) {
    AnnotatePrefs::arrowStyle.set(toString(style), defaults);
}

} // namespace AnnotateStyleDefaults
