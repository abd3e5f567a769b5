/*
 * Turns a caption's text into a transparent bitmap in two layout passes. The first wraps the text
 * at the widest allowed width and measures it, and `spriteGeometry` derives padding, image size
 * and corner radius from that. The second lays the text out again at the measured width and
 * converts it to a path, which is filled over a box, a stroked rim or a blurred shadow. Both
 * passes go through `laidOutText` and `layOut`, so that their line breaks agree.
 */
#include "studio/render/CaptionSprite.h"

#include "design/DS.h"
#include "platform/imaging/ImageFilters.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTextLayout>
#include <cmath>
#include <vector>

namespace Captions {

namespace {

// Sprites larger than this on a side are not made (a canvas is at most 8640 px wide).
constexpr int kLargestSide = 16384;

QTextOption centredWrapping() {
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WordWrap);
    return option;
}

// Lays `text` out in lines of `width`; line breaks in the text are kept.
void layOut(QTextLayout& layout, double width) {
    layout.setTextOption(centredWrapping());
    layout.beginLayout();
    double y = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() + std::max(0.0, line.leading());
    }
    layout.endLayout();
}

QString laidOutText(const QString& text) {
    // QTextLayout takes a line break as U+2028.
    QString s = text;
    // The pair goes first; the next replacement would otherwise leave a stray carriage return
    // before the separator.
    s.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return s;
}

QSizeF measureWithLayout(const QString& text, const QFont& font, double width) {
    QTextLayout layout(laidOutText(text), font);
    layOut(layout, width);
    double widest = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
    const QTextLine last =
        layout.lineCount() > 0 ? layout.lineAt(layout.lineCount() - 1) : QTextLine();
    // The bottom edge of the last line, so leading counts between lines but not below the last; no
    // lines give 0.
    const double height = last.isValid() ? last.y() + last.height() : 0;
    return {widest, height};
}

// The text as a filled shape, lines centred in a box `width` wide at `origin`.
QPainterPath textPath(const QString& text, const QFont& font, double width, QPointF origin) {
    const QString laid = laidOutText(text);
    QTextLayout layout(laid, font);
    layOut(layout, width);
    QPainterPath path;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // Line positions index the converted string, where a CR LF pair is one character, so
        // `text` itself can't be sliced here. Trimming drops the break character and the space at
        // a wrap.
        const QString part = laid.mid(line.textStart(), line.textLength()).trimmed();
        const double x = (width - line.naturalTextWidth()) / 2;
        // `addText` expects the baseline, hence the ascent.
        path.addText(origin + QPointF(x, line.y() + line.ascent()), font, part);
    }
    return path;
}

} // namespace

// The pixel size is rounded but kept at least 1, as Qt rejects 0: unit 0.01 at scale 44 gives
// 0.44, hence 1.
QFont spriteFont(CaptionStyle style, CaptionSize size, double unit) {
    const double scale = size == CaptionSize::small ? 34 : size == CaptionSize::large ? 58 : 44;
    const QFont::Weight weight = style == CaptionStyle::box       ? QFont::DemiBold
                                 : style == CaptionStyle::outline ? QFont::ExtraBold
                                                                  : QFont::Medium;
    QFont font = DS::systemFont(unit * scale, weight);
    // Sizes in pixels: the sprite is a bitmap of canvas pixels.
    font.setPixelSize(std::max(1, int(std::lround(unit * scale))));
    return font;
}

// Box style at scale 44, unit 1, maxWidth 600: padding 24.2 by 14.08, layout width 551.6. A
// measured 300.4 × 52.3 becomes 301 × 53, the image 349 × 81 and the radius 15.4.
SpriteGeometry spriteGeometry(QSizeF measured, CaptionStyle style, CaptionSize size,
                              double maxWidth, double unit) {
    SpriteGeometry g;
    g.fontSize = unit * (size == CaptionSize::small ? 34 : size == CaptionSize::large ? 58 : 44);
    g.padX = g.fontSize * (style == CaptionStyle::box ? 0.55 : 0.25);
    g.padY = g.fontSize * (style == CaptionStyle::box ? 0.32 : 0.25);
    g.layoutWidth = std::max(maxWidth - 2 * g.padX, 80.0);
    // Rounds up, since a width below that of the widest line would make it wrap again in the
    // second layout. Non-finite sizes become -1, which `sprite` refuses.
    const auto whole = [](double v) {
        return std::isfinite(v) ? int(std::clamp(std::ceil(v), -1.0, double(kLargestSide))) : -1;
    };
    g.textWidth = whole(measured.width());
    g.textHeight = whole(measured.height());
    // Capping one above the limit keeps the conversion to int in range, while an oversized sprite
    // still fails the size check.
    g.width = int(std::trunc(std::min(2 * g.padX + g.textWidth, double(kLargestSide) + 1)));
    g.height = int(std::trunc(std::min(2 * g.padY + g.textHeight, double(kLargestSide) + 1)));
    g.radius = std::min(g.height / 2.0, 0.35 * g.fontSize);
    return g;
}

std::optional<QImage> sprite(const QString& text, CaptionStyle style, CaptionSize size,
                             double maxWidth, double unit) {
    return sprite(text, style, size, maxWidth, unit, measureWithLayout);
}

std::optional<QImage> sprite(const QString& text, CaptionStyle style, CaptionSize size,
                             double maxWidth, double unit, const TextMeasure& measure) {
    // Written as a negation so that NaN is refused too.
    if (!(unit >= 0) || !std::isfinite(unit))
        return std::nullopt;
    const QFont font = spriteFont(style, size, unit);
    // Only `layoutWidth` is used from this first call; it doesn't depend on the measured size.
    SpriteGeometry g = spriteGeometry({}, style, size, maxWidth, unit);
    g = spriteGeometry(measure(text, font, g.layoutWidth), style, size, maxWidth, unit);
    if (g.width <= 0 || g.height <= 0 || g.textWidth < 0 || g.textHeight < 0 ||
        g.width > kLargestSide || g.height > kLargestSide)
        return std::nullopt;
    QImage image(g.width, g.height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    const QPainterPath letters = textPath(text, font, g.textWidth, QPointF(g.padX, g.padY));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    switch (style) {
    case CaptionStyle::box:
        p.fillPath(DS::continuousRoundedRect(QRectF(0, 0, g.width, g.height), g.radius),
                   QColor::fromRgbF(0.04f, 0.045f, 0.06f, 0.74f));
        break;
    case CaptionStyle::outline: {
        // The dark rim first, the white letters over it.
        QPainterPathStroker stroker;
        // Half the stroke falls outside the letters: at font size 44 that is 3.52 px, within the
        // 11 px padding.
        stroker.setWidth(0.16 * g.fontSize);
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setCapStyle(Qt::RoundCap);
        p.fillPath(stroker.createStroke(letters), QColor::fromRgbF(0, 0, 0, 0.92f));
        break;
    }
    case CaptionStyle::minimal: {
        // The letters' shadow: their alpha blurred and moved a little down.
        QImage shadow(image.size(), QImage::Format_ARGB32_Premultiplied);
        shadow.fill(Qt::transparent);
        {
            // The scope ends this painter before the blur reads `shadow`.
            QPainter s(&shadow);
            s.setRenderHint(QPainter::Antialiasing);
            s.translate(0, 0.04 * g.fontSize);
            s.fillPath(letters, QColor::fromRgbF(0, 0, 0, 0.75f));
        }
        // A blur radius is about two standard deviations.
        p.drawImage(0, 0,
                    ImageFilters::gaussianBlur(shadow, 0.18 * g.fontSize / 2,
                                               ImageFilters::Edges::transparent));
        break;
    }
    }
    // Shared by the three styles and drawn last, so that the backing never covers the white.
    p.fillPath(letters, Qt::white);
    p.end();
    return image;
}

} // namespace Captions
