#include "util/SystemColors.h"

#include <array>

namespace SystemColors {

QColor color(SystemColor which) {
    // Indexed by SystemColor; opaque sRGB.
    static constexpr std::array<QRgb, 11> table = {
        0xFF453A, // red
        0xFF9F0A, // orange
        0xFFD60A, // yellow
        0x30D158, // green
        0x63E6E2, // mint
        0x40C8E0, // teal
        0x0A84FF, // blue
        0x5E5CE6, // indigo
        0xBF5AF2, // purple
        0xFF375F, // pink
        0x98989D, // gray
    };
    return QColor::fromRgb(table[static_cast<size_t>(which)]);
}

} // namespace SystemColors
