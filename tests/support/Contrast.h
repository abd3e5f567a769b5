#pragma once

#include <QColor>
#include <algorithm>
#include <cmath>

// The contrast ratio of two opaque colours as accessibility guidelines define it: (L1 + 0.05)
// / (L2 + 0.05) of their relative luminances, 1 (the same) to 21 (black on white).
inline double relativeLuminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `over` (possibly translucent, not premultiplied) laid on the opaque `ground`.
inline QColor composite(const QColor& over, const QColor& ground) {
    const double a = over.alphaF();
    return QColor::fromRgbF(float(over.redF() * a + ground.redF() * (1 - a)),
                            float(over.greenF() * a + ground.greenF() * (1 - a)),
                            float(over.blueF() * a + ground.blueF() * (1 - a)));
}
