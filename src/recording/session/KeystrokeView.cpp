/*
 * Lays out the model's captions in one centred row and paints them as key caps. layout() works out
 * places and progress afresh from the model and the timers on each call, so measuring, animating
 * and painting share one calculation. A change in the model updates the timers and starts the
 * animation timer; each tick passes the drawn region to showDrawn() and asks for a repaint, until
 * no caption is moving.
 */
#include "recording/session/KeystrokeView.h"

#include "design/DS.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kAppearMs = 150;
constexpr int kLeaveMs = 300;
constexpr double kGap = 8;
} // namespace

KeystrokeView::KeystrokeView(KeystrokeModel* model, double fontSize, OverlayTheme theme, bool top)
    : model_(model)
    , fontSize_(fontSize)
    , theme_(theme)
    , top_(top) {
    setObjectName(QStringLiteral("keystrokeOverlay"));
    // About 60 steps a second while something moves; animate() stops the timer afterwards.
    animation_.setInterval(16);
    connect(&animation_, &QTimer::timeout, this, [this] { animate(); });
    connect(model, &KeystrokeModel::changed, this, [this] { modelChanged(); });
}

QFont KeystrokeView::captionFont() const {
    return DS::systemFont(fontSize_, QFont::DemiBold);
}

QList<KeystrokeView::Shown> KeystrokeView::layout() const {
    const bool leaving = model_->items().isEmpty() && !leaving_.isEmpty();
    const QList<KeystrokeModel::Item>& items = leaving ? leaving_ : model_->items();
    const QFontMetricsF metrics(captionFont());
    const double f = fontSize_;
    QList<Shown> shown;
    double total = 0;
    for (const KeystrokeModel::Item& item : items) {
        const QString text = KeystrokeModel::displayText(item.text);
        // The padding grows with the font: at size 20 a cap has 12 points on the left and right
        // and 6 above and below its text.
        const QSizeF size(metrics.horizontalAdvance(text) + 2 * 0.6 * f,
                          metrics.height() + 2 * 0.3 * f);
        shown.append({item, QRectF(QPointF(0, 0), size)});
        total += size.width();
    }
    // Gaps lie only between caps: three caps have two gaps, 16 points in all. The lower bound
    // keeps an empty row from getting a negative gap.
    total += kGap * std::max<qsizetype>(0, shown.size() - 1);
    double x = (width() - total) / 2;
    const double leavingOpacity =
        leaving ? std::max(0.0, 1.0 - double(leavingSince_.elapsed()) / kLeaveMs) : 1.0;
    for (Shown& s : shown) {
        // Caps sit against the top edge of the strip or against its bottom edge.
        const double y = top_ ? 0 : height() - s.rect.height();
        s.rect.moveTo(x, y);
        x += s.rect.width() + kGap;
        // A caption without a timer counts as fully appeared. With one, 75 ms after its start it
        // is at 0.5, halfway through the 150 ms.
        const auto appeared = appeared_.constFind(s.item.id);
        s.appear = appeared == appeared_.constEnd()
                       ? 1.0
                       : std::min(1.0, double(appeared->elapsed()) / kAppearMs);
        s.opacity = leaving ? leavingOpacity : s.appear;
    }
    return shown;
}

QList<QRectF> KeystrokeView::captionRects() const {
    QList<QRectF> rects;
    for (const Shown& s : layout())
        rects.append(s.rect);
    return rects;
}

void KeystrokeView::modelChanged() {
    if (model_->items().isEmpty()) {
        // Everything cleared at once: the last captions fade out together.
        QList<KeystrokeModel::Item> last;
        for (const Shown& s : layout())
            last.append(s.item);
        leaving_ = last;
        leavingSince_.start();
    } else {
        leaving_.clear();
    }
    QHash<QUuid, QElapsedTimer> kept;
    // Carries running timers over by id, so a caption that grows while typing does not fade in
    // again. Ids no longer in the model drop out, which keeps the table as small as the caption
    // list.
    for (const KeystrokeModel::Item& item : model_->items()) {
        if (appeared_.contains(item.id)) {
            kept.insert(item.id, appeared_.value(item.id));
        } else {
            QElapsedTimer timer;
            timer.start();
            kept.insert(item.id, timer);
        }
    }
    appeared_ = kept;
    // Run at once so that the drawn region fits the new captions without waiting for the first
    // tick.
    animate();
    animation_.start();
}

void KeystrokeView::animate() {
    const QList<Shown> shown = layout();
    bool moving = false;
    QRegion drawn;
    for (const Shown& s : shown) {
        moving = moving || s.appear < 1 || (!leaving_.isEmpty() && s.opacity > 0);
        // The region is built from full-size caps with a pixel to spare. Painting scales a cap
        // between 0.9 and 1 about its centre, so it stays inside while it grows. A cap at opacity
        // 0 adds nothing.
        if (s.opacity > 0)
            drawn +=
                QRegion(DS::continuousRoundedRect(s.rect.adjusted(-1, -1, 1, 1), fontSize_ * 0.45)
                            .toFillPolygon()
                            .toPolygon());
    }
    if (!moving)
        animation_.stop();
    if (!moving)
        leaving_.clear(); // a finished fade-out
    showDrawn(drawn);
    update();
}

void KeystrokeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Source mode replaces the old pixels with transparent ones; in the normal mode, painting
    // transparent over them would leave the previous frame standing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const bool light = theme_ == OverlayTheme::light;
    const bool blend = translucent(); // else translucent colours are drawn solid
    // Without blending, half-covered edge pixels would show dark against the desktop.
    p.setRenderHint(QPainter::Antialiasing, blend);
    // Without a compositor the fill is drawn solid; the border then blends over it.
    const auto solid = [blend](QColor c) {
        if (!blend)
            c.setAlpha(255);
        return c;
    };
    const double f = fontSize_;
    p.setFont(captionFont());
    for (const Shown& s : layout()) {
        if (s.opacity <= 0)
            continue;
        p.save();
        p.setOpacity(blend ? s.opacity : 1.0);
        // Halfway through appearing the scale is 0.95. Moving the origin to the cap's centre and
        // back makes it grow from there and not from the strip's corner.
        const double scale = 0.9 + 0.1 * s.appear;
        p.translate(s.rect.center());
        p.scale(scale, scale);
        p.translate(-s.rect.center());
        const QPainterPath cap = DS::continuousRoundedRect(s.rect, f * 0.45);
        p.fillPath(cap, solid(light ? QColor(255, 255, 255, 235) : QColor(0, 0, 0, 199)));
        p.setPen(QPen(light ? QColor(0, 0, 0, 31) : QColor(255, 255, 255, 38), 1));
        // A line one point wide is centred on its path, so the inset of half a point keeps the
        // border within the cap.
        p.drawPath(DS::continuousRoundedRect(s.rect.adjusted(0.5, 0.5, -0.5, -0.5), f * 0.45));
        p.setPen(light ? Qt::black : Qt::white);
        p.drawText(s.rect, Qt::AlignCenter, KeystrokeModel::displayText(s.item.text));
        p.restore();
    }
}
