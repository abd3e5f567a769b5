/*
 * Keeps the gradient table in a function-local static, built on first use, and looks rows up by
 * position. Preset fills hold just a row number, so reordering rows changes what saved styles
 * draw.
 */
#include "background/BackgroundPresets.h"

#include <algorithm>

namespace BackgroundPresets {

const QList<Gradient>& all() {
    static const QList<Gradient> table = {
        {"Sunset", {"#FF7E5F", "#FEB47B"}, 135},
        {"Ocean", {"#2193B0", "#6DD5ED"}, 135},
        {"Grape", {"#8E2DE2", "#4A00E0"}, 135},
        {"Cotton", {"#FFDEE9", "#B5FFFC"}, 120},
        {"Mint", {"#43E97B", "#38F9D7"}, 135},
        {"Midnight", {"#232526", "#414345"}, 135},
        {"Coral", {"#FF9A9E", "#FAD0C4"}, 120},
        {"Sky", {"#A1C4FD", "#C2E9FB"}, 120},
        {"Ember", {"#F83600", "#F9D423"}, 135},
        {"Lavender", {"#E0C3FC", "#8EC5FC"}, 135},
        {"Forest", {"#134E5E", "#71B280"}, 135},
        {"Candy", {"#FC5C7D", "#6A82FB"}, 135},
        {"Sand", {"#F6D365", "#FDA085"}, 120},
        {"Steel", {"#BDC3C7", "#2C3E50"}, 160},
        {"Aurora", {"#00C9FF", "#92FE9D"}, 135},
        {"Orchid", {"#DA22FF", "#9733EE"}, 135},
        {"Paper", {"#F5F7FA", "#E4E8EE"}, 90},
        {"Deep Sea", {"#0F2027", "#203A43", "#2C5364"}, 135},
        {"Dusk", {"#E8CBC0", "#636FA4"}, 135},
        {"Neon", {"#F953C6", "#B91D73"}, 135},
    };
    return table;
}

const Gradient& forIndex(qint64 index) {
    const auto& table = all();
    // Index -3 gives row 0 and 500 gives row 19. Clamping as qint64 keeps a huge stored index from
    // being narrowed before it is limited.
    return table[std::clamp<qint64>(index, 0, table.size() - 1)];
}

} // namespace BackgroundPresets
