/*
 * Converts colours to and from their six-digit text and picks single pixels out of images. The
 * functions keep no state, and both readers answer bad input with an empty optional instead of a
 * substitute colour.
 */
#include "util/ColorHelpers.h"

#include <cmath>

namespace ColorHelpers {

std::optional<QColor> fromHex(const QString& text) {
    // Only blanks and tabs are trimmed; a line break makes the text invalid.
    qsizetype begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    QStringView s = QStringView(text).mid(begin, end - begin);
    // Only one "#" is dropped: "##12345" leaves six characters, but the second "#" then fails as a
    // digit.
    if (s.startsWith('#'))
        s = s.mid(1);
    if (s.size() != 6)
        return std::nullopt;
    uint value = 0;
    for (QChar c : s) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c.unicode() - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c.unicode() - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c.unicode() - 'A' + 10;
        else
            return std::nullopt; // also refuses a leading "+"
        // Each digit shifts the earlier ones up four bits, so "1A2B3C" ends as 0x1A2B3C and splits
        // into 26, 43 and 60.
        value = value * 16 + static_cast<uint>(digit);
    }
    return QColor::fromRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

QString hexString(const QColor& color) {
    const QColor rgb = color.toRgb();
    auto channel = [](float f) {
        if (!std::isfinite(f))
            return 0;
        const double v = std::round(static_cast<double>(f) * 255.0); // halves away from zero
        // Clamping keeps every channel at two digits: 0.5 gives 128, written "80", while 1.2 would
        // give 306 and is written "FF".
        return static_cast<int>(std::clamp(v, 0.0, 255.0));
    };
    return QString::asprintf("#%02X%02X%02X", channel(rgb.redF()), channel(rgb.greenF()),
                             channel(rgb.blueF()));
}

std::optional<QColor> colorAtPixel(const QImage& image, QPointF point) {
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
        return std::nullopt;
    const double fx = std::trunc(point.x()), fy = std::trunc(point.y());
    // The bounds are compared as doubles, before the casts, so a huge coordinate cannot overflow
    // an int.
    if (fx < 0 || fy < 0 || fx >= image.width() || fy >= image.height())
        return std::nullopt;
    // Copying one pixel first keeps the conversion cost independent of the image size.
    const QRgb px = image.copy(static_cast<int>(fx), static_cast<int>(fy), 1, 1)
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                        .pixel(0, 0);
    return QColor::fromRgb(qRed(px), qGreen(px), qBlue(px));
}

} // namespace ColorHelpers
