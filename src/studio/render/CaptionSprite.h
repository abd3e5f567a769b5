#pragma once

#include "studio/model/CaptionOptions.h"

#include <QFont>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

// The picture of one burnt-in caption: white text, wrapped at word boundaries and centred,
// in one of the three caption styles. Made once per cue when a renderer is set up.
namespace Captions {

// How big `text` lays out in `font` at the layout width: the widest line and the lines'
// total height, with leading.
using TextMeasure = std::function<QSizeF(const QString& text, const QFont& font, double width)>;

// The numbers of a sprite: font size e (unit × 34, 44 or 58), padding (box 0.55·e across
// and 0.32·e down, the others 0.25·e), the layout width max(maxWidth − 2 × padding, 80),
// the text's whole-pixel size, the image size and the box's corner radius min(H / 2, 0.35·e).
struct SpriteGeometry {
    double fontSize = 0;
    double padX = 0;
    double padY = 0;
    double layoutWidth = 0;
    int textWidth = 0;
    int textHeight = 0;
    int width = 0;
    int height = 0;
    double radius = 0;
};

// The font of a style at a size: Inter Medium for minimal, SemiBold for box, ExtraBold for
// outline.
QFont spriteFont(CaptionStyle style, CaptionSize size, double unit);

SpriteGeometry spriteGeometry(QSizeF measured, CaptionStyle style, CaptionSize size,
                              double maxWidth, double unit);

// The caption's image (premultiplied ARGB, sRGB), or none when the text measures nothing.
// Safe on any thread. The second form takes the measure, for tests.
std::optional<QImage> sprite(const QString& text, CaptionStyle style, CaptionSize size,
                             double maxWidth, double unit);
std::optional<QImage> sprite(const QString& text, CaptionStyle style, CaptionSize size,
                             double maxWidth, double unit, const TextMeasure& measure);

} // namespace Captions
