/*
 * Lays out and paints a checkable button as a label with a switch at the right edge.
 * QAbstractButton keeps the checked state; its toggled signal gives thumb_ a new target, and each
 * step of that animation repaints the widget. trackRect serves both painting and hit testing, so
 * the clickable area follows the drawn track.
 */
#include "design/controls/AccentSwitchStyle.h"

#include "design/DS.h"
#include "design/controls/ControlAnimation.h"
#include "design/controls/ControlPainting.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr qreal kTrackW = 36;
constexpr qreal kTrackH = 20;
constexpr qreal kThumb = 16;
constexpr qreal kMinGap = 8;
} // namespace

AccentSwitchStyle::AccentSwitchStyle(const QString& label, bool isOn, QWidget* parent)
    : QAbstractButton(parent)
    , thumb_(new ControlAnimation(this, DS::spring(), isOn ? 1 : 0)) {
    setText(label);
    setCheckable(true);
    // Set before toggled is connected: thumb_ already starts at the matching end, so a switch that
    // is created on does not slide into place.
    setChecked(isOn);
    setFont(DS::systemFont(13));
    connect(this, &QAbstractButton::toggled, this,
            [this](bool on) { thumb_->setTarget(on ? 1 : 0); });
}

QSize AccentSwitchStyle::sizeHint() const {
    const QFontMetricsF fm(font());
    const qreal w = fm.horizontalAdvance(text()) + kMinGap + kTrackW;
    return QSize(int(std::ceil(w)), int(std::max<qreal>(kTrackH, std::ceil(fm.height()))));
}

QRectF AccentSwitchStyle::trackRect() const {
    return QRectF(width() - kTrackW, (height() - kTrackH) / 2, kTrackW, kTrackH);
}

qreal AccentSwitchStyle::thumbPosition() const {
    // A switch that cannot be changed looks off and faint, whatever value it keeps: a lit
    // switch that does nothing would claim a feature that is not there.
    return isEnabled() ? thumb_->value() : 0;
}

bool AccentSwitchStyle::hitButton(const QPoint& pos) const {
    return trackRect().contains(pos);
}

void AccentSwitchStyle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(DS::Graphite::g100);
    p.setFont(font());
    p.drawText(QRectF(0, 0, width() - kTrackW - kMinGap, height()),
               Qt::AlignVCenter | Qt::AlignLeft, text());

    const QRectF track = trackRect();
    // Dimmed only after the label is drawn, so the text keeps its full strength.
    if (!isEnabled())
        p.setOpacity(0.45);
    const QPainterPath capsule = DS::continuousRoundedRect(track, kTrackH / 2);
    const qreal t = thumbPosition();
    p.fillPath(capsule, ControlPainting::white(0.16));
    const qreal base = p.opacity();
    if (t > 0) {
        // Opacity is limited to 0…1, while the thumb below follows t even where the motion
        // overshoots.
        p.setOpacity(base * std::clamp(t, 0.0, 1.0));
        p.fillPath(capsule, DS::accentGradient(track));
        p.setOpacity(base);
    }
    // Two points stay free at each end: 36 - 16 - 4 = 16 of travel, so the thumb's left edge runs
    // from 2 to 18.
    const qreal travel = kTrackW - kThumb - 4;
    const QRectF thumb(track.left() + 2 + travel * t, track.top() + 2, kThumb, kThumb);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 46));
    p.drawEllipse(thumb.translated(0, 1).adjusted(-0.75, -0.75, 0.75, 0.75));
    p.setBrush(Qt::white);
    p.drawEllipse(thumb);
}
