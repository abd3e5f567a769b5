/*
 * Draws a selectable button for one format and reports how much room it needs. The format is fixed
 * at construction and picks the caption and the outline's size, which both painting and the
 * minimum width use. A click does not select the tile by itself: the highlight follows
 * setSelected(), so the owner has to keep the tiles of a group in step.
 */
#include "studio/window/FormatTile.h"

#include "design/DS.h"
#include "design/controls/ControlPainting.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr int kHeight = 60;
constexpr qreal kGap = 7;

QFont captionFont() {
    return DS::systemFont(10, QFont::DemiBold);
}
} // namespace

FormatTile::FormatTile(StudioFormat format, QWidget* parent)
    : QAbstractButton(parent)
    , format_(format) {
    setAccessibleName(StudioFormats::title(format));
    setToolTip(StudioFormats::title(format));
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    // Tiles share the width of their row while the height stays that of sizeHint().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString FormatTile::caption(StudioFormat format) {
    switch (format) {
    case StudioFormat::landscape:
        return QStringLiteral("16:9");
    case StudioFormat::square:
        return QStringLiteral("1:1");
    case StudioFormat::vertical:
        return QStringLiteral("9:16");
    case StudioFormat::original:
        return QStringLiteral("Original");
    }
    // Reached only by a value outside the enumeration. Without a default case, compilers can warn
    // when a new format is not handled.
    return {};
}

QSizeF FormatTile::drawingSize(StudioFormat format) {
    switch (format) {
    case StudioFormat::landscape:
        return {26, 15};
    case StudioFormat::square:
        return {18, 18};
    case StudioFormat::vertical:
        return {13, 22};
    case StudioFormat::original:
        return {24, 17};
    }
    return {};
}

void FormatTile::setSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

QSize FormatTile::sizeHint() const {
    return QSize(56, kHeight);
}

// The wider of caption and outline decides, rounded up, plus 4 points: a caption of 24.3 beside an
// outline of 26 gives 30.
QSize FormatTile::minimumSizeHint() const {
    // The local name hides the static function, hence the qualified call.
    const qreal caption =
        QFontMetricsF(captionFont()).horizontalAdvance(FormatTile::caption(format_));
    return QSize(int(std::ceil(std::max(caption, drawingSize(format_).width()))) + 4, kHeight);
}

void FormatTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.fillPath(DS::continuousRoundedRect(r, 10),
               selected_ ? QColor(DS::accentSoft) : ControlPainting::white(0.04));
    if (selected_) {
        // A 1.5-point line inside the plate's edge.
        p.setPen(QPen(DS::accent, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(DS::continuousRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), 9.25));
    }

    const QColor ink = selected_ ? QColor(Qt::white) : DS::Graphite::g300;
    const QFont font = captionFont();
    const QFontMetricsF metrics(font);
    const QSizeF drawing = drawingSize(format_);
    // Drawing and caption as one centred column.
    const qreal top = (r.height() - (drawing.height() + kGap + metrics.height())) / 2;
    const QRectF shape(r.center().x() - drawing.width() / 2, top, drawing.width(),
                       drawing.height());
    p.setPen(QPen(ink, 1.6));
    p.setBrush(Qt::NoBrush);
    // Half the pen's width is taken off each side, so the line stays within the drawing size.
    p.drawPath(DS::continuousRoundedRect(shape.adjusted(0.8, 0.8, -0.8, -0.8), 2.2));
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(0, shape.bottom() + kGap, r.width(), metrics.height()), Qt::AlignCenter,
               caption(format_));
}
