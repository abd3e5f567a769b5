/*
 * Maps a tag to one of seven colours: hex() hashes its code points and color() takes that modulo
 * the palette size.
 */
#include "library/TagColor.h"

namespace TagColor {

const std::array<quint32, 7>& palette() {
    static const std::array<quint32, 7> colors{0xFF8A65, 0x9A86FF, 0x4CC38A, 0x3FA8FF,
                                               0xFFB340, 0xF06BA8, 0x2ED0FF};
    return colors;
}

quint32 hex(const QString& tag) {
    quint32 h = 0;
    for (const char32_t v : tag.toUcs4())
        h = static_cast<quint32>((static_cast<quint64>(h) * 31 + v) % 10007);
    return h;
}

QColor color(const QString& tag) {
    // "ab" hashes to 97 × 31 + 98 = 3105; 3105 mod 7 = 4 picks 0xFFB340.
    const quint32 rgb = palette()[hex(tag) % palette().size()];
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

} // namespace TagColor
