#include "annotate/AnnotateStyleDefaults.h"

#include "annotate/StoredColor.h"
#include "core/Defaults.h"

namespace AnnotateStyleDefaults {
namespace {

const QString colorKey = QStringLiteral("annotateColor");
const QString lineWidthKey = QStringLiteral("annotateLineWidth");
const QString arrowStyleKey = QStringLiteral("annotateArrowStyle");

} // namespace

std::optional<QColor> color() {
    const auto text = Defaults::shared().optionalString(colorKey);
    return text ? StoredColor::fromText(*text) : std::nullopt;
}

std::optional<double> lineWidth() {
    const double width = Defaults::shared().doubleValue(lineWidthKey);
    return width > 0 ? std::optional<double>(width) : std::nullopt;
}

std::optional<ArrowStyle> arrowStyle() {
    const auto raw = Defaults::shared().optionalString(arrowStyleKey);
    return raw ? arrowStyleFromString(*raw) : std::nullopt;
}

void store(const QColor& color, double lineWidth) {
    if (color.isValid())
        Defaults::shared().setString(colorKey, StoredColor::toText(color));
    Defaults::shared().setDouble(lineWidthKey, lineWidth);
}

void storeArrowStyle(ArrowStyle style) {
    Defaults::shared().setString(arrowStyleKey, toString(style));
}

} // namespace AnnotateStyleDefaults
