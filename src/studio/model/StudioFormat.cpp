/*
 * Works out the output canvas for each format and gives formats their raw strings and display
 * titles. Reading a raw string goes through allCases and toString, so a new format needs an entry
 * in both.
 */
#include "studio/model/StudioFormat.h"

#include "studio/model/StudioJson.h"

#include <algorithm>
#include <cmath>

namespace StudioFormats {

const std::array<StudioFormat, 4>& allCases() {
    static const std::array<StudioFormat, 4> all = {StudioFormat::landscape, StudioFormat::square,
                                                    StudioFormat::vertical, StudioFormat::original};
    return all;
}

QSizeF canvasSize(StudioFormat format, QSizeF source, qint64 resolution) {
    const double r = static_cast<double>(resolution);
    // The long side: 1080 gives 1920, and 1000 gives 1777.78, rounded to 1778.
    const double wide = std::round(r * 16 / 9); // std::round rounds halves away from zero
    switch (format) {
    case StudioFormat::landscape:
        return {wide, r};
    case StudioFormat::square:
        return {r, r};
    case StudioFormat::vertical:
        return {r, wide};
    case StudioFormat::original: {
        const double shorter = std::min(source.width(), source.height());
        // A source without a positive shorter side keeps scale 1, which avoids dividing by zero.
        const double s = shorter > 0 ? r / shorter : 1;
        // Halving before rounding and doubling after gives an even number: 1366 × 768 at 1080
        // scales to 1920.94 × 1080 and becomes 1920 × 1080.
        return {2 * std::round(source.width() * s / 2), 2 * std::round(source.height() * s / 2)};
    }
    }
    return {r, r};
}

QString title(StudioFormat format) {
    switch (format) {
    case StudioFormat::landscape:
        return QStringLiteral("Landscape 16:9");
    case StudioFormat::square:
        return QStringLiteral("Square 1:1");
    case StudioFormat::vertical:
        return QStringLiteral("Vertical 9:16");
    case StudioFormat::original:
        return QStringLiteral("Original");
    }
    return {};
}

} // namespace StudioFormats

QString toString(StudioFormat format) {
    // Indexed by the enumerator's value, so the order must match the enum.
    static const char* const names[] = {"landscape", "square", "vertical", "original"};
    return QString::fromLatin1(names[static_cast<int>(format)]);
}

std::optional<StudioFormat> studioFormatFromString(const QString& raw) {
    return StudioJson::caseNamed(StudioFormats::allCases(), raw);
}
