#include "design/controls/PrimaryButtonStyle.h"

#include "design/DS.h"
#include "design/controls/ControlAnimation.h"
#include "design/controls/ControlPainting.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr qreal kRadius = 9;
constexpr qreal kPadding = 15;
} // namespace

PrimaryButtonStyle::PrimaryButtonStyle(const QString& text, qreal height, bool record, bool fill,
                                       QWidget* parent)
    : QAbstractButton(parent)
    , height_(height)
    , record_(record)
    , fill_(fill)
    , press_(new ControlAnimation(this, DS::quick())) {
    setText(text);
    setFont(DS::systemFont(12.5, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(fill ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::pressed, this, [this] { press_->setTarget(1); });
    connect(this, &QAbstractButton::released, this, [this] { press_->setTarget(0); });
}

void PrimaryButtonStyle::setRecord(bool record) {
    record_ = record;
    update();
}

qreal PrimaryButtonStyle::pressProgress() const {
    return press_->value();
}

QSize PrimaryButtonStyle::sizeHint() const {
    const qreal w = QFontMetricsF(font()).horizontalAdvance(text()) + 2 * kPadding;
    return QSize(int(std::ceil(w)), int(std::ceil(height_)));
}

void PrimaryButtonStyle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal t = press_->value();
    p.setOpacity(1.0 - 0.15 * t);
    const QRectF r = rect();
    // Scale about the centre while pressed.
    const qreal s = 1.0 - 0.02 * t;
    p.translate(r.center());
    p.scale(s, s);
    p.translate(-r.center());

    const QPainterPath shape = DS::continuousRoundedRect(r, kRadius);
    const QColor glow = record_ ? DS::record : DS::accent;
    ControlPainting::glow(p, shape, glow, 0.35, 10, QPointF(0, 5));
    p.fillPath(shape, record_ ? DS::recordGradient(r) : DS::accentGradient(r));
    ControlPainting::topHighlightBorder(p, r, kRadius, 0.3);

    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(r, Qt::AlignCenter, text());
}
