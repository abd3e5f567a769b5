/*
 * Moves a mark, limits its sizes for drawing and compares two marks. The limits apply only to the
 * returned values, so the stored fields keep whatever was loaded.
 */
#include "annotate/document/Annotation.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double maxLineWidth = 11; // the "Heavy" stroke
constexpr double minFontSize = 14;
constexpr double maxFontSize = 60;

// Infinity gives the fallback too, not the nearer limit: an infinite line width draws as 0, while
// 50 draws as 11.
double clampedOr(double value, double low, double high, double fallback) {
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

} // namespace

void Annotation::offset(double dx, double dy) {
    const QPointF d(dx, dy);
    start += d;
    end += d;
    for (QPointF& p : points)
        p += d;
    if (control)
        *control += d;
}

double Annotation::drawnLineWidth() const {
    return clampedOr(lineWidth, 0, maxLineWidth, 0);
}

double Annotation::drawnFontSize() const {
    return clampedOr(fontSize, minFontSize, maxFontSize, 24);
}

// A new field must be added here by hand. The image comes late because comparing pixels can be
// slow, and && stops at the first difference.
bool operator==(const Annotation& a, const Annotation& b) {
    return a.id == b.id && a.tool == b.tool && a.start == b.start && a.end == b.end &&
           a.points == b.points && a.color == b.color && a.lineWidth == b.lineWidth &&
           a.text == b.text && a.fontSize == b.fontSize && a.textStyle == b.textStyle &&
           a.number == b.number && a.arrowStyle == b.arrowStyle && a.control == b.control &&
           a.image == b.image && a.exactWidth == b.exactWidth;
}
