#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>
#include <optional>

// Colours travel through settings, projects and recent lists as "#RRGGBB" text.
namespace ColorHelpers {
// "#RRGGBB" or "RRGGBB" (any case), blanks and tabs around it allowed; anything else is none.
std::optional<QColor> fromHex(const QString& text);
// "#RRGGBB" in upper case, each channel rounded half away from zero; alpha ignored.
QString hexString(const QColor& color);
// The colour of one pixel, counted from the top-left; none outside the image. A partly
// transparent pixel reads premultiplied by its alpha (a transparent one reads black).
std::optional<QColor> colorAtPixel(const QImage& image, QPointF point);
} // namespace ColorHelpers
