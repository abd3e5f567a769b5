#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRectF>

class QVariantAnimation;

// The design tokens every window draws with: the graphite grey scale, the violet-to-blue
// accent, the status colours, two gradients, two animations and the interface fonts.
// All colours are sRGB; change a value here and the whole application follows.
namespace DS {

namespace Graphite {
inline constexpr QColor g850{18, 19, 24};
inline constexpr QColor g800{23, 24, 30};
inline constexpr QColor g700{34, 36, 44};
inline constexpr QColor g400{107, 112, 128};
inline constexpr QColor g300{144, 151, 166};
inline constexpr QColor g200{195, 200, 210};
inline constexpr QColor g100{230, 232, 238};
} // namespace Graphite

inline constexpr QColor accentStart{142, 124, 255};
inline constexpr QColor accentEnd{63, 168, 255};
inline constexpr QColor accent{111, 134, 255};
// Translucent fill (0.24) and 1-point border (0.55) of tinted and selected chips.
inline constexpr QColor accentSoft{124, 140, 255, 61};
inline constexpr QColor accentRing{150, 165, 255, 140};
inline constexpr QColor record{255, 69, 58};
inline constexpr QColor success{50, 215, 75};
inline constexpr QColor warning{255, 179, 64};

// The colours of views that paint freely (selection overlay, canvas, recorder field). They
// share names with the tokens above but are deliberately brighter.
namespace NS {
inline constexpr QColor accentStart{154, 134, 255};
inline constexpr QColor accentEnd{46, 208, 255};
inline constexpr QColor accent{124, 140, 255};
} // namespace NS

// accentStart → accentEnd from the top-left to the bottom-right corner of `r`.
QLinearGradient accentGradient(const QRectF& r);
// sRGB (255, 90, 79) → (229, 54, 44) from the top to the bottom of `r`.
QLinearGradient recordGradient(const QRectF& r);

// An animation token: its duration and curve, applied to any QVariantAnimation.
struct Motion {
    int msecs = 0;
    QEasingCurve curve;
    void apply(QVariantAnimation* animation) const;
};
// A spring with response 0.32 s and damping fraction 0.82 (selection of segmented controls
// and switches).
const Motion& spring();
// A softer spring with response 0.7 s and damping fraction 0.7 (window entrances).
const Motion& entrance();
// Ease-out over 0.14 s (pressed, active and on/off changes of buttons and chips).
const Motion& quick();

// The interface font (Inter, DejaVu Sans as fallback) at `size` points (logical pixels).
QFont systemFont(qreal size, QFont::Weight weight = QFont::Normal);
// The monospaced font (DejaVu Sans Mono).
QFont monospacedFont(qreal size, QFont::Weight weight = QFont::Normal);

// A rounded rectangle with continuous corners: the edge flows into the corner without the
// sudden change of curvature of a circular arc. Radius 0 gives square corners.
QPainterPath continuousRoundedRect(const QRectF& r, qreal radius);

} // namespace DS
