#pragma once

#include <QSizeF>
#include <QString>
#include <array>
#include <optional>

// The shape of a Studio project's output canvas: 16:9 wide, 1:1, 9:16 tall, or the
// recording's own proportions.
enum class StudioFormat { landscape, square, vertical, original };

namespace StudioFormats {

const std::array<StudioFormat, 4>& allCases();

// The output canvas in pixels for a recording of `source` pixels and a `resolution` (the
// canvas's shorter side), rounding halves away from zero. Landscape is round(r × 16/9) × r,
// vertical r × round(r × 16/9), square r × r; `original` scales the source so that its
// shorter side becomes r and rounds both sides to even numbers (a 0 × 0 source stays 0 × 0).
QSizeF canvasSize(StudioFormat format, QSizeF source, qint64 resolution);

// The format's name as the Studio shows it: "Landscape 16:9", "Square 1:1", "Vertical 9:16",
// "Original".
QString title(StudioFormat format);

} // namespace StudioFormats

// Raw values are the case names: "landscape", "square", "vertical", "original".
QString toString(StudioFormat format);
std::optional<StudioFormat> studioFormatFromString(const QString& raw);
