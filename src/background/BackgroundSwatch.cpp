/*
 * Draws a selectable picture button. The picture is a function that receives the painter and the
 * tile's box; gradient() and symbol() build such functions, and paintEvent() calls the stored one
 * under a rounded clip, then adds the rim and the selection ring. The widget is larger than its
 * tile by ringReach on each side, so selecting it moves nothing.
 */
#include "background/BackgroundSwatch.h"

#include "design/DS.h"
#include "design/Symbols.h"
#include "util/ColorHelpers.h"

#include <QPainter>

BackgroundSwatch::BackgroundSwatch(Content content, const QString& toolTip, QWidget* parent)
    : BackgroundSwatch(std::move(content), toolTip, Tile{}, parent) {}

BackgroundSwatch::BackgroundSwatch(Content content, const QString& toolTip, const Tile& tile,
                                   QWidget* parent)
    : QAbstractButton(parent)
    , content_(std::move(content))
    , tile_(tile) {
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setCursor(Qt::PointingHandCursor);
    // Needs tile_, which the initializer list has set by now: a 40 × 32 tile gives a 46 × 38
    // widget.
    setFixedSize(sizeHint());
}

void BackgroundSwatch::setSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

QSize BackgroundSwatch::sizeHint() const {
    return QSize(tile_.width + 2 * ringReach, tile_.height + 2 * ringReach);
}

BackgroundSwatch::Content BackgroundSwatch::gradient(const QStringList& stops) {
    QList<QColor> colors;
    // Stops are parsed once, here; the returned function keeps its own copy of the colours.
    for (const QString& stop : stops)
        if (const auto c = ColorHelpers::fromHex(stop))
            colors.append(*c);
    return [colors](QPainter& p, const QRectF& box) {
        QLinearGradient g(box.topLeft(), box.bottomRight());
        // Three colours land at 0, 0.5 and 1. A single colour goes to 0, avoiding a division by
        // zero.
        for (qsizetype i = 0; i < colors.size(); ++i)
            g.setColorAt(colors.size() == 1 ? 0 : double(i) / double(colors.size() - 1), colors[i]);
        p.fillRect(box, g);
    };
}

BackgroundSwatch::Content BackgroundSwatch::symbol(const QString& name, qreal size,
                                                   const QColor& color, const QColor& ground) {
    return [=](QPainter& p, const QRectF& box) {
        p.fillRect(box, ground);
        Symbols::paint(p, name, box, size, color);
    };
}

void BackgroundSwatch::paintRing(QPainter& p, const QRectF& box) {
    // Out by 3, then in by half the 2-point pen, so the line covers 1 to 3 points outside the
    // tile.
    const QRectF ring =
        box.adjusted(-ringReach, -ringReach, ringReach, ringReach).adjusted(1, 1, -1, -1);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(DS::accent, 2));
    p.drawPath(DS::continuousRoundedRect(ring, 9));
}

void BackgroundSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(ringReach, ringReach, tile_.width, tile_.height);
    const QPainterPath shape = DS::continuousRoundedRect(box, tile_.radius);
    p.save();
    p.setClipPath(shape);
    content_(p, box);
    // Drops the picture's clip and any painter state it changed; the ring lies outside that clip
    // and would vanish.
    p.restore();
    if (tile_.rim) {
        // Inner border: half the pen inside the shape.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 26), 1));
        p.drawPath(
            DS::continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), tile_.radius - 0.5));
    }
    if (selected_)
        paintRing(p, box);
}
