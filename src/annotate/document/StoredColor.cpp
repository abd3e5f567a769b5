/*
 * Converts a colour to fixed-width hex text and back, with alpha as the last byte.
 */
#include "annotate/document/StoredColor.h"

#include "util/ColorHelpers.h"

namespace StoredColor {
namespace {

bool isAsciiHexDigit(QChar c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

QString toText(const QColor& color) {
    const QColor rgb = color.toRgb();
    // An alpha of 0.5 gives about 127.5, rounds to 128 and is written as "80".
    const int alpha = qBound(0, qRound(rgb.alphaF() * 255.0), 255);
    return ColorHelpers::hexString(rgb) + QString::asprintf("%02X", alpha);
}

std::optional<QColor> fromText(const QString& text) {
    if (text.size() != 9 || !text.startsWith('#'))
        return std::nullopt;
    // Checked digit by digit because toUInt in base 16 would also accept a sign or an "0x" prefix.
    for (QChar c : QStringView(text).mid(1))
        if (!isAsciiHexDigit(c))
            return std::nullopt;
    const uint rgba = text.mid(1).toUInt(nullptr, 16);
    return QColor::fromRgb(rgba >> 24, (rgba >> 16) & 0xFF, (rgba >> 8) & 0xFF, rgba & 0xFF);
}

} // namespace StoredColor
